// Writing a merge's result: the tasks the plan keeps, in the merged order,
// each copied from the side it comes from or put together from both.
#include "document/MergePlan.h"
#include "document/ProjectFormat.h"
#include "document/ProjectMerge.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

using Source = MergePlan::Source;
namespace F = ProjectFormat;

namespace {

// The order of the result. It follows one side's order (theirs in a
// three-way merge), and each `placed` task (our moves and our new tasks)
// goes right after the task before it in the placing side's order that is
// not placed itself, and after the placed tasks already there: so a task we
// moved keeps its place after the task that precedes it in our order, when
// that task is still there, and where it is gone, after the one before it.
// A placed task with nothing before it comes first. Our moves thus win over
// theirs for the tasks we moved, and theirs decide the rest.
std::vector<qint32> mergedOrder(const MergePlan &plan, const std::vector<char> &kept)
{
    std::vector<qint32> followed;
    std::vector<qint32> slotOf(plan.tasks.size(), -1);
    followed.reserve(plan.followedOrder.size());
    for (const qint32 index : plan.followedOrder) {
        if (kept[std::size_t(index)] && !plan.tasks[std::size_t(index)].placed) {
            slotOf[std::size_t(index)] = qint32(followed.size());
            followed.push_back(index);
        }
    }
    struct Insert
    {
        qint32 after; // a slot of `followed`, -1 before all
        qint32 task;
    };
    std::vector<Insert> inserts;
    qint32 anchor = -1;
    for (const qint32 index : plan.placingOrder) {
        if (!kept[std::size_t(index)])
            continue;
        if (plan.tasks[std::size_t(index)].placed)
            inserts.push_back({anchor, index});
        else
            anchor = slotOf[std::size_t(index)];
    }
    std::stable_sort(inserts.begin(), inserts.end(), [](const Insert &a, const Insert &b) { return a.after < b.after; });

    std::vector<qint32> order;
    order.reserve(followed.size() + inserts.size());
    auto insert = inserts.begin();
    for (qint32 slot = -1; slot < qint32(followed.size()); ++slot) {
        if (slot >= 0)
            order.push_back(followed[std::size_t(slot)]);
        for (; insert != inserts.end() && insert->after == slot; ++insert)
            order.push_back(insert->task);
    }
    return order;
}

void setNumber(pugi::xml_attribute attribute, qint64 number)
{
    char text[24];
    const auto written = std::to_chars(text, text + sizeof text - 1, number);
    *written.ptr = '\0';
    attribute.set_value(text);
}

// Appends the attributes of `from` that `known` does not claim and `to`
// does not hold already, in their order. The names `to` holds are looked
// up in a set, so an element of a million attributes costs no more than a
// load of it.
void appendOthers(pugi::xml_node to, pugi::xml_node from, bool (*known)(const char *name))
{
    std::unordered_set<std::string_view> held;
    bool gathered = false;
    for (pugi::xml_attribute attribute = from.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (known(attribute.name()))
            continue;
        if (!gathered) {
            for (pugi::xml_attribute have = to.first_attribute(); have; have = have.next_attribute())
                held.insert(have.name());
            gathered = true;
        }
        if (held.insert(attribute.name()).second)
            to.append_copy(attribute);
    }
}

// Writes the result into a new tree, settling each conflict by its choice.
class TreeWriter final
{
public:
    TreeWriter(const MergePlan &plan, const ProjectDocument &ours, const ProjectDocument &theirs,
               std::span<const ConflictChoice> choices)
        : m_plan(plan), m_ours(ours.IndexedTasks()), m_theirs(theirs.IndexedTasks()), m_oursRoot(ours.RootElement()),
          m_theirsRoot(theirs.RootElement()), m_choices(choices)
    {
    }

    Result write(ProjectDocument &merged);

private:
    ConflictChoice choiceFor(qint32 conflict) const
    {
        return conflict >= 0 && std::size_t(conflict) < m_choices.size() ? m_choices[std::size_t(conflict)] : ConflictChoice::KeepBoth;
    }
    bool isKept(const MergePlan::Task &task) const;
    // Keeping both adds theirs as a new task only where both sides hold it.
    bool addsCopy(const MergePlan::Task &task) const
    {
        return task.conflict >= 0 && task.ours >= 0 && task.theirs >= 0 && choiceFor(task.conflict) == ConflictChoice::KeepBoth;
    }
    Source settled(Source source, qint32 conflict) const
    {
        if (source != Source::Conflict)
            return source;
        return choiceFor(conflict) == ConflictChoice::KeepTheirs ? Source::Theirs : Source::Ours;
    }
    pugi::xml_node oursAt(qint32 place) const { return pugi::xml_node(m_ours[std::size_t(place)].node); }
    pugi::xml_node theirsAt(qint32 place) const { return pugi::xml_node(m_theirs[std::size_t(place)].node); }
    void writeRoot(pugi::xml_node root, qint64 nextTaskId);
    void writeTask(pugi::xml_node root, const MergePlan::Task &task);
    void copyTask(pugi::xml_node root, pugi::xml_node task, qint32 id);

