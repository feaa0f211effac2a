// The task rules of the project document: adding, rewriting and ticking tasks.
#include "document/ProjectDocument.h"

#include "document/ProjectFormat.h"

#include <array>
#include <cstring>

namespace F = ProjectFormat;

namespace {

// pugixml cuts a value at a NUL and writes the other control characters as
// references that strict XML readers refuse, and so the program's own
// loader; tabs and line breaks are text. U+FFFE and U+FFFF are refused alike.
QString withoutForbiddenCharacters(QString text)
{
    // Only C0 controls other than tab, carriage return and line feed go, plus the two UTF-16 units
    // 0xFFFE and 0xFFFF; surrogate halves lie below 0xFFFE, so characters outside the basic plane
    // pass through intact.
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
               || c.unicode() >= 0xFFFE;
    });
    return text;
}

// The four attributes of a task as the program writes them, in their order.
std::array<SavedTasks::Attribute, 4> taskAttributes(const TaskContent &content, QByteArray taskId)
{
    // The texts are cleaned before they become UTF-8, and any done value other than exactly 1 is
    // written as "0", so 2 or -1 both mean not done.
    return {{{F::Description, withoutForbiddenCharacters(content.description).toUtf8()},
             {F::Details, withoutForbiddenCharacters(content.details).toUtf8()},
             {F::Done, content.done == 1 ? QByteArrayLiteral("1") : QByteArrayLiteral("0")},
             {F::TaskID, std::move(taskId)}}};
}

// The message for a task whose id no longer matches any task when its change is planned.
QString vanished(qint32 taskId)
{
    return QStringLiteral("Task %1 is no longer in this project, so the changes cannot be saved.").arg(taskId);
}

} // namespace

// Example: NextTaskID 7, place 2, three contents give ids 7, 8 and 9 at places 2, 3 and 4, and
// NextTaskID becomes 10; a failed check returns an empty change, so nothing can be half applied.
PlannedChange ProjectDocument::PlanInsertTasks(int place, std::span<const TaskContent> contents) const
{
    if (place < 0 || place > ChildCount())
        return {Result::failure(QStringLiteral("There is no place %1 among the tasks.").arg(place)), {}};
    // A file changed by hand must still never get a repeated or overflowing id.
    if (Result room = CheckRoomForNewTasks(qint64(contents.size())); !room)
        return {std::move(room), {}};
    // Dereferenced only after the room check above has passed for every new task.
    const qint32 firstId = *nextFreeId();
    // The first new task carries the counter's text as the file holds it,
    // unless an undone task already had that id.
    const std::optional<qint32> counter = NextTaskID();
    // The comparison with `counter` holds only when NextTaskID parses to a number equal to the
    // first id; then its text is copied as it stands rather than formatted anew.
    const QByteArray counterText(root().attribute(F::NextTaskID).value());
    SavedTasks added;
    std::vector<int> rows;
    rows.reserve(contents.size());
    for (const TaskContent &content : contents) {
        // The k-th content gets id firstId + k at place + k, so ids and places climb together.
        const qint32 taskId = firstId + qint32(rows.size());
        const int row = place + int(rows.size());
        const auto attributes = taskAttributes(content, taskId == counter ? counterText : QByteArray::number(taskId));
        added.AddNewTask(row, taskId, attributes);
        rows.push_back(row);
    }
    // The whole root is copied so that undo restores every root attribute, not just NextTaskID.
    const SavedRoot rootBefore = CopyRoot();
    TaskListChange change;
    const qint32 nextId = firstId + qint32(contents.size());
    // The ids stay given out: putting the root back keeps NextTaskID above them.
    change.backward.removeTasks(added.TaskIds());
    // At the very end the tasks are appended, so they follow whatever else the root holds;
    // anywhere else they are placed at their rows.
    if (place == ChildCount())
        change.forward.appendTasks(std::move(added));
    else
        change.forward.placeTasks(std::move(added));
    // Forward sets NextTaskID to one past the last new id: 10 after ids 7 to 9.
    change.forward.setRoot(rootBefore.WithLast(F::NextTaskID, QByteArray::number(nextId)));
    change.backward.setRoot(rootBefore);
    // With no contents the cursor gets an empty set of rows and -1 as its first.
    const int first = rows.empty() ? -1 : rows.front();
    change.cursorAfter = ListCursor::choosing(std::move(rows), first, true);
    return {Result::success(), std::move(change)};
}

