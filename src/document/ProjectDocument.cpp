#include "document/ProjectDocument.h"

#include "document/AtomicSave.h"
#include "document/FileProblem.h"
#include "document/ProjectFileReading.h"
#include "document/SavedSize.h"
#include "document/ProjectFormat.h"
#include "document/StoredEncoding.h"
#include "document/Utf8Checks.h"

#include <QIODevice>
#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace {

const char *const DefaultRootName = "TaskmereProject";

// Streams pugixml's output into a device and remembers a failed write.
class DeviceWriter final : public pugi::xml_writer
{
public:
    explicit DeviceWriter(QIODevice &device) : m_device(device) {}
    void write(const void *data, size_t size) override
    {
        // The rest of a short write is written again, so that a full disk
        // answers with its reason instead of a silent short count.
        auto *rest = static_cast<const char *>(data);
        qint64 left = qint64(size);
        while (m_ok && left > 0) {
            const qint64 written = m_device.write(rest, left);
            m_ok = written > 0;
            rest += written;
            left -= written;
        }
    }
    bool ok() const { return m_ok; }

private:
    QIODevice &m_device;
    bool m_ok = true;
};

// Counts what a save would write, without keeping it.
class CountingWriter final : public pugi::xml_writer
{
public:
    void write(const void *, size_t size) override { bytes += qint64(size); }
    qint64 bytes = 0;
};

class ByteArrayWriter final : public pugi::xml_writer
{
public:
    void write(const void *data, size_t size) override { bytes.append(static_cast<const char *>(data), qsizetype(size)); }
    QByteArray bytes;
};

void saveTree(const pugi::xml_document &xml, pugi::xml_writer &writer)
{
    xml.save(writer, "\t", pugi::format_default, pugi::encoding_utf8);
}

// An XML element name cannot hold a blank, so the label "Taskmere Project"
// becomes the name TaskmereProject.
QByteArray elementNameFor(const QString &label)
{
    QByteArray name;
    for (const QChar c : label) {
        if (c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.'))
            name += QString(c).toUtf8();
    }
    if (name.isEmpty() || !(QChar(name.at(0)).isLetter() || name.at(0) == '_'))
        name.prepend(DefaultRootName);
    return name;
}

// Text in memory from pugixml's allocator, for a tree to take over.
bool copyOf(QByteArrayView bytes, XmlBuffer &text)
{
    text = XmlBuffer(std::size_t(bytes.size()));
    if (!text.data())
        return false;
    std::memcpy(text.data(), bytes.data(), text.size());
    return true;
}

QString openProblem(const QString &path, const QString &reason)
{
    return FileProblem(QStringLiteral("open"), path, reason);
}

// Calls visit(place) for each place of the arranged span whose task the
// tree must move, walking the span from one end. The tree then holds the
// tasks already walked in their new order and the rest in their old order:
// a task that is the next of the rest at that end is where it belongs, and
// any other one moves next to the task walked before it. The shifted tasks
// between the moved ones stay untouched.
template <typename Visit>
void visitTasksOutOfOrder(const TaskArrangement &arrangement, bool fromBottom, Visit &&visit)
{
    const qint32 first = arrangement.places.front();
    const qint32 last = arrangement.places.back();
    std::vector<char> walked(std::size_t(last - first) + 1, 0);
    const qint32 step = fromBottom ? -1 : 1;
    const qint32 end = fromBottom ? first - 1 : last + 1;
    // The old place of the next task of the rest.
    qint32 next = fromBottom ? last : first;
    std::ptrdiff_t i = fromBottom ? std::ptrdiff_t(arrangement.places.size()) - 1 : 0;
    for (qint32 place = next; place != end; place += step) {
        const bool arranged = i >= 0 && std::size_t(i) < arrangement.places.size() && arrangement.places[std::size_t(i)] == place;
        const qint32 oldPlace = arranged ? arrangement.from[std::size_t(i)] : place;
        if (arranged)
            i += step;
        if (oldPlace != next)
            visit(place);
        walked[std::size_t(oldPlace - first)] = 1;
        while (next != end && walked[std::size_t(next - first)])
            next += step;
    }
}

} // namespace

