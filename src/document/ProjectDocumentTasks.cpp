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

QString vanished(qint32 taskId)
{
    return QStringLiteral("Task %1 is no longer in this project, so the changes cannot be saved.").arg(taskId);
}

} // namespace

ProjectDocument::TaskAdded ProjectDocument::AppendTask(const TaskContent &content)
{
    // A file changed by hand must still never get a repeated or overflowing id.
    if (Result room = CheckRoomForNewTask(); !room)
        return {std::move(room)};
    TaskElement root = Root();
    const qint32 taskId = *nextFreeId();
    // The new task carries the counter's text as the file writes it, unless
    // an undone task already had that id.
    const QString idText = taskId == NextTaskID() ? root.AttributeValue(F::NextTaskID) : QString::number(taskId);
    writeTask(NewChild(F::TaskTag, QString()), content, idText);
    root.RemoveAttribute(F::NextTaskID);
    root.AddAttribute(F::NextTaskID, QString::number(taskId + 1));
    m_firstUnusedId = taskId + 1;
    return {Result::success(), taskId};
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
