/*
 * Turns a recorded change into QDataStream bytes and back, and applies it to a ProjectDocument. A
 * change is a list of steps that remove, put back, append, rewrite or rearrange tasks or replace
 * the root's attributes. DecodeChange checks every count against the bytes left and every packed
 * text for whole NUL-terminated groups, so damaged bytes give nullopt rather than a huge
 * allocation or a read past the text. ApplyChange runs the steps in order and stops at the first
 * one the document no longer fits; the steps applied before it stay applied.
 */
#include "document/RecordedChange.h"

#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <functional>

// Reads and writes the packed texts of saved tasks and roots, which only
// the document itself and this coding may see.
struct RecordedChangeCoding
{
    static void write(QDataStream &out, const SavedTasks &tasks);
    static bool read(QDataStream &in, SavedTasks &tasks);
    static void write(QDataStream &out, const SavedRoot &root);
    static bool read(QDataStream &in, SavedRoot &root);
    static bool packedTasksFit(const SavedTasks &tasks);
    static Result rewriteInPlace(ProjectDocument &document, const SavedTasks &tasks);
};

namespace {

// A fixed stream version makes encoding and decoding agree on how each value is laid out, whatever
// the library's default is.
constexpr QDataStream::Version StreamVersion = QDataStream::Qt_6_4;

// A quint32 count, then each id as a four-byte qint32. This is the layout readIds expects, which
// is why it allows four bytes an id.
void writeIds(QDataStream &out, const std::vector<qint32> &ids)
{
    out << quint32(ids.size());
    for (const qint32 id : ids)
        out << id;
}

bool readIds(QDataStream &in, std::vector<qint32> &ids)
{
    quint32 count = 0;
    in >> count;
    // Four bytes an id: a count the bytes cannot hold is damage, not a reason to allocate.
    if (in.status() != QDataStream::Ok || count > quint64(in.device()->bytesAvailable()) / 4)
        return false;
    ids.resize(count);
    for (qint32 &id : ids)
        in >> id;
    return in.status() == QDataStream::Ok;
}

void writeText(QDataStream &out, const std::string &text)
{
    out << quint32(text.size());
    out.writeRawData(text.data(), int(text.size()));
}

// As with ids, a size larger than the bytes still available is refused before resizing. For
// example, a size of 1,000 with 20 bytes left fails here.
bool readText(QDataStream &in, std::string &text)
{
    quint32 size = 0;
    in >> size;
    if (in.status() != QDataStream::Ok || size > quint64(in.device()->bytesAvailable()))
        return false;
    text.resize(size);
    return in.readRawData(text.data(), int(size)) == int(size);
}

// Whether each name and value in [text, end) ends before `end`, names are
// not empty, and the group ends with its own NUL: returns the text after
// the group, or null.
const char *packedGroupEnd(const char *text, const char *end, bool withTag)
{
    // Gives the text after the NUL that ends `from`, or null when no NUL comes before `end`. A
    // null ends the walk and refuses the group.
    const auto nextText = [end](const char *from) -> const char * {
        const char *nul = std::find(from, end, '\0');
        return nul == end ? nullptr : nul + 1;
    };
    // When a tag is asked for, it must be non-empty and end with its own NUL.
    if (withTag && (text == end || *text == '\0' || !(text = nextText(text))))
        return nullptr;
    // Each step skips one name and one value. Trace of "Task\0TaskID\07\0\0": the walk moves past
    // the tag, then past the TaskID pair, stops on the final NUL and returns the text after it,
    // here `end`.
    while (text && text < end && *text != '\0') {
        const char *value = nextText(text);
        text = value ? nextText(value) : nullptr;
    }
    return text && text < end ? text + 1 : nullptr;
}

// The places ascend without repeats, and `from` holds the same places: a
// damaged arrangement would otherwise lose or double tasks.
bool arrangementFits(const TaskArrangement &arrangement)
{
    // Places must strictly ascend, which the greater_equal search checks, and must start at zero
    // or above. Comparing a sorted copy of `from` with the places shows both hold the same places.
    // For example, places {2,5,7} fit with from {7,2,5} but not with from {7,2,2}.
    const std::vector<qint32> &places = arrangement.places;
    if (places.size() != arrangement.from.size() || (!places.empty() && places.front() < 0)
        || std::adjacent_find(places.begin(), places.end(), std::greater_equal<>()) != places.end())
        return false;
    std::vector<qint32> from = arrangement.from;
    std::sort(from.begin(), from.end());
    return from == places;
}

QString misfit(const char *what)
{
    return QStringLiteral("A recorded change does not fit the project: %1.").arg(QLatin1String(what));
}

} // namespace