ProjectDocument::ProjectDocument()
{
    reset();
}

void ProjectDocument::reset()
{
    m_xml.reset();
    m_xml.append_child(DefaultRootName);
    m_tasks.clear();
    m_idsAscending = true;
    m_firstUnusedId = 1;
    m_taskBytes.reset();
}

pugi::xml_node ProjectDocument::root() const
{
    return m_xml.document_element();
}

Result ProjectDocument::LoadFromFile(const QString &path, const TaskRowSink &onTask, FileStamp *readStamp)
{
    XmlBuffer text;
    Result loaded = ReadProjectFile(path, text, readStamp);
    const OriginalText original([&path](XmlBuffer &again) {
        return ReadProjectFile(path, again) && ConvertStoredEncodingToUtf8(again);
    });
    if (loaded)
        loaded = loadText(std::move(text), onTask, original);
    else
        reset();
    if (!loaded)
        return Result::failure(openProblem(path, loaded.message()));
    return loaded;
}

Result ProjectDocument::LoadFromBytes(QByteArrayView bytes, const TaskRowSink &onTask)
{
    Result loaded = CheckProjectSize(bytes.size());
    XmlBuffer text;
    if (loaded && !copyOf(bytes, text))
        loaded = Result::failure(QStringLiteral("There is not enough memory to read it."));
    if (!loaded) {
        reset();
        return loaded;
    }
    const OriginalText original([bytes](XmlBuffer &again) {
        return copyOf(bytes, again) && ConvertStoredEncodingToUtf8(again);
    });
    return loadText(std::move(text), onTask, original);
}

Result ProjectDocument::loadText(XmlBuffer text, const TaskRowSink &onTask, const OriginalText &original)
{
    m_xml.reset();
    m_tasks.clear();
    m_firstUnusedId = 1;
    m_taskBytes.reset();
    Result loaded = checkText(text);
    if (loaded)
        loaded = parse(std::move(text), original);
    if (loaded)
        loaded = validate(original, onTask);
    if (!loaded)
        reset();
    return loaded;
}

Result ProjectDocument::checkText(XmlBuffer &text) const
{
    if (Result converted = ConvertStoredEncodingToUtf8(text); !converted)
        return converted;
    const TextFaults faults = FindTextFaults(text.data(), qsizetype(text.size()));
    if (faults.invalidUtf8 >= 0)
        return Result::failure(QStringLiteral("It is not UTF-8 text: an invalid byte stands on line %1.")
                                   .arg(LineOfOffset(text.data(), faults.invalidUtf8)));
    if (faults.forbidden >= 0)
        return Result::failure(QStringLiteral("It holds a character that XML does not allow, on line %1.")
                                   .arg(LineOfOffset(text.data(), faults.forbidden)));
    return Result::success();
}

Result ProjectDocument::parse(XmlBuffer text, const OriginalText &original)
{
    // The tree owns the text from here on and parses it in place.
    const std::size_t size = text.size();
    const pugi::xml_parse_result parsed =
        m_xml.load_buffer_inplace_own(text.release(), size, pugi::parse_default, pugi::encoding_utf8);
    if (parsed)
        return Result::success();
    if (parsed.status == pugi::status_no_document_element)
        return Result::failure(QStringLiteral("It holds no XML element."));
    const QString fault = QStringLiteral("It is not a well-formed XML file: %1").arg(QString::fromUtf8(parsed.description()));
    return Result::failure(original.WithLine(fault, parsed.offset) + QLatin1Char('.'));
}

Result ProjectDocument::validate(const OriginalText &original, const TaskRowSink &onTask)
{
    ValidatedTree tree = ValidateProjectTree(m_xml, original, onTask);
    if (!tree.result)
        return tree.result;
    m_tasks = std::move(tree.tasks);
    m_idsAscending = tree.idsAscending;
    return Result::success();
}

Result ProjectDocument::CopyTree(const ProjectDocument &other)
{
    m_xml.reset(other.m_xml);
    return CheckChangedTree();
}

