/*
 * Converts task contents to and from clipboard text. checklist and pack write tasks out, as
 * Markdown lines or as raw UTF-8 XML under a PackedRoot element; unpack reads that XML back, and
 * parseLines reads any text line by line, gathering indented lines as notes of the task above.
 * savedBytes sums SavedSize's estimate for each task.
 */
#include "document/TaskTransfer.h"

#include "document/ProjectFormat.h"
#include "document/SavedSize.h"

#include <QRegularExpression>
#include <QStringTokenizer>
#include <string_view>
#include <pugixml.hpp>

namespace F = ProjectFormat;

namespace {

constexpr const char *PackedRoot = "TaskmereTasks";
const QString NotesIndent = QStringLiteral("  ");
const QString NotesLineBreak = QStringLiteral("\r\n");

// A description of at most the allowed length, cut between characters.
QString descriptionPart(const QString &line)
{
    qsizetype length = F::MaxDescriptionLength;
    if (line.size() <= length)
        return line;
    // A description is cut at F::MaxDescriptionLength UTF-16 units; when the last kept unit is a
    // high surrogate its pair would split, so one fewer is kept.
    if (line.at(length - 1).isHighSurrogate())
        --length;
    return line.left(length).trimmed();
}

// The text after a list mark ("-", "*", "+", "1.", "2)") and its space.
QStringView withoutListMark(QStringView line)
{
    qsizetype mark = 0;
    if (line.startsWith(QLatin1Char('-')) || line.startsWith(QLatin1Char('*')) || line.startsWith(QLatin1Char('+'))) {
        mark = 1;
    } else {
        while (mark < line.size() && line[mark].isDigit())
            ++mark;
        // Digits must be followed by '.' or ')' and then a space, so "12) Water" gives "Water"
        // while "3.5 kg" and "-Water" stay as they are.
        if (mark == 0 || mark >= line.size() || (line[mark] != QLatin1Char('.') && line[mark] != QLatin1Char(')')))
            return line;
        ++mark;
    }
    if (mark >= line.size() || !line[mark].isSpace())
        return line;
    return line.mid(mark).trimmed();
}

} // namespace

namespace TaskTransfer {

QString checklist(const std::vector<TaskContent> &tasks)
{
    QString text;
    for (const TaskContent &task : tasks) {
        // Any done value other than 1 is written open.
        text += task.done == 1 ? QStringLiteral("- [x] ") : QStringLiteral("- [ ] ");
        text += task.description;
        text += QLatin1Char('\n');
        if (task.details.isEmpty())
            continue;
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
        // Each details line, of any line-break style, becomes its own indented line, empty lines
        // included.
        for (const QString &line : task.details.split(lineBreak)) {
            text += NotesIndent;
            text += line;
            text += QLatin1Char('\n');
        }
    }
    return text;
}

QByteArray pack(const std::vector<TaskContent> &tasks)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(PackedRoot);
    for (const TaskContent &task : tasks) {
        pugi::xml_node node = root.append_child(F::TaskTag);
        node.append_attribute(F::Description).set_value(task.description.toUtf8().constData());
        node.append_attribute(F::Details).set_value(task.details.toUtf8().constData());
        // Done is stored as 1 or 0, the same rule unpack applies when reading.
        node.append_attribute(F::Done).set_value(task.done == 1 ? "1" : "0");
    }
    struct Writer final : pugi::xml_writer
    {
        QByteArray bytes;
        void write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), qsizetype(size)); }
    } writer;
    document.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.bytes;
}

std::optional<std::vector<TaskContent>> unpack(QByteArrayView bytes)
{
    pugi::xml_document document;
    // Escapes only: tabs and line breaks in a value come back as they went.
    if (!document.load_buffer(bytes.data(), std::size_t(bytes.size()), pugi::parse_escapes, pugi::encoding_utf8))
        return std::nullopt;
    const pugi::xml_node root = document.child(PackedRoot);
    // Bytes that parse but lack the root are not Taskmere's tasks; missing attributes read as
    // empty text, and other child elements are skipped.
    if (!root)
        return std::nullopt;
    std::vector<TaskContent> tasks;
    for (const pugi::xml_node node : root.children(F::TaskTag)) {
        tasks.push_back({QString::fromUtf8(node.attribute(F::Description).value()),
                         QString::fromUtf8(node.attribute(F::Details).value()),
                         node.attribute(F::Done).as_int() == 1 ? 1 : 0});
    }
    return tasks;
}

std::vector<TaskContent> parseLines(QStringView text)
{
    std::vector<TaskContent> tasks;
    QStringList notes;
    const auto finishTask = [&] {
        if (tasks.empty() || notes.isEmpty())
            return;
        TaskContent &task = tasks.back();
        const QString joined = notes.join(NotesLineBreak);
        task.details = task.details.isEmpty() ? joined : task.details + NotesLineBreak + joined;
        notes.clear();
    };
    for (const QStringView rawLine : text.tokenize(QLatin1Char('\n'))) {
        QString line = rawLine.toString();
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Blank lines are dropped without ending the notes, so notes separated by a blank line
        // stay with their task.
        if (line.trimmed().isEmpty())
            continue;
        const bool indented = line.front().isSpace();
        // An indented line before any task starts a task itself.
        if (indented && !tasks.empty()) {
            // The notes keep their own indentation beyond the task's.
            const QString body = line.startsWith(NotesIndent) ? line.mid(NotesIndent.size()) : line.mid(1);
            notes.append(body);
            continue;
        }
        // A new task line first closes the notes gathered for the previous task.
        finishTask();
        QStringView rest = withoutListMark(QStringView(line).trimmed());
        TaskContent task;
        // A checklist mark: "[ ]" open, "[x]" done.
        if (rest.size() >= 3 && rest[0] == QLatin1Char('[') && rest[2] == QLatin1Char(']')
            && (rest[1] == QLatin1Char(' ') || rest[1] == QLatin1Char('x') || rest[1] == QLatin1Char('X'))) {
            task.done = rest[1] == QLatin1Char(' ') ? 0 : 1;
            rest = rest.mid(3).trimmed();
        }
        // "- [x] Dig beds" arrives here as "Dig beds" with done 1; a line cut to length keeps its
        // full text as details, and finishTask appends its notes after a line break.
        const QString description = rest.toString();
        task.description = descriptionPart(description);
        if (task.description != description)
            task.details = description;
        tasks.push_back(std::move(task));
    }
    finishTask();
    return tasks;
}

qint64 savedBytes(const std::vector<TaskContent> &tasks)
{
    qint64 bytes = 0;
    for (const TaskContent &task : tasks)
        bytes += SavedSize::taskBytes(task.description.toStdString(), task.details.toStdString());
    return bytes;
}

} // namespace TaskTransfer
