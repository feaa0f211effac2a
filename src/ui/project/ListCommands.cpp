/*
 * Turns the project window's chosen rows into task list changes. Each command reads rows and ticks
 * from the list, gets a plan from TaskMoves or the document, names it and hands it to the applier,
 * which makes it one step of the history. Moves are worked out in shown positions, so that under a
 * filter they step over hidden rows, and are mapped back to list rows only when the list is
 * filtering.
 */
#include "ui/project/ListCommands.h"

#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/TaskFilter.h"
#include "ui/project/frmProject.h"

ListCommands::ListCommands(frmProject &window, ChangeApplier &applier, const TaskFilter &filter)
    : m_window(window), m_applier(applier), m_filter(filter)
{
}

void ListCommands::moveUp()
{
    moveChosen(tr("Move Up"), &TaskMoves::up);
}

void ListCommands::moveDown()
{
    moveChosen(tr("Move Down"), &TaskMoves::down);
}

void ListCommands::moveToTop()
{
    // Top is before shown index 0, and bottom is before the shown count, which is after the last
    // shown row.
    moveChosen(tr("Move to Top"), [](int count, std::span<const int> chosen) { return TaskMoves::before(count, chosen, 0); });
}

void ListCommands::moveToBottom()
{
    moveChosen(tr("Move to Bottom"),
               [](int count, std::span<const int> chosen) { return TaskMoves::before(count, chosen, count); });
}

void ListCommands::moveBefore(int shownIndex)
{
    moveChosen(tr("Move Tasks"), [shownIndex](int count, std::span<const int> chosen) {
        return TaskMoves::before(count, chosen, shownIndex);
    });
}

void ListCommands::moveChosen(const QString &name, const TaskMove &move)
{
    ListControl &list = *m_window.lstProjects;
    const std::vector<int> chosen = list.SelectedRows();
    if (chosen.empty() || !m_window.XMLProject)
        return;
    // The move counts shown rows; only the rows it moves are mapped back.
    std::vector<int> chosenShown;
    chosenShown.reserve(chosen.size());
    for (const int row : chosen)
        chosenShown.push_back(list.ShownIndexOf(row));
    // chosenShown holds each chosen row's place among the shown rows, so with rows 2, 5 and 7
    // shown and row 5 chosen, the move sees a count of 3 and the index 1.
    TaskArrangement arrangement = move(list.ShownRowCount(), chosenShown);
    // An empty arrangement makes no change and no history step.
    if (arrangement.isEmpty())
        return;
    // Without a filter, a shown index is already a list row.
    if (list.IsFiltering())
        arrangement.mapPlaces([&list](qint32 index) { return list.RowAtShownIndex(index); });
    // The chosen rows and the current row are passed as list rows, not shown indexes.
    TaskListChange change = TaskListChange::arrange(std::move(arrangement), chosen, list.CurrentRow());
    change.name = name;
    m_applier.make(std::move(change));
}

void ListCommands::tickChosen()
{
    ListControl &list = *m_window.lstProjects;
    const int current = list.CurrentRow();
    if (current < 0 || !m_window.XMLProject)
        return;
    // The chosen rows when the current row is among them, else that row alone.
    std::vector<int> rows = list.SelectedRows();
    if (!list.RowSelected(current))
        rows = {current};
    bool allTicked = true;
    std::vector<qint32> taskIds;
    taskIds.reserve(rows.size());
    for (const int row : rows) {
        // A row counts as ticked when its column 1 check is 1, and a single unticked row makes the
        // command tick them all.
        allTicked = allTicked && list.CellCheck(row, 1) == 1;
        taskIds.push_back(list.RowData(row));
    }
    // With two rows, one of them ticked, allTicked is false, done is 1, and the step is named
    // "Tick 2 Tasks".
    const int done = allTicked ? 0 : 1;
    TaskListChange change = m_window.XMLProject->PlanSetDone(taskIds, done);
    const int count = int(rows.size());
    change.name = count == 1 ? (done == 1 ? tr("Tick") : tr("Clear Tick"))
                  : done == 1 ? tr("Tick %1 Tasks").arg(count)
                              : tr("Clear %1 Ticks").arg(count);
    // The current row stays current when the step is undone or redone.
    change.cursorAfter = change.cursorBefore = ListCursor::at(current);
    m_applier.make(std::move(change));
}

void ListCommands::removeDone()
{
    ListControl &list = *m_window.lstProjects;
    if (!m_window.XMLProject)
        return;
    // Every done task, or while Find is filtering the done tasks it finds.
    std::vector<int> rows;
    // Every list row is looked at, and matchesFind decides which ones count.
    for (int row = 0; row < list.RowCount(); ++row) {
        if (list.CellCheck(row, 1) == 1 && m_filter.matchesFind(row))
            rows.push_back(row);
    }
    if (rows.empty()) {
        Prompts::tell(&m_window, tr("Remove Done Tasks"), tr("There are no done tasks to remove."), QMessageBox::Information);
        return;
    }
    const QString question = rows.size() == 1 ? tr("Are you sure you wish to remove the 1 done task?")
                                              : tr("Are you sure you wish to remove the %1 done tasks?").arg(rows.size());
    // Yes is the default button; any answer other than Yes leaves the tasks untouched.
    if (Prompts::ask(&m_window, tr("Remove Done Tasks?"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    removeRows(rows);
}

// Callers must have a document; unlike the other commands, this one does not check XMLProject.
void ListCommands::removeRows(const std::vector<int> &rows)
{
    ListControl &list = *m_window.lstProjects;
    std::vector<qint32> taskIds;
    taskIds.reserve(rows.size());
    for (const int row : rows)
        taskIds.push_back(list.RowData(row));
    TaskListChange change = m_window.XMLProject->PlanRemoveTasks(taskIds);
    // The name counts the tasks in the plan's first step, not the rows passed in, and a plan with
    // no steps gives 0.
    const int count = int(change.forward.steps.empty() ? 0 : change.forward.steps.front().taskIds.size());
    change.name = count == 1 ? tr("Remove 1 Task") : tr("Remove %1 Tasks").arg(count);
    m_applier.make(std::move(change));
}
