#pragma once

#include "document/AtomicSave.h"
#include "document/DocumentValidation.h"
#include "document/FileStamp.h"
#include "document/SavedTasks.h"
#include "document/TaskArrangement.h"
#include "document/TaskContent.h"
#include "document/TaskElement.h"
#include "document/TaskListChange.h"
#include "document/WholeNumbers.h"
#include "document/XmlBuffer.h"
#include "shell/Result.h"

#include "document/ProjectFormat.h"

#include <QByteArrayView>
#include <QString>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

// The XML tree of one project file: a root with ProjectName and NextTaskID,
// and one Task element per task with Description, Details, Done and TaskID.
// It is the master copy of an open project; the task list only mirrors it.
//
// Besides the tree it keeps its tasks in an array by position with their ids,
// so ChildAt is direct and a lookup by id is a binary search while the ids are
// in ascending order (as the program writes them).
class ProjectDocument final
{
public:
    ProjectDocument();
    ProjectDocument(const ProjectDocument &) = delete;
    ProjectDocument &operator=(const ProjectDocument &) = delete;

    // Replaces the tree with the file's content. Refuses (leaving an empty
    // document) a file that cannot be read, is not well-formed XML in UTF-8
    // (or UTF-16 with a byte-order mark, or declared ISO-8859-1 or
    // windows-1252) or breaks the format's rules; the message names the file
    // and the fault.
    // Each task is handed to `onTask` as it is read, in the same pass; when
    // the load fails the caller drops what it was given. `readStamp`, when
    // given, gets the stamp of the file as it was read (see ReadProjectFile).
    Result LoadFromFile(const QString &path, const TaskRowSink &onTask = {}, FileStamp *readStamp = nullptr);
    // The same for a file's content already in memory; the message gives the
    // fault without naming a file.
    Result LoadFromBytes(QByteArrayView bytes, const TaskRowSink &onTask = {});
    // Writes the whole tree atomically: the old file stays intact on failure.
    // CreateNew never replaces anything that has the name already.
    Result SaveToFile(const QString &path, WriteMode mode = WriteMode::Replace, const BeforeCommit &beforeCommit = {}) const;
    // The serialised file content, as SaveToFile writes it.
    QByteArray ToBytes() const;
    // Becomes a copy of another document, tree and index alike.
    void CopyFrom(const ProjectDocument &other);
    // After the tree was changed directly, as a merge written over a
    // document changes it: takes the index of tasks its writer made, which
    // must hold the root's children in order, each with its id (see
    // TaskIndexProblem). Checks that the ids are unique, from 1 up and below
    // NextTaskID; refused, the document is left empty.
    Result TakeChangedTasks(std::vector<IndexedTask> tasks);

    void SetRootLabel(const QString &label);
    TaskElement Root();

    int ChildCount() const { return int(m_tasks.size()); }
    TaskElement ChildAt(int index);
    // Appends an element as the root's last child.
    TaskElement NewChild(const char *tag, const QString &content);

    // The tasks in order with their ids and elements, and the root element,
    // for code that reads the whole tree at once, as a merge does.
    std::span<const IndexedTask> IndexedTasks() const { return m_tasks; }
    pugi::xml_node RootElement() const { return root(); }

    // The task whose TaskID equals the id, or a null handle.
    TaskElement FindTask(qint32 taskId);
    // Removes every task whose id is listed, in one pass over the tasks.
    // Ids that no task has are ignored.
    void RemoveTasks(std::span<const qint32> taskIds);
    // The same for tasks already found at these places, without a second search.
    void RemoveTasksAt(std::span<const qint32> places);

    // Calls visit(const TaskRow &) for every task in order, reading each
    // task's attributes in one pass.
    template <typename Visit>
    void VisitTaskRows(Visit &&visit) const;
    // Calls visit(qint32 taskId, const char *description, const char *details)
    // for every task in order, the texts UTF-8 and empty when missing.
    template <typename Visit>
    void VisitTaskTexts(Visit &&visit) const;

    // The root's NextTaskID as a number, when it holds one.
    std::optional<qint32> NextTaskID() const;
    // Refuses a new task when the id counter cannot grow any further, or
    // that many new tasks when it cannot grow by as many.
    Result CheckRoomForNewTask() const;
    Result CheckRoomForNewTasks(qint64 count) const;

    // The task rules: every change the windows make to the tasks is planned
    // through these, so ids, attribute order and the texts a file may hold
    // are decided in one place. A plan changes nothing; ApplyChange makes it.
    //
    // New tasks at that place (0 to ChildCount()), in order, under the next
    // free ids, with NextTaskID advanced past them: all of them or, when the
    // ids would run out, none. At the end they follow whatever else the root holds.
    PlannedChange PlanInsertTasks(int place, std::span<const TaskContent> contents) const;
    // The task's four attributes written anew; its other attributes go.
    PlannedChange PlanRewriteTask(qint32 taskId, const TaskContent &content) const;
    // Each listed task's Done mark set and written as its last attribute.
    TaskListChange PlanSetDone(std::span<const qint32> taskIds, int done) const;
    // The listed tasks removed, and put back where they stood when taken back.
    TaskListChange PlanRemoveTasks(std::span<const qint32> taskIds) const;