Result ProjectDocument::CheckChangedTree()
{
    m_tasks.clear();
    m_firstUnusedId = 1;
    m_taskBytes.reset();
    // A tree changed in memory has no text whose lines a fault could name.
    Result checked = validate(OriginalText([](XmlBuffer &) { return false; }), {});
    if (!checked)
        reset();
    return checked;
}

Result ProjectDocument::SaveToFile(const QString &path, WriteMode mode, const BeforeCommit &beforeCommit) const
{
    // A file too large to be opened again is never written: nothing of the
    // old file is touched, and the project stays unsaved in memory.
    CountingWriter counter;
    saveTree(m_xml, counter);
    if (Result fits = CheckSavedSize(counter.bytes); !fits)
        return Result::failure(FileProblem(QStringLiteral("save"), path, fits.message()));
    return WriteFileAtomically(
        path,
        [this](QIODevice &device) {
            DeviceWriter writer(device);
            saveTree(m_xml, writer);
            return writer.ok();
        },
        mode, beforeCommit);
}

QByteArray ProjectDocument::ToBytes() const
{
    ByteArrayWriter writer;
    saveTree(m_xml, writer);
    return writer.bytes;
}

void ProjectDocument::SetRootLabel(const QString &label)
{
    root().set_name(elementNameFor(label).constData());
}

TaskElement ProjectDocument::Root()
{
    return TaskElement(this, root());
}

TaskElement ProjectDocument::ChildAt(int index)
{
    if (index < 0 || index >= ChildCount())
        return {};
    return TaskElement(this, pugi::xml_node(m_tasks[std::size_t(index)].node));
}

TaskElement ProjectDocument::NewChild(const char *tag, const QString &content)
{
    pugi::xml_node node = root().append_child(tag);
    if (!content.isEmpty())
        node.text().set(content.toUtf8().constData());
    // Only the last element may wait for its id; a second one spoils the order.
    if (!m_tasks.empty() && m_tasks.back().id == 0)
        m_idsAscending = false;
    m_tasks.push_back({0, node.internal_object()});
    noteTask(node, 1);
    return TaskElement(this, node);
}

TaskElement ProjectDocument::FindTask(qint32 taskId)
{
    if (taskId < 1)
        return {};
    const std::ptrdiff_t slot = slotOfId(taskId);
    return slot < 0 ? TaskElement() : TaskElement(this, pugi::xml_node(m_tasks[std::size_t(slot)].node));
}

void ProjectDocument::RemoveTasks(std::span<const qint32> taskIds)
{
    if (!taskIds.empty())
        removeMarked(markTasks(taskIds), nullptr);
}

void ProjectDocument::RemoveTasksAt(std::span<const qint32> places)
{
    if (places.empty())
        return;
    std::vector<char> doomed(m_tasks.size(), 0);
    for (const qint32 place : places) {
        if (place >= 0 && std::size_t(place) < doomed.size())
            doomed[std::size_t(place)] = 1;
    }
    removeMarked(doomed, nullptr);
}

std::vector<char> ProjectDocument::markTasks(std::span<const qint32> taskIds) const
{
    std::vector<char> doomed(m_tasks.size(), 0);
    if (m_idsAscending && std::is_sorted(taskIds.begin(), taskIds.end())) {
        // Both run in ascending order: one walk over the two together.
        std::size_t slot = 0;
        for (const qint32 id : taskIds) {
            while (slot < m_tasks.size() && m_tasks[slot].id < id)
                ++slot;
            if (slot < m_tasks.size() && m_tasks[slot].id == id)
                doomed[slot] = 1;
        }
    } else if (m_idsAscending) {
        for (const qint32 id : taskIds) {
            if (const std::ptrdiff_t slot = slotOfId(id); slot >= 0)
                doomed[std::size_t(slot)] = 1;
        }
    } else {
        std::unordered_map<qint32, std::size_t> slotById;
        slotById.reserve(m_tasks.size());
        for (std::size_t i = m_tasks.size(); i-- > 0;)
            slotById[m_tasks[i].id] = i; // the first task with an id wins
        for (const qint32 id : taskIds) {
            if (const auto found = slotById.find(id); found != slotById.end() && id > 0)
                doomed[found->second] = 1;
        }
    }
    return doomed;
}