// Places, then ids, then the packed text: the order read takes them in.
void RecordedChangeCoding::write(QDataStream &out, const SavedTasks &tasks)
{
    writeIds(out, tasks.m_places);
    writeIds(out, tasks.m_ids);
    writeText(out, tasks.m_packed);
}

bool RecordedChangeCoding::read(QDataStream &in, SavedTasks &tasks)
{
    // There must be one place per id, and the packed text must hold exactly one whole task group
    // per id.
    return readIds(in, tasks.m_places) && readIds(in, tasks.m_ids) && tasks.m_places.size() == tasks.m_ids.size()
           && readText(in, tasks.m_packed) && packedTasksFit(tasks);
}

void RecordedChangeCoding::write(QDataStream &out, const SavedRoot &root)
{
    writeText(out, root.m_packed);
}

bool RecordedChangeCoding::read(QDataStream &in, SavedRoot &root)
{
    if (!readText(in, root.m_packed))
        return false;
    // Pairs of name and value, each name not empty.
    const char *text = root.m_packed.data();
    const char *end = text + root.m_packed.size();
    // Each name must be non-empty and be followed by a NUL-terminated value. For example, "a\0b\0"
    // passes, while "a\0b" and "\0b\0" fail. An empty text passes as a root without attributes.
    while (text < end) {
        const char *name = std::find(text, end, '\0');
        const char *value = name == end ? end : std::find(name + 1, end, '\0');
        if (name == text || value == end)
            return false;
        text = value + 1;
    }
    return true;
}

// Every packed task is whole, stands at an ascending place and carries its
// own id as its TaskID, so putting it back cannot read past its text or
// spoil the document's index of ids.
bool RecordedChangeCoding::packedTasksFit(const SavedTasks &tasks)
{
    // is_sorted together with adjacent_find rules out both descending places and repeated ones.
    if (!std::is_sorted(tasks.m_places.begin(), tasks.m_places.end())
        || std::adjacent_find(tasks.m_places.begin(), tasks.m_places.end()) != tasks.m_places.end()
        || (!tasks.m_places.empty() && tasks.m_places.front() < 0))
        return false;
    const char *text = tasks.m_packed.data();
    const char *end = text + tasks.m_packed.size();
    for (const qint32 id : tasks.m_ids) {
        // The group is proved whole first, so the walk by nextPackedText below cannot run past the
        // text.
        const char *next = packedGroupEnd(text, end, true);
        if (!next)
            return false;
        // The last TaskID in the group wins. A group with no TaskID leaves `carried` empty, which
        // never equals an id, so the group is refused.
        std::optional<qint32> carried;
        for (const char *name = nextPackedText(text); *name;) {
            const char *value = nextPackedText(name);
            if (std::strcmp(name, ProjectFormat::TaskID) == 0)
                carried = ParseTaskId(value);
            name = nextPackedText(value);
        }
        if (carried != id)
            return false;
        text = next;
    }
    // Text left after the last group means more groups than ids.
    return text == end;
}

