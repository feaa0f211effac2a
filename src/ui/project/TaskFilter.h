#pragma once

#include "document/FoldedTasks.h"

#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FindBar;
class ListControl;
class ProjectDocument;
class QWidget;

// Find and Hide Done Tasks: views of the project window's list that show
// some of the tasks. The window's progress always counts every task.
class TaskFilter final : public QObject
{
    Q_OBJECT

public:
    // The find box is made hidden inside `area`, under the list.
    TaskFilter(QWidget &area, ListControl &list, const std::unique_ptr<ProjectDocument> &document);

    void openFind();
    void closeFind();
    void setHideDone(bool hide);
    bool hidesDone() const { return m_hideDone; }
    // After every change to the tasks: the texts and the shown rows follow.
    void tasksChanged();
    // Clears the find text, and then Hide Done Tasks, until the row is shown.
    void revealRow(int row);
    // Whether the row's task holds the find text, as the last search found.
    bool matchesFind(int row) const;
    // The printout's line saying what the list shows, as "Filtered: 3 of 9 tasks shown".
    QString filterNote() const;
    // While Hide Done Tasks is on, says so with how many it hides, as
    // "3 done tasks hidden"; else empty.
    QString hiddenDoneNote() const;
    void showFindCount();
    // Puts the find box under the list, which gives up the room it takes.
    void placeFindBar();
    bool findOpen() const;

signals:
    // The find box came or went, so the window lays itself out anew.
    void findShownOrHidden();
    void hideDoneChanged(bool hide);

private:
    void goToFirstMatch();
    void applyFilter();
    QString findText() const;
    // Whether there is a find text to look for.
    bool searching() const;
    // The rows the find text and Hide Done Tasks let through, ascending.
    void listShownTasks(int rowCount, std::vector<int> &shownRows) const;
    void foldTaskTexts();

    ListControl &m_list;
    const std::unique_ptr<ProjectDocument> &m_document;
    FindBar *m_findBar;
    bool m_hideDone = false;
    // The tasks' folded texts while the find box is open, made anew at
    // every change to the tasks.
    std::optional<FoldedTasks> m_folded;
    // The list's rows version the texts were folded at.
    quint64 m_foldedRowsVersion = 0;
    std::string m_foldedNeedle;
    // The places of the tasks holding the find text.
    FoldedTasks::Places m_found;
};