void ProjectDocument::removeMarked(const std::vector<char> &doomed, SavedTasks *saved)
{
    pugi::xml_node parent = root();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (doomed[i]) {
            if (saved)
                saved->add(qint32(i), m_tasks[i].id, pugi::xml_node(m_tasks[i].node));
            noteTask(pugi::xml_node(m_tasks[i].node), -1);
            parent.remove_child(pugi::xml_node(m_tasks[i].node));
        } else {
            m_tasks[kept++] = m_tasks[i];
        }
    }
    m_tasks.resize(kept);
}

SavedTasks ProjectDocument::TakeTasks(std::span<const qint32> taskIds)
{
    SavedTasks saved;
    if (!taskIds.empty())
        removeMarked(markTasks(taskIds), &saved);
    return saved;
}

SavedTasks ProjectDocument::CopyTasks(std::span<const qint32> taskIds) const
{
    SavedTasks saved;
    if (taskIds.empty())
        return saved;
    const std::vector<char> marked = markTasks(taskIds);
    for (std::size_t i = 0; i < m_tasks.size(); ++i) {
        if (marked[i])
            saved.add(qint32(i), m_tasks[i].id, pugi::xml_node(m_tasks[i].node));
    }
    return saved;
}

SavedTasks ProjectDocument::CopyTasksAt(std::span<const qint32> places) const
{
    SavedTasks saved;
    for (const qint32 place : places) {
        if (place >= 0 && std::size_t(place) < m_tasks.size())
            saved.add(place, m_tasks[std::size_t(place)].id, pugi::xml_node(m_tasks[std::size_t(place)].node));
    }
    return saved;
}

std::vector<qint32> ProjectDocument::PlacesOfTasks(std::span<const qint32> taskIds) const
{
    std::vector<qint32> places;
    if (taskIds.empty())
        return places;
    // A few ids are looked up one by one, as a replay of many small changes
    // asks; many are marked in one pass over the tasks.
    const bool fewIds = m_idsAscending ? taskIds.size() * 32 < m_tasks.size() : taskIds.size() < 8;
    if (fewIds) {
        for (const qint32 id : taskIds) {
            if (const std::ptrdiff_t slot = slotOfId(id); slot >= 0)
                places.push_back(qint32(slot));
        }
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end()), places.end());
        return places;
    }
    const std::vector<char> marked = markTasks(taskIds);
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i])
            places.push_back(qint32(i));
    }
    return places;
}

void ProjectDocument::PutBackTasks(const SavedTasks &saved, bool newAtEnd)
{
    if (saved.isEmpty())
        return;
    pugi::xml_node parent = root();
    const std::size_t keptCount = m_tasks.size();
    // Each saved task follows the one saved before it when no task that
    // stayed stands between them, else the task that stayed before its place.
    std::vector<IndexedTask> placed;
    std::vector<std::size_t> keptBefore;
    placed.reserve(saved.Count());
    keptBefore.reserve(saved.Count());
    saved.visitTasks([&](qint32 slot, qint32 taskId, const char *text) {
        const std::size_t before = std::min(std::size_t(slot) - placed.size(), keptCount);
        pugi::xml_node task;
        if (newAtEnd && before == keptCount)
            task = parent.append_child(text);
        else if (!placed.empty() && keptBefore.back() == before)
            task = parent.insert_child_after(text, pugi::xml_node(placed.back().node));
        else if (before > 0)
            task = parent.insert_child_after(text, pugi::xml_node(m_tasks[before - 1].node));
        else
            task = parent.prepend_child(text);
        for (text = nextPackedText(text); *text;) {
            const char *name = text;
            const char *value = nextPackedText(name);
            task.append_attribute(name).set_value(value);
            text = nextPackedText(value);
        }
        placed.push_back({taskId, task.internal_object()});
        keptBefore.push_back(before);
        noteTask(task, 1);
        return text + 1;
    });
    // Merged in place from the back, so the index keeps its memory: the
    // tasks that stayed move up past the saved ones before them.
    m_tasks.resize(keptCount + placed.size());
    std::size_t keptLeft = keptCount;
    for (std::size_t i = placed.size(); i-- > 0;) {
        while (keptLeft > keptBefore[i]) {
            --keptLeft;
            m_tasks[keptLeft + i + 1] = m_tasks[keptLeft];
        }
        m_tasks[keptBefore[i] + i] = placed[i];
    }
    // The tasks that stayed keep their order, so only the pairs around the
    // placed ones can break ids that ascended.
    for (std::size_t i = 0; i < placed.size() && m_idsAscending; ++i)
        m_idsAscending = idsAscendAt(keptBefore[i] + i) && idsAscendAt(keptBefore[i] + i + 1);
}

