// Writing a merge's result over a document that holds their version: the
// tasks that stay as they are stay where they are, the others are removed,
// written anew, copied from ours or added, and then all are put in order.
#include "document/MergePlan.h"
#include "document/ProjectFormat.h"
#include "document/ProjectMerge.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <string>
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
// A placed task with nothing before it comes first, one with nothing after
// it last. Our moves thus win over theirs for the tasks we moved, and theirs
// decide the rest.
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
    std::size_t sinceAnchor = 0; // the first insert after the latest anchor
    for (const qint32 index : plan.placingOrder) {
        if (!kept[std::size_t(index)])
            continue;
        if (plan.tasks[std::size_t(index)].placed) {
            inserts.push_back({anchor, index});
        } else {
            anchor = slotOf[std::size_t(index)];
            sinceAnchor = inserts.size();
        }
    }
    // What follows every task of ours stays at the end, as new tasks come there.
    for (std::size_t i = sinceAnchor; i < inserts.size(); ++i)
        inserts[i].after = qint32(followed.size()) - 1;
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

void setTaskId(pugi::xml_node task, qint32 id)
{
    pugi::xml_attribute taskId = task.attribute(F::TaskID);
    setNumber(taskId ? taskId : task.append_attribute(F::TaskID), id);
}

// An element's name and attributes, held apart from the tree while the
// element is written anew.
struct Held
{
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;

    explicit Held(pugi::xml_node element) : name(element.name())
    {
        for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
            attributes.emplace_back(attribute.name(), attribute.value());
    }
};

// Appends the attributes of `from` that `known` does not claim and `to`
// does not hold already, in their order. The names `to` holds are looked
// up in a set, so an element of a million attributes costs no more than a
// load of it.
void appendOthers(pugi::xml_node to, const Held &from, bool (*known)(const char *name))
{
    std::unordered_set<std::string_view> held;
    bool gathered = false;
    for (const auto &[name, value] : from.attributes) {
        if (known(name.c_str()))
            continue;
        if (!gathered) {
            for (pugi::xml_attribute have = to.first_attribute(); have; have = have.next_attribute())
                held.insert(have.name());
            gathered = true;
        }
        if (held.insert(name).second)
            to.append_attribute(name.c_str()).set_value(value.c_str(), value.size());
    }
}

// The user's choices applied to the plan: which tasks stay, which add a
// copy, and where each field comes from.
class Settlement final
{
public:
    Settlement(const MergePlan &plan, std::span<const ConflictChoice> choices) : m_plan(plan), m_choices(choices) { }

    ConflictChoice choiceFor(qint32 conflict) const
    {
        return conflict >= 0 && std::size_t(conflict) < m_choices.size() ? m_choices[std::size_t(conflict)]
                                                                         : ConflictChoice::KeepBoth;
    }
    bool isKept(const MergePlan::Task &task) const
    {
        if (task.conflict < 0 || (task.ours >= 0 && task.theirs >= 0))
            return true;
        // Removed on one side and changed on the other: keeping both keeps the
        // changed version, and so does keeping the side that changed it.
        const ConflictChoice choice = choiceFor(task.conflict);
        return task.ours >= 0 ? choice != ConflictChoice::KeepTheirs : choice != ConflictChoice::KeepMine;
    }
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
    // Whether the ids of the result fit, NextTaskID above them included.
    Result idsFit() const
    {
        const qint64 copies = std::count_if(
            m_plan.tasks.begin(), m_plan.tasks.end(), [this](const MergePlan::Task &task) { return addsCopy(task); });
        if (m_plan.nextTaskId + copies <= std::numeric_limits<qint32>::max())
            return Result::success();
        return Result::failure(
            QStringLiteral("The merged project would need task numbers beyond %1, the largest a project can hold.")
                .arg(std::numeric_limits<qint32>::max()));
    }

private:
    const MergePlan &m_plan;
    std::span<const ConflictChoice> m_choices;
};

// Writes the result over the target, which holds theirs; ours is read only.
class TreeWriter final
{
public:
    TreeWriter(const MergePlan &plan, const Settlement &settlement, const ProjectDocument &ours, ProjectDocument &target)
        : m_plan(plan), m_settlement(settlement), m_ours(ours.IndexedTasks()), m_oursRoot(ours.RootElement()), m_target(target),
          m_theirs(target.IndexedTasks()), m_root(target.RootElement())
    { }

