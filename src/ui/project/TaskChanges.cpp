/*
 * Undo commands for edits to a project's tasks, each changing the window's document and its list
 * together. TaskChange routes undo to a subclass's takeBack and redo to its makeAgain, then
 * refreshes the progress. The first redo, which the stack calls on push, only clears a flag,
 * because the change was already made. The subclasses keep saved tasks and roots from before and
 * after, and PlacedRowsOf turns saved tasks back into list rows.
 */
#include "ui/project/TaskChanges.h"

#include "document/SideBySide.h"
#include "ui/controls/ListControl.h"
#include "ui/project/frmProject.h"

std::vector<PlacedRow> PlacedRowsOf(const SavedTasks &saved)
{
    std::vector<PlacedRow> rows;
    rows.reserve(saved.Count());
    std::size_t next = 0;
    saved.VisitTaskRows([&](const TaskRow &task) {
        // Places() and the visit follow one order, so a counter pairs them: the third task visited
        // gets Places()[2]. A done task gives 1 and any other gives 0.
        rows.push_back({saved.Places()[next++], QUtf8StringView(task.description), task.taskId, task.done ? 1 : 0});
    });
    return rows;
}

TaskChange::TaskChange(frmProject &project, const QString &text) : m_project(project)
{
    setText(text);
}

void TaskChange::undo()
{
    takeBack();
    m_project.RefreshProgress();
}

void TaskChange::redo()
{
    // The change was made before it was pushed.
    if (m_made) {
        // Cleared so that every later redo, after an undo, makes the change again.
        m_made = false;
        return;
    }
    makeAgain();
    m_project.RefreshProgress();
}

RewriteTaskChange::RewriteTaskChange(frmProject &project, const QString &text, int row, SavedTasks before,
                                     SavedTasks after)
    : TaskChange(project, text), m_row(row), m_before(std::move(before)), m_after(std::move(after))
{
}

void RewriteTaskChange::show(const SavedTasks &task)
{
    // The tasks are taken out by id and the saved copies put back, so one routine serves both
    // directions. The list then shows each task's description in column 2 and its tick in column 1
    // at its place.
    m_project.XMLProject->TakeTasks(task.TaskIds());
    m_project.XMLProject->PutBackTasks(task);
    ListControl &list = *m_project.lstProjects;
    std::size_t next = 0;
    task.VisitTaskRows([&](const TaskRow &row) {
        const int place = task.Places()[next++];
        list.SetCellText(place, 2, QString::fromUtf8(row.description));
        list.SetCellCheck(place, 1, row.done ? 1 : 0);
    });
    list.SetCurrentRow(m_row);
}

AddTaskChange::AddTaskChange(frmProject &project, SavedRoot rootBefore, SavedRoot rootAfter, SavedTasks task,
                             const QString &text)
    : TaskChange(project, text), m_rootBefore(std::move(rootBefore)), m_rootAfter(std::move(rootAfter)),
      m_task(std::move(task))
{
}

void AddTaskChange::takeBack()
{
    // The id stays given out: putting the root back keeps NextTaskID above it.
    m_project.XMLProject->RemoveTasks(m_task.TaskIds());
    m_project.XMLProject->PutBackRoot(m_rootBefore);
    m_project.lstProjects->RemoveRows(m_task.Places());
}

void AddTaskChange::makeAgain()
{
    m_project.XMLProject->PutBackTasks(m_task);
    m_project.XMLProject->PutBackRoot(m_rootAfter);
    m_project.lstProjects->RestoreRows(PlacedRowsOf(m_task));
}

ArrangeTasksChange::ArrangeTasksChange(frmProject &project, const QString &text, TaskArrangement arrangement,
                                       std::vector<int> chosenBefore, int currentBefore)
    : TaskChange(project, text), m_arrangement(std::move(arrangement)), m_chosenBefore(std::move(chosenBefore)),
      m_chosenAfter(m_arrangement.placesAfter(m_chosenBefore)), m_currentBefore(currentBefore)
{
    // placesAfter takes a list, so the single current row goes in as a one-element array. A
    // current row of -1 means none and stays -1 without being mapped.
    const int current[] = {currentBefore};
    m_currentAfter = currentBefore < 0 ? -1 : m_arrangement.placesAfter(current).front();
}

const TaskArrangement &ArrangeTasksChange::inverse() const
{
    // Made at the first undo: most moves are never taken back.
    if (!m_inverse)
        m_inverse = m_arrangement.inverse();
    return *m_inverse;
}

void ArrangeTasksChange::takeBack()
{
    const TaskArrangement &back = inverse();
    m_project.XMLProject->ArrangeTasks(back);
    // The list is moved by the inverse's places and from, and the chosen and current rows noted
    // before the change are set again.
    m_project.lstProjects->ArrangeRows(back.places, back.from, m_chosenBefore, m_currentBefore);
}

void ArrangeTasksChange::makeAgain()
{
    m_project.XMLProject->ArrangeTasks(m_arrangement);
    m_project.lstProjects->ArrangeRows(m_arrangement.places, m_arrangement.from, m_chosenAfter, m_currentAfter);
}

RemoveTasksChange::RemoveTasksChange(frmProject &project, SavedTasks removed)
    : TaskChange(project, removed.Count() == 1 ? QObject::tr("Remove 1 Task")
                                               : QObject::tr("Remove %1 Tasks").arg(removed.Count())),
      m_removed(std::move(removed))
{
}

// The list never reads the document while it changes, nor the other way
// round, so a large step changes both at once.
void RemoveTasksChange::takeBack()
{
    // The last argument is true from SideBySideFromTasks tasks up, the size the comment above
    // calls large.
    RunSideBySide([this] { m_project.lstProjects->RestoreRows(PlacedRowsOf(m_removed)); },
                  [this] { m_project.XMLProject->PutBackTasks(m_removed); }, m_removed.Count() >= SideBySideFromTasks);
}

void RemoveTasksChange::makeAgain()
{
    // Rows go by place and tasks by id, the reverse of what takeBack restores.
    RunSideBySide([this] { m_project.lstProjects->RemoveRows(m_removed.Places()); },
                  [this] { m_project.XMLProject->RemoveTasks(m_removed.TaskIds()); }, m_removed.Count() >= SideBySideFromTasks);
}
