// The task rules of the project document: adding, rewriting and ticking tasks.
#include "document/ProjectDocument.h"

#include "document/ProjectFormat.h"

namespace F = ProjectFormat;

namespace {

// pugixml cuts a value at a NUL and writes the other control characters as
// references that strict XML readers refuse, and so the program's own
// loader; tabs and line breaks are text. U+FFFE and U+FFFF are refused alike.
QString withoutForbiddenCharacters(QString text)
{
    text.removeIf([](QChar c) {
        return (c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
               || c.unicode() >= 0xFFFE;
    });
    return text;
}

void writeTask(TaskElement task, const TaskContent &content, const QString &taskId)
{
    task.AddAttribute(F::Description, withoutForbiddenCharacters(content.description));
    task.AddAttribute(F::Details, withoutForbiddenCharacters(content.details));
    task.AddAttribute(F::Done, QString::number(content.done == 1 ? 1 : 0));
    task.AddAttribute(F::TaskID, taskId);
}

// The same four attributes on an element the index does not know yet.
void writeNewTask(pugi::xml_node task, const TaskContent &content, const char *taskId)
{
    task.append_attribute(F::Description).set_value(withoutForbiddenCharacters(content.description).toUtf8().constData());
    task.append_attribute(F::Details).set_value(withoutForbiddenCharacters(content.details).toUtf8().constData());
    task.append_attribute(F::Done).set_value(content.done == 1 ? "1" : "0");
    task.append_attribute(F::TaskID).set_value(taskId);
}

QString vanished(qint32 taskId)
{
    return QStringLiteral("Task %1 is no longer in this project, so the changes cannot be saved.").arg(taskId);
}

} // namespace

ProjectDocument::TaskAdded ProjectDocument::AppendTask(const TaskContent &content)
{
    TasksInserted inserted = InsertTasks(ChildCount(), std::span(&content, 1));
    if (!inserted.result)
        return {std::move(inserted.result)};
    return {Result::success(), inserted.taskIds.front()};
}

ProjectDocument::TasksInserted ProjectDocument::InsertTasks(int place, std::span<const TaskContent> contents)
{
    if (place < 0 || place > ChildCount())
        return {Result::failure(QStringLiteral("There is no place %1 among the tasks.").arg(place)), {}};
    // A file changed by hand must still never get a repeated or overflowing id.
    if (Result room = CheckRoomForNewTasks(qint64(contents.size())); !room)
        return {std::move(room), {}};
    const qint32 firstId = *nextFreeId();
    pugi::xml_node parent = root();
    // At the end, new tasks follow whatever else the root holds; elsewhere
    // each follows the task before it.
    const bool atEnd = place == ChildCount();
    pugi::xml_node before = place == 0 ? pugi::xml_node() : pugi::xml_node(m_tasks[std::size_t(place) - 1].node);
    std::vector<IndexedTask> added;
    added.reserve(contents.size());
    // The first new task carries the counter's text as the file holds it,
    // unless an undone task already had that id.
    const std::optional<qint32> counter = NextTaskID();
    const QByteArray counterText(parent.attribute(F::NextTaskID).value());
    for (const TaskContent &content : contents) {
        const qint32 taskId = firstId + qint32(added.size());
        const QByteArray idText = taskId == counter ? counterText : QByteArray::number(taskId);
        pugi::xml_node task = atEnd    ? parent.append_child(F::TaskTag)
                              : before ? parent.insert_child_after(F::TaskTag, before)
                                       : parent.prepend_child(F::TaskTag);
        writeNewTask(task, content, idText.constData());
        noteTask(task, 1);
        added.push_back({taskId, task.internal_object()});
        before = task;
    }
    const auto at = m_tasks.insert(m_tasks.begin() + place, added.begin(), added.end());
    // The new ids ascend among themselves and exceed every id given out.
    const std::size_t first = std::size_t(at - m_tasks.begin());
    if (m_idsAscending && (!idsAscendAt(first) || !idsAscendAt(first + added.size())))
        m_idsAscending = false;
    TaskElement rootElement = Root();
    rootElement.RemoveAttribute(F::NextTaskID);
    const qint32 nextId = firstId + qint32(added.size());
    rootElement.AddAttribute(F::NextTaskID, QString::number(nextId));
    m_firstUnusedId = nextId;
    std::vector<qint32> taskIds;
    taskIds.reserve(added.size());
    for (const IndexedTask &task : added)
        taskIds.push_back(task.id);
    return {Result::success(), std::move(taskIds)};
}

Result ProjectDocument::RewriteTask(qint32 taskId, const TaskContent &content)
{
    TaskElement task = FindTask(taskId);
    if (task.isNull())
        return Result::failure(vanished(taskId));
    task.RemoveAllAttributes();
    writeTask(task, content, QString::number(taskId));
    return Result::success();
}

Result ProjectDocument::SetTaskDone(qint32 taskId, int done)
{
    TaskElement task = FindTask(taskId);
    if (task.isNull())
        return Result::failure(vanished(taskId));
    task.RemoveAttribute(F::Done);
    task.AddAttribute(F::Done, QString::number(done));
    return Result::success();
}

std::optional<TaskContent> ProjectDocument::ReadTask(qint32 taskId)
{
    const TaskElement task = FindTask(taskId);
    if (task.isNull())
        return std::nullopt;
    return TaskContent{task.AttributeValue(F::Description), task.AttributeValue(F::Details),
                       ParseDoneMark(task.RawAttributeValue(F::Done)) == 1 ? 1 : 0};
}