PlannedChange ProjectDocument::PlanRewriteTask(qint32 taskId, const TaskContent &content) const
{
    const qint32 ids[] = {taskId};
    SavedTasks before = CopyTasks(ids);
    if (before.isEmpty())
        return {Result::failure(vanished(taskId)), {}};
    SavedTasks after;
    // The rewritten task keeps its place; its new attributes are the four the program writes, so
    // any others are dropped.
    after.AddNewTask(before.Places().front(), taskId, taskAttributes(content, QByteArray::number(taskId)));
    TaskListChange change;
    change.forward.rewriteTasks(std::move(after));
    change.backward.rewriteTasks(std::move(before));
    return {Result::success(), std::move(change)};
}

// When no listed id is found the change comes back empty; SetTaskDone reports that as a vanished
// task.
TaskListChange ProjectDocument::PlanSetDone(std::span<const qint32> taskIds, int done) const
{
    SavedTasks before = CopyTasks(taskIds);
    TaskListChange change;
    if (before.isEmpty())
        return change;
    change.forward.rewriteTasks(before.WithDone(done));
    change.backward.rewriteTasks(std::move(before));
    return change;
}

// Undo puts the copied tasks back at the places they held before removal.
TaskListChange ProjectDocument::PlanRemoveTasks(std::span<const qint32> taskIds) const
{
    SavedTasks removed = CopyTasks(taskIds);
    TaskListChange change;
    if (removed.isEmpty())
        return change;
    change.forward.removeTasks(removed.TaskIds());
    change.backward.placeTasks(std::move(removed));
    return change;
}

ProjectDocument::TaskAdded ProjectDocument::AppendTask(const TaskContent &content)
{
    // A one-element span at the end; on success exactly one id comes back, so front() is valid.
    TasksInserted inserted = InsertTasks(ChildCount(), std::span(&content, 1));
    if (!inserted.result)
        return {std::move(inserted.result)};
    return {Result::success(), inserted.taskIds.front()};
}

ProjectDocument::TasksInserted ProjectDocument::InsertTasks(int place, std::span<const TaskContent> contents)
{
    PlannedChange planned = PlanInsertTasks(place, contents);
    if (!planned.result)
        return {std::move(planned.result), {}};
    if (Result made = ApplyChange(*this, planned.change.forward); !made)
        return {std::move(made), {}};
    // The new ids are read from the first backward step, which PlanInsertTasks makes the removal
    // of exactly the added tasks.
    return {Result::success(), planned.change.backward.steps.front().taskIds};
}

Result ProjectDocument::RewriteTask(qint32 taskId, const TaskContent &content)
{
    PlannedChange planned = PlanRewriteTask(taskId, content);
    return planned.result ? ApplyChange(*this, planned.change.forward) : planned.result;
}

Result ProjectDocument::SetTaskDone(qint32 taskId, int done)
{
    const qint32 ids[] = {taskId};
    const TaskListChange change = PlanSetDone(ids, done);
    if (change.isEmpty())
        return Result::failure(vanished(taskId));
    return ApplyChange(*this, change.forward);
}

std::optional<TaskContent> ProjectDocument::ReadTask(qint32 taskId)
{
    const TaskElement task = FindTask(taskId);
    if (task.isNull())
        return std::nullopt;
    // A Done mark that does not parse to 1 reads as not done, so the result is always 0 or 1.
    return TaskContent{task.AttributeValue(F::Description), task.AttributeValue(F::Details),
                       ParseDoneMark(task.RawAttributeValue(F::Done)) == 1 ? 1 : 0};
}

std::vector<qint32> ProjectDocument::TaskIds() const
{
    std::vector<qint32> ids;
    ids.reserve(m_tasks.size());
    for (const IndexedTask &task : m_tasks)
        ids.push_back(task.id);
    return ids;
}

bool ProjectDocument::SameTaskAt(int place, const ProjectDocument &other, int otherPlace) const
{
    // Places outside either document never match, rather than being an error.
    if (place < 0 || place >= ChildCount() || otherPlace < 0 || otherPlace >= other.ChildCount())
        return false;
    const pugi::xml_node mine(m_tasks[std::size_t(place)].node);
    const pugi::xml_node theirs(other.m_tasks[std::size_t(otherPlace)].node);
    if (std::strcmp(mine.name(), theirs.name()) != 0)
        return false;
    pugi::xml_attribute a = mine.first_attribute();
    pugi::xml_attribute b = theirs.first_attribute();
    // Attributes are compared pairwise in their stored order, so the same attributes in another
    // order do not match.
    for (; a && b; a = a.next_attribute(), b = b.next_attribute()) {
        if (std::strcmp(a.name(), b.name()) != 0 || std::strcmp(a.value(), b.value()) != 0)
            return false;
    }
    // A task with extra attributes leaves one iterator still valid, so different counts do not
    // match.
    return !a && !b;
}