// Rewriting a task in place gives the tree that taking it out and putting
// the saved one back gives, without moving every other task.
Result RecordedChangeCoding::rewriteInPlace(ProjectDocument &document, const SavedTasks &tasks)
{
    Result result = Result::success();
    // The callback hands back the text after this group's closing NUL even when the rewrite fails.
    // `result` keeps the last failure.
    tasks.visitTasks([&](qint32 place, qint32 taskId, const char *text) {
        // Skips the name and value pairs up to the group's closing NUL.
        const char *attributes = nextPackedText(text);
        const char *after = attributes;
        while (*after)
            after = nextPackedText(nextPackedText(after));
        // Found at the place it was saved from, as a lookup by id walks
        // every task once the ids no longer ascend.
        TaskElement task = document.ChildAt(place);
        // If the place holds no task, or a task with another TaskID, the task is looked up by its
        // id instead.
        if (task.isNull() || ParseTaskId(task.RawAttributeValue(ProjectFormat::TaskID)) != taskId)
            task = document.FindTask(taskId);
        // The saved element name must be Task. Any other name is refused, as is a task the
        // document no longer holds.
        if (std::strcmp(text, ProjectFormat::TaskTag) != 0 || task.isNull()) {
            result = Result::failure(misfit("a rewritten task is missing"));
            return after + 1;
        }
        // Clearing first means an attribute the task gained after it was saved does not survive
        // the rewrite.
        task.RemoveAllAttributes();
        for (const char *name = attributes; *name;) {
            const char *value = nextPackedText(name);
            task.AddAttribute(name, QString::fromUtf8(value));
            name = nextPackedText(value);
        }
        return after + 1;
    });
    return result;
}

// Each of these adds one step, filling only the member its kind uses. ApplyChange runs the steps
// in the order they were added.
void RecordedChange::removeTasks(std::vector<qint32> taskIds)
{
    steps.push_back({Kind::RemoveTasks, std::move(taskIds), {}, {}, {}});
}

void RecordedChange::placeTasks(SavedTasks tasks)
{
    steps.push_back({Kind::PlaceTasks, {}, std::move(tasks), {}, {}});
}

void RecordedChange::appendTasks(SavedTasks tasks)
{
    steps.push_back({Kind::AppendTasks, {}, std::move(tasks), {}, {}});
}

void RecordedChange::rewriteTasks(SavedTasks tasks)
{
    steps.push_back({Kind::RewriteTasks, {}, std::move(tasks), {}, {}});
}

void RecordedChange::setRoot(SavedRoot root)
{
    steps.push_back({Kind::SetRoot, {}, {}, std::move(root), {}});
}

void RecordedChange::arrangeTasks(TaskArrangement arrangement)
{
    steps.push_back({Kind::ArrangeTasks, {}, {}, {}, std::move(arrangement)});
}

QByteArray EncodeChange(const RecordedChange &change)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(StreamVersion);
    // The count of steps comes first, then for each step its kind as one byte and that kind's
    // data.
    out << quint32(change.steps.size());
    for (const RecordedChange::Step &step : change.steps) {
        out << quint8(step.kind);
        switch (step.kind) {
        case RecordedChange::Kind::RemoveTasks:
            writeIds(out, step.taskIds);
            break;
        case RecordedChange::Kind::PlaceTasks:
        case RecordedChange::Kind::AppendTasks:
        case RecordedChange::Kind::RewriteTasks:
            RecordedChangeCoding::write(out, step.tasks);
            break;
        case RecordedChange::Kind::SetRoot:
            RecordedChangeCoding::write(out, step.root);
            break;
        case RecordedChange::Kind::ArrangeTasks:
            writeIds(out, step.arrangement.places);
            writeIds(out, step.arrangement.from);
            break;
        }
    }
    return bytes;
}

