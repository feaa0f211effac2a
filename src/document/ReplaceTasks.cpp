// The change that puts another version of a project in the open document's
// place, as a reload from disk or a merge makes it.
#include "document/ProjectMerge.h"

#include <numeric>

namespace {

// Every task of the document, each at its place.
SavedTasks allTasksOf(const ProjectDocument &document)
{
    std::vector<qint32> places(std::size_t(document.ChildCount()));
    std::iota(places.begin(), places.end(), 0);
    return document.CopyTasksAt(places);
}

// The steps that take a document holding `outgoing` to one holding
// `incoming`: the incoming tasks go into an empty list, so each lands at
// its own place.
RecordedChange replacing(std::vector<qint32> outgoingIds, SavedTasks incoming, SavedRoot root)
{
    RecordedChange steps;
    if (!outgoingIds.empty())
        steps.removeTasks(std::move(outgoingIds));
    if (!incoming.isEmpty())
        steps.placeTasks(std::move(incoming));
    steps.setRoot(std::move(root));
    return steps;
}

} // namespace

TaskListChange PlanReplaceTasks(const ProjectDocument &from, const ProjectDocument &to, const QString &name)
{
    SavedTasks before = allTasksOf(from);
    SavedTasks after = allTasksOf(to);
    TaskListChange change;
    change.name = name;
    std::vector<qint32> afterIds = after.TaskIds();
    change.forward = replacing(before.TaskIds(), std::move(after), to.CopyRoot());
    change.backward = replacing(std::move(afterIds), std::move(before), from.CopyRoot());
    // Without a list to ask, the first task is current; the window keeps
    // its own current task by setting these.
    change.cursorAfter = ListCursor::at(to.ChildCount() > 0 ? 0 : -1);
    change.cursorBefore = ListCursor::at(from.ChildCount() > 0 ? 0 : -1);
    return change;
}
