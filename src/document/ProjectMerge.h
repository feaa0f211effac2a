#pragma once

#include "document/ProjectDocument.h"
#include "document/TaskContent.h"
#include "document/TaskListChange.h"
#include "shell/Result.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <optional>
#include <span>
#include <vector>

// What a merge needs of the version both sides started from: per task its
// id, its place and a fingerprint of each field, and the root's attributes.
// It costs a few dozen bytes a task, whatever the texts, so a window keeps
// one for its file at all times. The fingerprints hold for the program's
// run: they are not meant to be written anywhere.
class MergeBase final
{
public:
    MergeBase() = default;
    // The project as it stands: taken when a file is loaded or saved.
    static MergeBase of(const ProjectDocument &document);
    // Whether no project was ever taken; a merge without a base is two-way.
    bool isEmpty() const;
    // The memory the base holds, itself included.
    qint64 heldBytes() const;

    // A task's id and the fingerprints of its fields (see MergeFields.h).
    struct Task
    {
        qint32 id;
        std::array<quint64, 4> fields;
    };

private:
    friend class ProjectMerge;
    std::vector<Task> m_tasks; // in the file's order
    std::array<quint64, 2> m_root{}; // the root's fingerprints (see MergeFields.h)
    std::optional<qint32> m_nextTaskId;
    bool m_taken = false;
};

// One difference a merge does not settle by itself.
struct MergeConflict
{
    enum class Kind : quint8 {
        BothChanged, // a field of the task changed differently on both sides
        RemovedByUs, // this side removed the task, the other changed it
        RemovedByThem, // the other side removed the task, this side changed it
        ProjectName, // the project's name changed differently on both sides
    };
    // The fields a conflict is about: for BothChanged those changed
    // differently on both sides, for a removal those the other side changed.
    enum Field : quint8 { Description = 1, Details = 2, Done = 4 };

    Kind kind = Kind::BothChanged;
    qint32 taskId = -1; // -1 for the project's name
    quint8 fields = 0;
    // The attribute names of `fields`, in the file's order.
    QStringList fieldNames() const;
    // Each side's version; nothing where that side removed the task. For
    // the project's name, the description holds the name.
    std::optional<TaskContent> mine;
    std::optional<TaskContent> theirs;
};

// How the user settles one conflict; keeping both is the default, and puts
// their version as a new task right after mine. Where one side removed the
// task, keeping both keeps the version that was changed; a project has one
// name, so for the name keeping both keeps mine.
enum class ConflictChoice : quint8 { KeepBoth, KeepMine, KeepTheirs };

struct MergePlan;

// A merge of two versions of one project by TaskID, worked out before the
// conflicts are settled. The documents it was made from must outlive it.
//
// - a task added on either side is kept; two sides that gave out the same
//   new id keep both tasks, ours under new ids above both NextTaskIDs
//   (unless the two are alike in every attribute: then they are one task);
// - a field (Description, Details, Done) changed on one side only takes
//   that change; a task removed on one side and unchanged on the other goes;
// - the order is theirs, with our own moves applied where they still fit;
// - NextTaskID is the largest of the three; the name is merged as a field;
// - attributes the program does not know are kept from whichever side has
//   them; where both hold one with different values, the side that changed
//   them wins, theirs when both did. A task's element name goes the same way.
class ProjectMerge final
{
public:
    // `base` is the file as the window last loaded or saved it, `ours` the
    // window's document, `theirs` the file as it is now. Without a base
    // (an empty one) the merge is two-way.
    static ProjectMerge threeWay(const MergeBase &base, const ProjectDocument &ours, const ProjectDocument &theirs);
    // A conflict copy left by a sync tool, merged into its project: with no
    // common version, a task both hold with different fields is a conflict,
    // and a task only one holds is kept. The order is the project's (ours),
    // with the copy's own tasks after the task before them in the copy.
    static ProjectMerge twoWay(const ProjectDocument &ours, const ProjectDocument &theirs);

    const std::vector<MergeConflict> &conflicts() const { return m_conflicts; }
    // How many tasks the other side added, removed or changed in a way this
    // side does not hold already, as the window's note counts them
    // ("3 tasks changed on disk").
    int tasksChangedByThem() const { return m_changedByThem; }
    // Whether the merged project is simply theirs (nothing of ours to keep).
    bool isTheirs() const { return m_isTheirs; }

    // The merged project, each conflict settled by the choice at its index
    // (conflicts without a choice keep both), written into `merged`. Fails,
    // leaving `merged` as it was, when the task ids would run out (or the
    // merge is spent, see below).
    Result build(std::span<const ConflictChoice> choices, ProjectDocument &merged) const;
    // The same written over `theirs`, the very document the merge was made
    // with, which becomes the merged project: its tasks stay where they are
    // instead of being copied, which on a large project costs more than
    // the merge itself, so this is the way when theirs was read for the
    // merge alone. Fails as build does, leaving theirs as it was; once it
    // succeeded, the merge is spent and builds nothing more.
    Result buildOverTheirs(std::span<const ConflictChoice> choices, ProjectDocument &theirs);

private:
    ProjectMerge(const ProjectDocument &ours, const ProjectDocument &theirs) : m_ours(&ours), m_theirs(&theirs) {}
    static ProjectMerge made(const MergeBase *base, const ProjectDocument &ours, const ProjectDocument &theirs);

    const ProjectDocument *m_ours;
    const ProjectDocument *m_theirs;
    std::vector<MergeConflict> m_conflicts;
    int m_changedByThem = 0;
    bool m_isTheirs = false;
    // The merge's decisions, made once by threeWay/twoWay and read by build.
    std::shared_ptr<const MergePlan> m_plan;
};

// The change that takes the open document `from` to `to` as one undo step
// called `name`: the tasks of `from` that `to` does not hold as they are
// written go, the tasks of `to` that `from` lacks come in at their places,
// the tasks both hold alike move into `to`'s order, and the root takes
// `to`'s attributes; undone, the reverse. Empty when the two are alike.
TaskListChange PlanReplaceTasks(const ProjectDocument &from, const ProjectDocument &to, const QString &name);