    // The same rules, planned and made at once.
    struct TaskAdded
    {
        Result result;
        qint32 taskId = -1;
    };
    TaskAdded AppendTask(const TaskContent &content);
    struct TasksInserted
    {
        Result result;
        std::vector<qint32> taskIds;
    };
    TasksInserted InsertTasks(int place, std::span<const TaskContent> contents);
    Result RewriteTask(qint32 taskId, const TaskContent &content);
    Result SetTaskDone(qint32 taskId, int done);
    // The task's texts and whether it is done, or nothing without such a task.
    std::optional<TaskContent> ReadTask(qint32 taskId);

    // What undo and redo need: tasks taken out and put back exactly where
    // and as they were, and the root's attributes as they were, except that
    // NextTaskID never goes below an id this document has given out: ids are
    // never given out twice, not even after the file is saved and reopened.
    SavedTasks TakeTasks(std::span<const qint32> taskIds);
    SavedTasks CopyTasks(std::span<const qint32> taskIds) const;
    // The tasks at these places (ascending, all within the tasks).
    SavedTasks CopyTasksAt(std::span<const qint32> places) const;
    // `newAtEnd`: tasks placed after every task also follow whatever else
    // the root holds, as new tasks do; put back, they follow the task before.
    void PutBackTasks(const SavedTasks &saved, bool newAtEnd = false);
    // The places of the tasks with these ids, ascending; ids no task has are left out.
    std::vector<qint32> PlacesOfTasks(std::span<const qint32> taskIds) const;
    SavedRoot CopyRoot() const;
    // The tasks' ids in their order.
    std::vector<qint32> TaskIds() const;
    // Whether the task at `place` is written exactly as the one at
    // `otherPlace` of `other`: the same element, the same attributes in the
    // same order, so that one in the other's place changes no byte.
    bool SameTaskAt(int place, const ProjectDocument &other, int otherPlace) const;

    // Reorders tasks as the arrangement says; ids and texts stay as they
    // are, and the file's order becomes the new order. Places outside the
    // tasks are ignored as a whole.
    void ArrangeTasks(const TaskArrangement &arrangement);
    void PutBackRoot(const SavedRoot &saved);

    // About how many bytes the tasks take in the saved file (see SavedSize):
    // counted through the tree at the first ask, then kept by each change.
    qint64 TaskBytes() const;

    // What no longer matches between the index of tasks and the tree (the
    // positions, the ids, the flag that they ascend), or an empty text.
    // The document tests call it after every change.
    QString TaskIndexProblem() const;

private:
    friend class TaskElement;
    void reset();
    // The steps of a load: the text's characters, the XML, the format's rules.
    Result loadText(XmlBuffer text, const TaskRowSink &onTask, const OriginalText &original);
    Result checkText(XmlBuffer &text) const;
    Result parse(XmlBuffer text, const OriginalText &original);
    Result validate(const OriginalText &original, const TaskRowSink &onTask);
    void noteTaskId(pugi::xml_node node, const char *value);
    void noteDetached(pugi::xml_node node);
    // Keeps the count of TaskBytes, when it is made, as a task's described
    // value comes (+1) or goes (-1), or a whole task does.
    void noteValue(pugi::xml_node node, const char *name, const char *value, int sign);
    void noteTask(pugi::xml_node task, int sign);
    qint64 countTaskBytes() const;
    std::ptrdiff_t slotOf(pugi::xml_node node, qint32 likelyId) const;
    std::ptrdiff_t slotOfId(qint32 taskId) const;
    std::vector<char> markTasks(std::span<const qint32> taskIds) const;
    void removeMarked(const std::vector<char> &doomed, SavedTasks *saved);
    std::optional<qint32> nextFreeId() const;
    void moveElementsIntoPlace(const TaskArrangement &arrangement);
    void recheckOrderAround(std::size_t slot);
    void recheckIdsAscending();
    // Whether the id at the slot follows the one before it in order.
    bool idsAscendAt(std::size_t slot) const;
    pugi::xml_node root() const;

    pugi::xml_document m_xml;
    std::vector<IndexedTask> m_tasks;
    bool m_idsAscending = true;
    // Above every id this document has given out.
    qint32 m_firstUnusedId = 1;
    mutable std::optional<qint64> m_taskBytes;
};

template <typename Visit>
void ProjectDocument::VisitTaskRows(Visit &&visit) const
{
    for (const IndexedTask &task : m_tasks) {
        TaskRow row{"", task.id, false};
        for (pugi::xml_attribute attribute = pugi::xml_node(task.node).first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            const char *name = attribute.name();
            if (name[0] != 'D')
                continue;
            if (std::strcmp(name, ProjectFormat::Description) == 0)
                row.description = attribute.value();
            else if (std::strcmp(name, ProjectFormat::Done) == 0)
                row.done = ParseDoneMark(attribute.value()) == 1;
        }
        visit(row);
    }
}

template <typename Visit>
void ProjectDocument::VisitTaskTexts(Visit &&visit) const
{
    for (const IndexedTask &task : m_tasks) {
        const pugi::xml_node node(task.node);
        visit(task.id, node.attribute(ProjectFormat::Description).value(), node.attribute(ProjectFormat::Details).value());
    }
}