    // Checks first that the ids fit, so that a refusal changes nothing.
    Result write();

private:
    pugi::xml_node oursAt(qint32 place) const { return pugi::xml_node(m_ours[std::size_t(place)].node); }
    pugi::xml_node theirsAt(qint32 place) const { return pugi::xml_node(m_theirs[std::size_t(place)].node); }
    void writeRoot(qint64 nextTaskId);
    void writeBoth(pugi::xml_node task, const MergePlan::Task &planned);

    const MergePlan &m_plan;
    const Settlement &m_settlement;
    std::span<const IndexedTask> m_ours;
    pugi::xml_node m_oursRoot;
    ProjectDocument &m_target;
    std::span<const IndexedTask> m_theirs; // the target's tasks as they were: theirs
    pugi::xml_node m_root;
};

Result TreeWriter::write()
{
    if (Result fits = m_settlement.idsFit(); !fits)
        return fits;
    std::vector<char> kept(m_plan.tasks.size());
    for (std::size_t i = 0; i < m_plan.tasks.size(); ++i)
        kept[i] = m_settlement.isKept(m_plan.tasks[i]);

    // Each task of the result is its element in the target, and the copy a
    // "keep both" adds follows it.
    std::vector<pugi::xml_node> elementOf(m_plan.tasks.size());
    std::vector<std::pair<qint32, pugi::xml_node>> copyAfter;
    std::vector<char> theirsStay(m_theirs.size(), 0);
    qint64 nextCopyId = m_plan.nextTaskId;
    for (std::size_t i = 0; i < m_plan.tasks.size(); ++i) {
        const MergePlan::Task &task = m_plan.tasks[i];
        if (task.theirs < 0) {
            if (kept[i]) {
                elementOf[i] = m_root.append_copy(oursAt(task.ours));
                if (task.id != m_ours[std::size_t(task.ours)].id)
                    setTaskId(elementOf[i], task.id);
            }
            continue;
        }
        if (!kept[i])
            continue;
        const pugi::xml_node element = theirsAt(task.theirs);
        theirsStay[std::size_t(task.theirs)] = 1;
        if (m_settlement.addsCopy(task)) {
            // Their version, copied before ours is written over it.
            const pugi::xml_node copy = m_root.insert_copy_after(element, element);
            setTaskId(copy, qint32(nextCopyId++));
            copyAfter.emplace_back(qint32(i), copy);
        }
        if (task.ours >= 0 && !task.identical)
            writeBoth(element, task);
        elementOf[i] = element;
    }
    // Their tasks the plan does not keep (removed here, or by us) go.
    for (std::size_t place = 0; place < m_theirs.size(); ++place) {
        if (!theirsStay[place])
            m_root.remove_child(theirsAt(qint32(place)));
    }
    writeRoot(nextCopyId);

    // Moves only the elements out of order, each next to the one before it.
    pugi::xml_node previous;
    const auto place = [&](pugi::xml_node element) {
        const pugi::xml_node there = previous ? previous.next_sibling() : m_root.first_child();
        if (there != element) {
            if (previous)
                m_root.insert_move_after(element, previous);
            else
                m_root.prepend_move(element);
        }
        previous = element;
    };
    std::sort(copyAfter.begin(), copyAfter.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const qint32 index : mergedOrder(m_plan, kept)) {
        place(elementOf[std::size_t(index)]);
        const auto copy =
            std::lower_bound(copyAfter.begin(), copyAfter.end(), index, [](const auto &a, qint32 i) { return a.first < i; });
        if (copy != copyAfter.end() && copy->first == index)
            place(copy->second);
    }
    return m_target.CheckChangedTree();
}