    const MergePlan &m_plan;
    std::span<const IndexedTask> m_ours;
    std::span<const IndexedTask> m_theirs;
    pugi::xml_node m_oursRoot;
    pugi::xml_node m_theirsRoot;
    std::span<const ConflictChoice> m_choices;
};

bool TreeWriter::isKept(const MergePlan::Task &task) const
{
    if (task.conflict < 0 || (task.ours >= 0 && task.theirs >= 0))
        return true;
    // Removed on one side and changed on the other: keeping both keeps the
    // changed version, and so does keeping the side that changed it.
    const ConflictChoice choice = choiceFor(task.conflict);
    return task.ours >= 0 ? choice != ConflictChoice::KeepTheirs : choice != ConflictChoice::KeepMine;
}

Result TreeWriter::write(ProjectDocument &merged)
{
    std::vector<char> kept(m_plan.tasks.size());
    qint64 copies = 0;
    for (std::size_t i = 0; i < m_plan.tasks.size(); ++i) {
        kept[i] = isKept(m_plan.tasks[i]);
        copies += addsCopy(m_plan.tasks[i]) ? 1 : 0;
    }
    // NextTaskID stays above every id, so it must fit as well.
    if (m_plan.nextTaskId + copies > std::numeric_limits<qint32>::max())
        return Result::failure(QStringLiteral("The merged project would need task numbers beyond %1, the largest a project can hold.")
                                   .arg(std::numeric_limits<qint32>::max()));
    pugi::xml_document tree;
    const bool ourRoot = m_plan.rootOther == Source::Ours;
    pugi::xml_node root = tree.append_child((ourRoot ? m_oursRoot : m_theirsRoot).name());
    writeRoot(root, m_plan.nextTaskId + copies);
    qint64 nextCopyId = m_plan.nextTaskId;
    for (const qint32 index : mergedOrder(m_plan, kept)) {
        const MergePlan::Task &task = m_plan.tasks[std::size_t(index)];
        writeTask(root, task);
        if (addsCopy(task))
            copyTask(root, theirsAt(task.theirs), qint32(nextCopyId++));
    }
    return merged.AdoptTree(std::move(tree));
}

void TreeWriter::writeRoot(pugi::xml_node root, qint64 nextTaskId)
{
    const bool ourRoot = m_plan.rootOther == Source::Ours;
    const pugi::xml_node first = ourRoot ? m_oursRoot : m_theirsRoot;
    const pugi::xml_node second = ourRoot ? m_theirsRoot : m_oursRoot;
    const bool ourName = settled(m_plan.projectName, m_plan.nameConflict) == Source::Ours;
    const pugi::xml_attribute name = (ourName ? m_oursRoot : m_theirsRoot).attribute(F::ProjectName);
    for (pugi::xml_attribute attribute = first.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (std::strcmp(attribute.name(), F::ProjectName) == 0) {
            if (name)
                root.append_copy(name);
        } else if (std::strcmp(attribute.name(), F::NextTaskID) == 0) {
            setNumber(root.append_attribute(F::NextTaskID), nextTaskId);
        } else {
            root.append_copy(attribute);
        }
    }
    // The name comes first where the program writes it.
    if (name && !root.attribute(F::ProjectName))
        root.prepend_copy(name);
    appendOthers(root, second, MergeFields::IsRootAttribute);
    if (!root.attribute(F::NextTaskID))
        setNumber(root.append_attribute(F::NextTaskID), nextTaskId);
}

void TreeWriter::copyTask(pugi::xml_node root, pugi::xml_node task, qint32 id)
{
    pugi::xml_node copy = root.append_copy(task);
    pugi::xml_attribute taskId = copy.attribute(F::TaskID);
    if (!taskId)
        taskId = copy.append_attribute(F::TaskID);
    setNumber(taskId, id);
}

void TreeWriter::writeTask(pugi::xml_node root, const MergePlan::Task &task)
{
    if (task.ours < 0 || task.theirs < 0 || task.identical) {
        const pugi::xml_node from = task.theirs >= 0 ? theirsAt(task.theirs) : oursAt(task.ours);
        const std::span<const IndexedTask> side = task.theirs >= 0 ? m_theirs : m_ours;
        if (side[std::size_t(task.theirs >= 0 ? task.theirs : task.ours)].id == task.id)
            root.append_copy(from);
        else
            copyTask(root, from, task.id);
        return;
    }
    const pugi::xml_node mine = oursAt(task.ours);
    const pugi::xml_node yours = theirsAt(task.theirs);
    std::array<Source, MergeFields::WrittenFieldCount> sources{};
    for (std::size_t field = 0; field < MergeFields::WrittenFieldCount; ++field)
        sources[field] = settled(task.fields[field], task.conflict);
    const auto allFrom = [&](Source side) { return std::all_of(sources.begin(), sources.end(), [side](Source s) { return s == side; }); };
    // A task wholly of one side is that side's element as it stands.
    if ((allFrom(Source::Theirs) || allFrom(Source::Ours)) && MergeFields::SameOther(mine, yours, MergeFields::IsTaskAttribute)) {
        root.append_copy(allFrom(Source::Theirs) ? yours : mine);
        return;
    }
    // Put together as the program writes a task, then what it does not know.
    const bool ourOthers = task.fields[MergeFields::Other] == Source::Ours;
    pugi::xml_node merged = root.append_child((ourOthers ? mine : yours).name());
    const MergeFields::TaskValues ourValues = MergeFields::ReadTask(mine);
    const MergeFields::TaskValues theirValues = MergeFields::ReadTask(yours);
    const char *names[MergeFields::WrittenFieldCount] = {F::Description, F::Details, F::Done};
    for (std::size_t field = 0; field < MergeFields::WrittenFieldCount; ++field) {
        const std::string_view value = (sources[field] == Source::Ours ? ourValues : theirValues).written[field];
        merged.append_attribute(names[field]).set_value(value.data(), value.size());
    }
    setNumber(merged.append_attribute(F::TaskID), task.id);
    appendOthers(merged, ourOthers ? mine : yours, MergeFields::IsTaskAttribute);
    appendOthers(merged, ourOthers ? yours : mine, MergeFields::IsTaskAttribute);
}

} // namespace

Result ProjectMerge::build(std::span<const ConflictChoice> choices, ProjectDocument &merged) const
{
    return TreeWriter(*m_plan, *m_ours, *m_theirs, choices).write(merged);
}