void ProjectDocument::ArrangeTasks(const TaskArrangement &arrangement)
{
    const std::size_t count = arrangement.places.size();
    const auto outside = [this](qint32 place) { return place < 0 || std::size_t(place) >= m_tasks.size(); };
    if (count == 0 || arrangement.from.size() != count || std::any_of(arrangement.places.begin(), arrangement.places.end(), outside)
        || std::any_of(arrangement.from.begin(), arrangement.from.end(), outside))
        return;
    std::vector<IndexedTask> moving;
    moving.reserve(count);
    for (const qint32 place : arrangement.from)
        moving.push_back(m_tasks[std::size_t(place)]);
    for (std::size_t i = 0; i < count; ++i)
        m_tasks[std::size_t(arrangement.places[i])] = moving[i];
    moveElementsIntoPlace(arrangement);
    // Only the pairs of neighbours around moved tasks changed: ids that
    // ascended stop at most there, and ids that did not can only come to
    // ascend when these pairs all ascend now.
    bool movedPairsAscend = true;
    for (const qint32 place : arrangement.places)
        movedPairsAscend = movedPairsAscend && idsAscendAt(std::size_t(place)) && idsAscendAt(std::size_t(place) + 1);
    if (!movedPairsAscend)
        m_idsAscending = false;
    else if (!m_idsAscending)
        recheckIdsAscending();
}

void ProjectDocument::moveElementsIntoPlace(const TaskArrangement &arrangement)
{
    // Moving the tasks of one end of a shifted run is cheaper than moving
    // the run: Move to Top wants the walk from the top, its undo the walk
    // from the bottom. Counting costs no look at the tree.
    std::size_t fromTop = 0;
    std::size_t fromBottom = 0;
    visitTasksOutOfOrder(arrangement, false, [&](qint32) { ++fromTop; });
    visitTasksOutOfOrder(arrangement, true, [&](qint32) { ++fromBottom; });
    pugi::xml_node parent = root();
    const auto nodeAt = [this](qint32 place) { return pugi::xml_node(m_tasks[std::size_t(place)].node); };
    if (fromTop <= fromBottom) {
        visitTasksOutOfOrder(arrangement, false, [&](qint32 place) {
            if (place == 0)
                parent.prepend_move(nodeAt(place));
            else
                parent.insert_move_after(nodeAt(place), nodeAt(place - 1));
        });
    } else {
        visitTasksOutOfOrder(arrangement, true, [&](qint32 place) {
            if (std::size_t(place) + 1 == m_tasks.size())
                parent.append_move(nodeAt(place));
            else
                parent.insert_move_before(nodeAt(place), nodeAt(place + 1));
        });
    }
}

SavedRoot ProjectDocument::CopyRoot() const
{
    SavedRoot saved;
    for (pugi::xml_attribute attribute = root().first_attribute(); attribute; attribute = attribute.next_attribute()) {
        saved.m_packed.append(attribute.name(), std::strlen(attribute.name()) + 1);
        saved.m_packed.append(attribute.value(), std::strlen(attribute.value()) + 1);
    }
    return saved;
}

