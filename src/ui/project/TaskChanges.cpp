#include "ui/project/TaskChanges.h"

#include "document/SideBySide.h"
#include "ui/controls/ListControl.h"
#include "ui/project/frmProject.h"

namespace {

// The list rows of saved tasks at their places, pointing into `saved`.
std::vector<PlacedRow> placedRows(const SavedTasks &saved)
{
    std::vector<PlacedRow> rows;
    rows.reserve(saved.Count());
    std::size_t next = 0;
    saved.VisitTaskRows([&](const TaskRow &task) {
        rows.push_back({saved.Places()[next++], QUtf8StringView(task.description), task.taskId, task.done ? 1 : 0});
    });
    return rows;
}

} // namespace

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
    m_project.XMLProject->TakeTasks(task.TaskIds());
    m_project.XMLProject->PutBackTasks(task);
    ListControl &list = *m_project.lstProjects;
    task.VisitTaskRows([&](const TaskRow &row) {
        list.SetCellText(m_row, 2, QString::fromUtf8(row.description));
        list.SetCellCheck(m_row, 1, row.done ? 1 : 0);
    });
    list.SetCurrentRow(m_row);
}

AddTaskChange::AddTaskChange(frmProject &project, SavedRoot rootBefore, SavedRoot rootAfter, SavedTasks task)
    : TaskChange(project, QObject::tr("Add Task")), m_rootBefore(std::move(rootBefore)), m_rootAfter(std::move(rootAfter)),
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
    m_project.lstProjects->RestoreRows(placedRows(m_task));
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
    RunSideBySide([this] { m_project.lstProjects->RestoreRows(placedRows(m_removed)); },
                  [this] { m_project.XMLProject->PutBackTasks(m_removed); }, m_removed.Count() >= SideBySideFromTasks);
}

void RemoveTasksChange::makeAgain()
{
    RunSideBySide([this] { m_project.lstProjects->RemoveRows(m_removed.Places()); },
                  [this] { m_project.XMLProject->RemoveTasks(m_removed.TaskIds()); }, m_removed.Count() >= SideBySideFromTasks);
}