void TreeWriter::writeRoot(qint64 nextTaskId)
{
    const bool ourRoot = m_plan.rootOther == Source::Ours;
    const Held theirRoot(m_root);
    const Held ourOwn(m_oursRoot);
    const Held &first = ourRoot ? ourOwn : theirRoot;
    const Held &second = ourRoot ? theirRoot : ourOwn;
    const bool ourName = m_settlement.settled(m_plan.projectName, m_plan.nameConflict) == Source::Ours;
    const pugi::xml_attribute ourNameAttribute = m_oursRoot.attribute(F::ProjectName);
    const auto theirNameAt = std::find_if(theirRoot.attributes.begin(), theirRoot.attributes.end(),
        [](const auto &attribute) { return attribute.first == F::ProjectName; });
    const bool hasName = ourName ? bool(ourNameAttribute) : theirNameAt != theirRoot.attributes.end();
    const std::string name = ourName ? ourNameAttribute.value() : (hasName ? theirNameAt->second : std::string());

    m_root.set_name(first.name.c_str());
    m_root.remove_attributes();
    for (const auto &[attributeName, value] : first.attributes) {
        if (attributeName == F::ProjectName) {
            if (hasName)
                m_root.append_attribute(F::ProjectName).set_value(name.c_str(), name.size());
        } else if (attributeName == F::NextTaskID) {
            setNumber(m_root.append_attribute(F::NextTaskID), nextTaskId);
        } else {
            m_root.append_attribute(attributeName.c_str()).set_value(value.c_str(), value.size());
        }
    }
    // The name comes first where the program writes it.
    if (hasName && !m_root.attribute(F::ProjectName))
        m_root.prepend_attribute(F::ProjectName).set_value(name.c_str(), name.size());
    appendOthers(m_root, second, MergeFields::IsRootAttribute);
    if (!m_root.attribute(F::NextTaskID))
        setNumber(m_root.append_attribute(F::NextTaskID), nextTaskId);
}

void TreeWriter::writeBoth(pugi::xml_node task, const MergePlan::Task &planned)
{
    const pugi::xml_node mine = oursAt(planned.ours);
    std::array<Source, MergeFields::WrittenFieldCount> sources{};
    for (std::size_t field = 0; field < MergeFields::WrittenFieldCount; ++field)
        sources[field] = m_settlement.settled(planned.fields[field], planned.conflict);
    const auto allFrom = [&](Source side) {
        return std::all_of(sources.begin(), sources.end(), [side](Source s) { return s == side || s == Source::Same; });
    };
    const bool sameOthers = MergeFields::SameOther(mine, task, MergeFields::IsTaskAttribute);
    // A task wholly of one side is that side's element as it stands.
    if (sameOthers && allFrom(Source::Theirs))
        return;
    const Held theirs(task);
    const Held ours(mine);
    const bool oursWholly = sameOthers && allFrom(Source::Ours);
    task.remove_attributes();
    if (oursWholly) {
        for (const auto &[name, value] : ours.attributes)
            task.append_attribute(name.c_str()).set_value(value.c_str(), value.size());
        return;
    }
    // Put together as the program writes a task, then what it does not know.
    const bool ourOthers = planned.fields[MergeFields::Other] == Source::Ours;
    task.set_name((ourOthers ? ours : theirs).name.c_str());
    const MergeFields::TaskValues ourValues = MergeFields::ReadTask(mine);
    const char *names[MergeFields::WrittenFieldCount] = {F::Description, F::Details, F::Done};
    for (std::size_t field = 0; field < MergeFields::WrittenFieldCount; ++field) {
        const auto held = std::find_if(theirs.attributes.begin(), theirs.attributes.end(),
            [&](const auto &attribute) { return attribute.first == names[field]; });
        const std::string_view value = sources[field] == Source::Ours    ? ourValues.written[field]
                                       : held != theirs.attributes.end() ? std::string_view(held->second)
                                                                         : std::string_view("");
        task.append_attribute(names[field]).set_value(value.data(), value.size());
    }
    setNumber(task.append_attribute(F::TaskID), planned.id);
    appendOthers(task, ourOthers ? ours : theirs, MergeFields::IsTaskAttribute);
    appendOthers(task, ourOthers ? theirs : ours, MergeFields::IsTaskAttribute);
}

} // namespace

Result ProjectMerge::build(std::span<const ConflictChoice> choices, ProjectDocument &merged) const
{
    if (!m_plan)
        return Result::failure(QStringLiteral("This merge has been written already."));
    // Written over a copy of theirs, once it is sure to fit.
    const Settlement settlement(*m_plan, choices);
    if (Result fits = settlement.idsFit(); !fits)
        return fits;
    if (Result copied = merged.CopyTree(*m_theirs); !copied)
        return copied;
    return TreeWriter(*m_plan, settlement, *m_ours, merged).write();
}

Result ProjectMerge::buildOverTheirs(std::span<const ConflictChoice> choices, ProjectDocument &theirs)
{
    if (!m_plan || &theirs != m_theirs)
        return Result::failure(QStringLiteral("This merge has been written already, or was made with another document."));
    const Settlement settlement(*m_plan, choices);
    if (Result written = TreeWriter(*m_plan, settlement, *m_ours, theirs).write(); !written)
        return written;
    m_plan.reset();
    return Result::success();
}