void ProjectDocument::PutBackRoot(const SavedRoot &saved)
{
    // The counter as it stands counts as given out too, so a replayed undo
    // of an add keeps it raised just as the undo itself did.
    if (const std::optional<qint32> current = NextTaskID())
        m_firstUnusedId = std::max(m_firstUnusedId, *current);
    pugi::xml_node node = root();
    node.remove_attributes();
    const char *end = saved.m_packed.data() + saved.m_packed.size();
    for (const char *text = saved.m_packed.data(); text < end;) {
        const char *value = nextPackedText(text);
        node.append_attribute(text).set_value(value);
        text = nextPackedText(value);
    }
    // An id once given out stays given out, in the file too.
    if (const std::optional<qint32> next = NextTaskID(); next && *next < m_firstUnusedId)
        node.attribute(ProjectFormat::NextTaskID).set_value(QByteArray::number(m_firstUnusedId).constData());
}

std::optional<qint32> ProjectDocument::NextTaskID() const
{
    return ParseTaskId(root().attribute(ProjectFormat::NextTaskID).value());
}

std::optional<qint32> ProjectDocument::nextFreeId() const
{
    const std::optional<qint32> next = NextTaskID();
    if (!next)
        return std::nullopt;
    return std::max(*next, m_firstUnusedId);
}

Result ProjectDocument::CheckRoomForNewTask() const
{
    return CheckRoomForNewTasks(1);
}

Result ProjectDocument::CheckRoomForNewTasks(qint64 count) const
{
    const std::optional<qint32> next = nextFreeId();
    if (!next)
        return Result::failure(QStringLiteral("This project has no valid NextTaskID, so no task can be added."));
    // NextTaskID must still hold the number after the last new id.
    constexpr qint32 Largest = std::numeric_limits<qint32>::max();
    if (qint64(*next) + count <= Largest)
        return Result::success();
    if (*next < Largest)
        return Result::failure(QStringLiteral("This project has task numbers left for only %1 more tasks, "
                                              "so these %2 tasks cannot be added.")
                                   .arg(Largest - *next)
                                   .arg(count));
    return Result::failure(
        QStringLiteral("This project has given out every task number up to %1, so no further task can be added.").arg(Largest));
}

QString ProjectDocument::TaskIndexProblem() const
{
    std::size_t slot = 0;
    for (pugi::xml_node child = root().first_child(); child; child = child.next_sibling(), ++slot) {
        if (slot >= m_tasks.size())
            return QStringLiteral("the element at %1 is missing from the index").arg(slot);
        if (m_tasks[slot].node != child.internal_object())
            return QStringLiteral("the index holds another element at %1").arg(slot);
        const qint32 id = ParseTaskId(child.attribute(ProjectFormat::TaskID).value()).value_or(0);
        if (m_tasks[slot].id != id)
            return QStringLiteral("the index gives the task at %1 the id %2, the tree %3").arg(slot).arg(m_tasks[slot].id).arg(id);
        // Only a new last task may still wait for its id.
        const bool waiting = id == 0 && slot + 1 == m_tasks.size();
        if (m_idsAscending && slot > 0 && !waiting && m_tasks[slot - 1].id >= id)
            return QStringLiteral("the ids are marked ascending, but %1 follows %2").arg(id).arg(m_tasks[slot - 1].id);
    }
    if (slot != m_tasks.size())
        return QStringLiteral("the index holds %1 tasks, the tree %2").arg(m_tasks.size()).arg(slot);
    if (m_taskBytes && *m_taskBytes != countTaskBytes())
        return QStringLiteral("the tasks are counted as %1 bytes, the tree holds %2").arg(*m_taskBytes).arg(countTaskBytes());
    return QString();
}

void ProjectDocument::noteTaskId(pugi::xml_node node, const char *value)
{
    if (node.parent() != root())
        return;
    const qint32 id = ParseTaskId(value).value_or(0);
    const std::ptrdiff_t slot = slotOf(node, id);
    if (slot < 0)
        return;
    m_tasks[std::size_t(slot)].id = id;
    recheckOrderAround(std::size_t(slot));
}

