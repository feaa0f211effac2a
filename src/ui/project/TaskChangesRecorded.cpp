// The changes to a project's tasks as the recovery record keeps them.
#include "ui/project/TaskChanges.h"

std::optional<RecordedChange> RewriteTaskChange::recorded(bool forward) const
{
    RecordedChange change;
    // The saved tasks of the direction taken are recorded, so replaying the change rewrites those
    // ids to that state.
    change.rewriteTasks(forward ? m_after : m_before);
    return change;
}

std::optional<RecordedChange> AddTaskChange::recorded(bool forward) const
{
    RecordedChange change;
    if (forward) {
        change.placeTasks(m_task);
        change.setRoot(m_rootAfter);
    } else {
        // Taken back, the task goes by id and the root from before returns with it.
        change.removeTasks(m_task.TaskIds());
        change.setRoot(m_rootBefore);
    }
    return change;
}

std::optional<RecordedChange> ArrangeTasksChange::recorded(bool forward) const
{
    RecordedChange change;
    // Taken back, the inverse is recorded; inverse() builds it if no undo has done so yet.
    change.arrangeTasks(forward ? m_arrangement : inverse());
    return change;
}

std::optional<RecordedChange> RemoveTasksChange::recorded(bool forward) const
{
    RecordedChange change;
    if (forward)
        change.removeTasks(m_removed.TaskIds());
    else
        change.placeTasks(m_removed);
    return change;
}
