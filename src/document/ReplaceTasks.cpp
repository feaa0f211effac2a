// The change that puts another version of a project in the open one's place,
// as a reload from disk or a merge makes it. Only the tasks that differ are
// taken out and put in, so a file that changed in a few tasks costs a few
// tasks, whatever the size of the project.
#include "document/ProjectMerge.h"

#include "document/SideBySide.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// For each task of `from`, the place in `to` of the task with its id, or -1.
// The program writes ids in ascending order, so both lists are mostly
// walked side by side; ids in any other order are looked up.
std::vector<qint32> placesInTo(const std::vector<qint32> &fromIds, const std::vector<qint32> &toIds)
{
    std::vector<qint32> places(fromIds.size(), -1);
    if (std::is_sorted(fromIds.begin(), fromIds.end()) && std::is_sorted(toIds.begin(), toIds.end())) {
        for (std::size_t i = 0, j = 0; i < fromIds.size() && j < toIds.size();) {
            if (fromIds[i] < toIds[j]) {
                ++i;
            } else if (toIds[j] < fromIds[i]) {
                ++j;
            } else {
                places[i++] = qint32(j++);
            }
        }
        return places;
    }
    std::unordered_map<qint32, qint32> toPlaceOf;
    toPlaceOf.reserve(toIds.size());
    for (std::size_t place = 0; place < toIds.size(); ++place)
        toPlaceOf.emplace(toIds[place], qint32(place));
    for (std::size_t i = 0; i < fromIds.size(); ++i) {
        if (const auto found = toPlaceOf.find(fromIds[i]); found != toPlaceOf.end())
            places[i] = found->second;
    }
    return places;
}

// How two versions of a project differ, task by task: the tasks only one
// of them holds as it is written, and how the tasks both hold alike move,
// counted among those alone.
struct Difference
{
    std::vector<qint32> fromOnly; // places in `from`
    std::vector<qint32> toOnly;   // places in `to`
    TaskArrangement moves;
};

Difference differenceOf(const ProjectDocument &from, const ProjectDocument &to)
{
    const std::vector<qint32> toIds = to.TaskIds();
    const std::vector<qint32> toPlaces = placesInTo(from.TaskIds(), toIds);

    // Comparing the tasks walks both trees; a large project's two halves
    // are compared at once.
    std::vector<char> alike(toPlaces.size(), 0);
    const auto compare = [&](std::size_t first, std::size_t last) {
        for (std::size_t place = first; place < last; ++place)
            alike[place] = toPlaces[place] >= 0 && from.SameTaskAt(int(place), to, toPlaces[place]);
    };
    const std::size_t half = toPlaces.size() / 2;
    RunSideBySide([&] { compare(0, half); }, [&] { compare(half, toPlaces.size()); }, toPlaces.size() >= SideBySideFromTasks);

    Difference difference;
    std::vector<char> alikeInTo(toIds.size(), 0);
    // The places in `to` of the tasks both hold alike, in the order of `from`.
    std::vector<qint32> alikeToPlaces;
    alikeToPlaces.reserve(toPlaces.size());
    for (std::size_t place = 0; place < toPlaces.size(); ++place) {
        if (alike[place]) {
            alikeInTo[std::size_t(toPlaces[place])] = 1;
            alikeToPlaces.push_back(toPlaces[place]);
        } else {
            difference.fromOnly.push_back(qint32(place));
        }
    }
    for (qint32 place = 0; place < qint32(toIds.size()); ++place) {
        if (!alikeInTo[std::size_t(place)])
            difference.toOnly.push_back(place);
    }
    // Alike tasks in the same order move nothing, as when the file changed
    // only in some tasks.
    if (std::is_sorted(alikeToPlaces.begin(), alikeToPlaces.end()))
        return difference;
    // Each alike task's place among the alike tasks of `to`.
    std::vector<qint32> rankInTo(toIds.size(), -1);
    for (qint32 place = 0, rank = 0; place < qint32(toIds.size()); ++place) {
        if (alikeInTo[std::size_t(place)])
            rankInTo[std::size_t(place)] = rank++;
    }
    std::vector<std::pair<qint32, qint32>> moved; // (to, from) among the alike tasks
    for (qint32 rank = 0; rank < qint32(alikeToPlaces.size()); ++rank) {
        if (const qint32 target = rankInTo[std::size_t(alikeToPlaces[std::size_t(rank)])]; target != rank)
            moved.emplace_back(target, rank);
    }
    std::sort(moved.begin(), moved.end());
    for (const auto &[target, source] : moved) {
        difference.moves.places.push_back(target);
        difference.moves.from.push_back(source);
    }
    return difference;
}

// The steps that take a document holding the outgoing tasks to one holding
// the incoming ones: the alike tasks move among themselves once the
// outgoing ones are gone, so each incoming task lands at its own place.
RecordedChange replacing(std::vector<qint32> outgoingIds, TaskArrangement moves, SavedTasks incoming, const SavedRoot *root)
{
    RecordedChange steps;
    if (!outgoingIds.empty())
        steps.removeTasks(std::move(outgoingIds));
    if (!moves.isEmpty())
        steps.arrangeTasks(std::move(moves));
    if (!incoming.isEmpty())
        steps.placeTasks(std::move(incoming));
    if (root)
        steps.setRoot(*root);
    return steps;
}

} // namespace

TaskListChange PlanReplaceTasks(const ProjectDocument &from, const ProjectDocument &to, const QString &name)
{
    const Difference difference = differenceOf(from, to);
    SavedTasks outgoing = from.CopyTasksAt(difference.fromOnly);
    SavedTasks incoming = to.CopyTasksAt(difference.toOnly);
    const SavedRoot fromRoot = from.CopyRoot();
    const SavedRoot toRoot = to.CopyRoot();
    const bool rootChanges = !(fromRoot == toRoot);
    TaskListChange change;
    change.name = name;
    std::vector<qint32> incomingIds = incoming.TaskIds();
    change.forward = replacing(outgoing.TaskIds(), difference.moves, std::move(incoming), rootChanges ? &toRoot : nullptr);
    change.backward = replacing(std::move(incomingIds), difference.moves.inverse(), std::move(outgoing),
                                rootChanges ? &fromRoot : nullptr);
    // Without a list to ask, the first task is current; the window keeps
    // its own current task by setting these.
    change.cursorAfter = ListCursor::at(to.ChildCount() > 0 ? 0 : -1);
    change.cursorBefore = ListCursor::at(from.ChildCount() > 0 ? 0 : -1);
    return change;
}