void ProjectDocument::noteDetached(pugi::xml_node node)
{
    if (node.parent() != root())
        return;
    const std::ptrdiff_t slot = slotOf(node, ParseTaskId(node.attribute(ProjectFormat::TaskID).value()).value_or(0));
    if (slot >= 0)
        m_tasks.erase(m_tasks.begin() + slot);
    noteTask(node, -1);
}

qint64 ProjectDocument::TaskBytes() const
{
    if (!m_taskBytes)
        m_taskBytes = countTaskBytes();
    return *m_taskBytes;
}

qint64 ProjectDocument::countTaskBytes() const
{
    qint64 bytes = 0;
    VisitTaskTexts([&](qint32, const char *description, const char *details) {
        bytes += SavedSize::taskBytes(description, details);
    });
    return bytes;
}

void ProjectDocument::noteValue(pugi::xml_node node, const char *name, const char *value, int sign)
{
    if (!m_taskBytes || node.parent() != root())
        return;
    if (std::strcmp(name, ProjectFormat::Description) == 0 || std::strcmp(name, ProjectFormat::Details) == 0)
        *m_taskBytes += sign * SavedSize::escapedBytes(value);
}

void ProjectDocument::noteTask(pugi::xml_node task, int sign)
{
    if (!m_taskBytes || task.parent() != root())
        return;
    *m_taskBytes += sign * SavedSize::taskBytes(task.attribute(ProjectFormat::Description).value(),
                                                task.attribute(ProjectFormat::Details).value());
}

std::ptrdiff_t ProjectDocument::slotOf(pugi::xml_node node, qint32 likelyId) const
{
    // A new task is the last one; an edited one keeps its id.
    if (!m_tasks.empty() && m_tasks.back().node == node.internal_object())
        return std::ptrdiff_t(m_tasks.size() - 1);
    if (const std::ptrdiff_t slot = slotOfId(likelyId); slot >= 0 && m_tasks[std::size_t(slot)].node == node.internal_object())
        return slot;
    const auto found = std::find_if(m_tasks.begin(), m_tasks.end(),
                                    [&](const IndexedTask &task) { return task.node == node.internal_object(); });
    return found == m_tasks.end() ? -1 : found - m_tasks.begin();
}

std::ptrdiff_t ProjectDocument::slotOfId(qint32 taskId) const
{
    if (taskId < 1)
        return -1;
    if (m_idsAscending) {
        // A new last element may still wait for its id.
        auto end = m_tasks.end();
        if (!m_tasks.empty() && m_tasks.back().id == 0)
            --end;
        const auto found = std::lower_bound(m_tasks.begin(), end, taskId,
                                            [](const IndexedTask &task, qint32 id) { return task.id < id; });
        return (found != end && found->id == taskId) ? found - m_tasks.begin() : -1;
    }
    const auto found = std::find_if(m_tasks.begin(), m_tasks.end(), [&](const IndexedTask &task) { return task.id == taskId; });
    return found == m_tasks.end() ? -1 : found - m_tasks.begin();
}

void ProjectDocument::recheckIdsAscending()
{
    m_idsAscending = true;
    for (std::size_t i = 1; i < m_tasks.size() && m_idsAscending; ++i)
        m_idsAscending = idsAscendAt(i);
}

bool ProjectDocument::idsAscendAt(std::size_t slot) const
{
    // Only the last task may wait for its id.
    if (slot == 0 || slot >= m_tasks.size())
        return true;
    return m_tasks[slot - 1].id < m_tasks[slot].id || (m_tasks[slot].id == 0 && slot + 1 == m_tasks.size());
}

void ProjectDocument::recheckOrderAround(std::size_t slot)
{
    const qint32 id = m_tasks[slot].id;
    if (slot > 0 && m_tasks[slot - 1].id >= id)
        m_idsAscending = false;
    if (slot + 1 < m_tasks.size() && m_tasks[slot + 1].id != 0 && id >= m_tasks[slot + 1].id)
        m_idsAscending = false;
}
