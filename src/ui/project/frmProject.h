#pragma once

#include "document/FileStamp.h"
#include "document/FoldedTasks.h"
#include "document/ProjectDocument.h"
#include "ui/dialogs/TaskDialogOwner.h"

#include <QMainWindow>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FindBar;
class ListControl;
class QMenu;
class ProgressPanel;
class ProjectRecovery;
class QAction;
class QPushButton;
class QFrame;
class QUndoStack;

// The project window: one open project's tasks, its progress line and bar,
// the task buttons and the File, Edit and Help menus. It owns the open
// document; the task dialog and the commands change the project through it,
// and every change to the tasks goes onto its undo history.
class frmProject final : public QMainWindow, public TaskDialogOwner
{
    Q_OBJECT

public:
    explicit frmProject(QWidget *parent = nullptr);
    ~frmProject() override;

    // Full path of the open project file; set before the window is shown.
    QString ProjectFileName;
    // The open project. Replaced only by a load that succeeds.
    std::unique_ptr<ProjectDocument> XMLProject;
    // The task list, one row per task with the task id as its row data.
    ListControl *const lstProjects;

    // Loads ProjectFileName unless loaded already. A file that cannot be
    // loaded is refused with a message and leaves the window as it was.
    bool LoadProject();
    void MakeDirty();
    // Recounts the ticked rows and redraws the progress label and bar.
    void RefreshProgress();
    // Sets the green fill to a percentage (0 to 100) of the bar.
    void UpdateProgress(double dPercentage);
    TaskElement ReturnTaskID(qint32 lTaskID);

    bool IsProjectLoaded() const { return m_projectLoaded; }
    bool IsProjectDirty() const { return m_projectDirty; }
    QString ProgressText() const;
    // Keeps the unsaved changes safe in a recovery record.
    ProjectRecovery &Recovery() { return *m_recovery; }

    QWidget *taskDialogParent() override { return this; }
    Result saveNewTask(const TaskContent &content, qint32 &taskId) override;
    Result saveEditedTask(qint32 taskId, const TaskContent &content) override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void applyLayout();
    void setCaption(bool withStar);
    void followSavedState(bool clean);
    void startNewHistory();
    bool refuse(const QString &message);

    // Find, Hide Done Tasks and the other commands on the list's rows.
    void buildListCommands(QMenu *edit);
    void buildFindBar();
    void openFind();
    void closeFind();
    void goToFirstMatch();
    void applyTaskFilter();
    void tasksChanged();
    // Clears the find text, and then Hide Done Tasks, until the row is shown.
    void revealRow(int row);
    QString filterNote() const;
    void showFindCount();
    void placeFindBar();
    QString findText() const;
    // Whether there is a find text to look for.
    bool searching() const;
    // Whether the row's task holds the find text, as the last search found.
    bool matchesFind(int row) const;
    // The rows the find text and Hide Done Tasks let through, ascending.
    void listShownTasks(int rowCount, std::vector<int> &shownRows, bool hideDone) const;
    void foldTaskTexts();
    using TaskMove = std::function<TaskArrangement(int shownCount, std::span<const int> chosenShown)>;
    void moveChosenTasks(const QString &text, const TaskMove &move);
    void moveChosenTasksBefore(int shownIndex);
    void tickChosenTasks();
    void removeDoneTasks();
    void removeTaskRows(const std::vector<int> &rows);
    // Copy, Cut and Paste of whole tasks.
    void copyTasks();
    void cutTasks();
    void pasteTasks();
    void insertTasks(const std::vector<TaskContent> &tasks);

    void CheckClicked(int row);
    void editCurrentTask();
    void addTask();
    void removeTasks();
    void printTaskList();

    bool PromptToSave();
    bool SaveProject();
    bool mayOverwrite();
    void rememberDiskState(const FileStamp &stamp);
    void saveAs();
    void openProject();
    void returnToMainMenu();
    void showAbout();

    // Changes to the tasks, to take back and make again; its clean state is
    // the file as last loaded or saved.
    QUndoStack *m_history;
    ProjectRecovery *m_recovery;
    ProgressPanel *m_progress;
    QFrame *m_line;
    QFrame *m_buttons;
    QPushButton *m_cmdNew;
    QPushButton *m_cmdEditTask;
    QPushButton *m_cmdRemoveTasks;
    FindBar *m_findBar = nullptr;
    QAction *m_hideDone = nullptr;
    // The tasks' folded texts while the find box is open, made anew at
    // every change to the tasks.
    std::optional<FoldedTasks> m_folded;
    // The list's rows version the texts were folded at.
    quint64 m_foldedRowsVersion = 0;
    std::string m_foldedNeedle;
    // The places of the tasks holding the find text.
    FoldedTasks::Places m_found;
    bool m_projectLoaded = false;
    bool m_projectDirty = false;
    // The file as last loaded or saved, to notice another program's changes.
    QString m_stampedPath;
    FileStamp m_stamp;
};
