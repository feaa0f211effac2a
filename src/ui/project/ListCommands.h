#pragma once

#include "document/TaskArrangement.h"

#include <QCoreApplication>
#include <functional>
#include <span>
#include <vector>

class ChangeApplier;
class TaskFilter;
class frmProject;

// The commands on several of the project window's rows at once: moving
// them, ticking them, removing them. Each is one step of the history and
// acts on rows that are shown and chosen.
class ListCommands final
{
    Q_DECLARE_TR_FUNCTIONS(ListCommands)

public:
    ListCommands(frmProject &window, ChangeApplier &applier, const TaskFilter &filter);

    void moveUp();
    void moveDown();
    void moveToTop();
    void moveToBottom();
    // The chosen rows dragged before the shown row at that index.
    void moveBefore(int shownIndex);
    // Ticks the chosen rows, or clears them when all are ticked.
    void tickChosen();
    // Asks, then removes every done task the find lets through.
    void removeDone();
    // Removes the rows' tasks as one step; the rows ascend.
    void removeRows(const std::vector<int> &rows);

private:
    using TaskMove = std::function<TaskArrangement(int shownCount, std::span<const int> chosenShown)>;
    void moveChosen(const QString &name, const TaskMove &move);

    frmProject &m_window;
    ChangeApplier &m_applier;
    const TaskFilter &m_filter;
};