std::optional<RecordedChange> DecodeChange(QByteArrayView bytes)
{
    QByteArray copy = bytes.toByteArray();
    QDataStream in(&copy, QIODevice::ReadOnly);
    in.setVersion(StreamVersion);
    quint32 count = 0;
    in >> count;
    // Each step takes at least its kind byte, so a count above the byte total is damage. It is
    // refused before reserve allocates for it.
    if (in.status() != QDataStream::Ok || count > quint64(bytes.size()))
        return std::nullopt;
    RecordedChange change;
    change.steps.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        quint8 kind = 0;
        in >> kind;
        // An unknown kind byte matches no case below. It leaves `read` false, and decoding ends
        // with nullopt.
        RecordedChange::Step step{RecordedChange::Kind(kind), {}, {}, {}, {}};
        bool read = false;
        switch (step.kind) {
        case RecordedChange::Kind::RemoveTasks:
            read = readIds(in, step.taskIds);
            break;
        case RecordedChange::Kind::PlaceTasks:
        case RecordedChange::Kind::AppendTasks:
        case RecordedChange::Kind::RewriteTasks:
            read = RecordedChangeCoding::read(in, step.tasks);
            break;
        case RecordedChange::Kind::SetRoot:
            read = RecordedChangeCoding::read(in, step.root);
            break;
        case RecordedChange::Kind::ArrangeTasks:
            read = readIds(in, step.arrangement.places) && readIds(in, step.arrangement.from)
                   && arrangementFits(step.arrangement);
            break;
        }
        if (!read || in.status() != QDataStream::Ok)
            return std::nullopt;
        change.steps.push_back(std::move(step));
    }
    // Bytes left over after the last step make the whole record invalid; they are not ignored.
    if (!in.atEnd())
        return std::nullopt;
    return change;
}

Result ApplyChange(ProjectDocument &document, const RecordedChange &change)
{
    for (const RecordedChange::Step &step : change.steps) {
        // The places of the tasks to remove are looked up before the step runs. ApplyStep refuses
        // the step when their count differs from the count of ids.
        const std::vector<qint32> removedPlaces =
            step.kind == RecordedChange::Kind::RemoveTasks ? document.PlacesOfTasks(step.taskIds) : std::vector<qint32>();
        // The first failing step ends the change, and the steps before it are not undone here.
        if (Result applied = ApplyStep(document, step, removedPlaces); !applied)
            return applied;
    }
    return Result::success();
}

Result ApplyStep(ProjectDocument &document, const RecordedChange::Step &step, const std::vector<qint32> &removedPlaces)
{
    switch (step.kind) {
    case RecordedChange::Kind::RemoveTasks:
        if (removedPlaces.size() != step.taskIds.size())
            return Result::failure(misfit("a removed task is missing"));
        document.RemoveTasksAt(removedPlaces);
        break;
    case RecordedChange::Kind::PlaceTasks:
    case RecordedChange::Kind::AppendTasks: {
        // Tasks put back must be absent: any place found for one of their ids means it is already
        // there.
        if (!document.PlacesOfTasks(step.tasks.TaskIds()).empty())
            return Result::failure(misfit("a task put back is there already"));
        const bool append = step.kind == RecordedChange::Kind::AppendTasks;
        // Appended tasks must start right after the last task. For example, with 12 tasks the
        // first saved place must be 12.
        if (append && !step.tasks.isEmpty() && step.tasks.Places().front() != document.ChildCount())
            return Result::failure(misfit("new tasks do not follow the last task"));
        document.PutBackTasks(step.tasks, append);
        break;
    }
    case RecordedChange::Kind::RewriteTasks:
        return RecordedChangeCoding::rewriteInPlace(document, step.tasks);
    case RecordedChange::Kind::SetRoot:
        document.PutBackRoot(step.root);
        break;
    case RecordedChange::Kind::ArrangeTasks:
        // The document ignores places beyond its tasks; a record must not.
        if (!step.arrangement.isEmpty() && step.arrangement.places.back() >= document.ChildCount())
            return Result::failure(misfit("a moved task is missing"));
        document.ArrangeTasks(step.arrangement);
        break;
    }
    return Result::success();
}
