#pragma once

#include "document/ProjectDocument.h"
#include "document/TaskContent.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// Tasks on the clipboard: a Markdown checklist for any other program, and
// a format of Taskmere's own that keeps every value exactly.
namespace TaskTransfer {

inline constexpr const char *MimeType = "application/x-taskmere-tasks";

// "- [ ] Buy seeds", "- [x] Dig beds", each line of notes indented by two
// spaces under its task.
QString checklist(const std::vector<TaskContent> &tasks);

QByteArray pack(const std::vector<TaskContent> &tasks);
// Nothing when the bytes are not tasks in Taskmere's own format.
std::optional<std::vector<TaskContent>> unpack(QByteArrayView bytes);

// Plain text or Markdown: each non-empty line is a task, a checklist mark
// ("[x]") ticks it, and indented lines are its notes. A line too long for
// a description keeps its whole text at the head of the notes.
std::vector<TaskContent> parseLines(QStringView text);

// About how many bytes the tasks add to a saved project file, counted as
// ProjectDocument::TaskBytes counts the document's tasks.
qint64 savedBytes(const std::vector<TaskContent> &tasks);

} // namespace TaskTransfer
