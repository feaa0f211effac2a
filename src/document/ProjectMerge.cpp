// Comparing the two sides of a merge task by task, by TaskID, and deciding
// what the result takes from each; MergedTree.cpp writes the result.
#include "document/ProjectMerge.h"

#include "document/MergeFields.h"
#include "document/MergePlan.h"
#include "document/ProjectFormat.h"
#include "document/SideBySide.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <numeric>
#include <utility>

using Source = MergePlan::Source;

static_assert(MergeConflict::Description == 1u << MergeFields::Description && MergeConflict::Details == 1u << MergeFields::Details
                  && MergeConflict::Done == 1u << MergeFields::Done,
    "a conflict's field bits follow the order of the fields");

namespace {

// The places of one side's tasks by ascending id: the side's own order
// when its ids ascend, as the program writes them, else sorted apart.
template <typename Task> class ById final
{
public:
    explicit ById(std::span<const Task> tasks) : m_tasks(tasks)
    {
        const auto byId = [&](qint32 a, qint32 b) { return tasks[std::size_t(a)].id < tasks[std::size_t(b)].id; };
        if (std::is_sorted(tasks.begin(), tasks.end(), [](const Task &a, const Task &b) { return a.id < b.id; }))
            return;
        m_sorted.resize(tasks.size());
        std::iota(m_sorted.begin(), m_sorted.end(), 0);
        std::sort(m_sorted.begin(), m_sorted.end(), byId);
    }

    std::size_t size() const { return m_tasks.size(); }
    qint32 placeAt(std::size_t k) const { return m_sorted.empty() ? qint32(k) : m_sorted[k]; }
    qint32 idAt(std::size_t k) const { return m_tasks[std::size_t(placeAt(k))].id; }

private:
    std::span<const Task> m_tasks;
    std::vector<qint32> m_sorted;
};

// Per place in theirs, whether ours holds a task of the same id alike,
// attribute for attribute. This reads both sides' texts whole, the most of
// a merge's work, so a large project's halves are compared side by side.
std::vector<char> alikeInOurs(const ById<IndexedTask> &ours, const ById<IndexedTask> &theirs,
    std::span<const IndexedTask> ourTasks, std::span<const IndexedTask> theirTasks)
{
    std::vector<char> alike(theirs.size(), 0);
    const auto compare = [&](std::size_t from, std::size_t to) {
        std::size_t o = 0;
        if (from < to) {
            // The first of ours not below the first id of this half.
            std::size_t end = ours.size();
            for (const qint32 first = theirs.idAt(from); o < end;) {
                const std::size_t middle = o + (end - o) / 2;
                if (ours.idAt(middle) < first)
                    o = middle + 1;
                else
                    end = middle;
            }
        }
        for (std::size_t t = from; t < to; ++t) {
            const qint32 id = theirs.idAt(t);
            while (o < ours.size() && ours.idAt(o) < id)
                ++o;
            if (o < ours.size() && ours.idAt(o) == id) {
                const std::size_t theirPlace = std::size_t(theirs.placeAt(t));
                alike[theirPlace] = MergeFields::Identical(
                    pugi::xml_node(ourTasks[std::size_t(ours.placeAt(o))].node), pugi::xml_node(theirTasks[theirPlace].node));
            }
        }
    };
    const std::size_t half = theirs.size() / 2;
    RunSideBySide([&] { compare(0, half); }, [&] { compare(half, theirs.size()); }, theirs.size() >= 2 * SideBySideFromTasks);
    return alike;
}

// The places of one id on the three sides, -1 where a side lacks it.
struct Holders
{
    qint32 id;
    qint32 base;
    qint32 ours;
    qint32 theirs;
};

// Calls visit(Holders) once for every id any side holds, ascending.
template <typename Visit>
void visitIds(const ById<MergeBase::Task> &base, const ById<IndexedTask> &ours, const ById<IndexedTask> &theirs, Visit &&visit)
{
    std::size_t b = 0, o = 0, t = 0;
    constexpr qint32 Past = std::numeric_limits<qint32>::max();
    const auto head = [](const auto &side, std::size_t at) { return at < side.size() ? side.idAt(at) : Past; };
    const auto take = [&](const auto &side, std::size_t &at, qint32 id) {
        return head(side, at) == id ? side.placeAt(at++) : -1;
    };
    while (b < base.size() || o < ours.size() || t < theirs.size()) {
        const qint32 id = std::min({head(base, b), head(ours, o), head(theirs, t)});
        const qint32 inBase = take(base, b, id);
        const qint32 inOurs = take(ours, o, id);
        visit(Holders{id, inBase, inOurs, take(theirs, t, id)});
    }
}

// The tasks of a sequence that are not on one longest run of ascending
// values: for the base's places of our tasks in our order, the tasks we
// moved. Patience sorting, n log n.
std::vector<char> offTheLongestRun(const std::vector<qint32> &values)
{
    std::vector<char> off(values.size(), 1);
    std::vector<std::size_t> tails; // index of the last value of the best run of each length
    std::vector<std::ptrdiff_t> previous(values.size(), -1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(
            tails.begin(), tails.end(), values[i], [&](std::size_t tail, qint32 value) { return values[tail] < value; });
        if (at != tails.begin())
            previous[i] = std::ptrdiff_t(*(at - 1));
        if (at == tails.end())
            tails.push_back(i);
        else
            *at = i;
    }
    for (std::ptrdiff_t i = tails.empty() ? -1 : std::ptrdiff_t(tails.back()); i >= 0; i = previous[std::size_t(i)])
        off[std::size_t(i)] = 0;
    return off;
}

// Where a field whose two values differ comes from: the side that changed
// it from the base, or, changed on both or without a base, a conflict.
Source sideThatChanged(std::string_view ours, std::string_view theirs, const quint64 *base)
{
    if (base && MergeFields::Fingerprint(ours) == *base)
        return Source::Theirs;
    if (base && MergeFields::Fingerprint(theirs) == *base)
        return Source::Ours;
    return Source::Conflict;
}

std::string_view projectNameOf(pugi::xml_node root)
{
    return root.attribute(ProjectFormat::ProjectName).value();
}

std::optional<qint32> largest(std::initializer_list<std::optional<qint32>> values)
{
    std::optional<qint32> result;
    for (const std::optional<qint32> &value : values) {
        if (value && (!result || *value > *result))
            result = value;
    }
    return result;
}

// Compares the two sides, with or without their common version, and fills
// the plan and the conflicts.
class Planner final
{
public:
    Planner(const MergeBase::Task *baseTasks, const std::array<quint64, MergeFields::RootFieldCount> *baseRoot,
        const ProjectDocument &ours, const ProjectDocument &theirs)
        : m_baseTasks(baseTasks), m_baseRoot(baseRoot), m_ours(ours.IndexedTasks()), m_theirs(theirs.IndexedTasks()),
          m_oursRoot(ours.RootElement()), m_theirsRoot(theirs.RootElement())
    {
    }

    void compare(const ById<MergeBase::Task> &base, const ById<IndexedTask> &ours, const ById<IndexedTask> &theirs);
    void planRoot(std::optional<qint32> nextTaskId, std::optional<qint32> theirsNext);
    // After compare and planRoot: hands the sides' orders to the plan.
    void planOrder();

    std::shared_ptr<MergePlan> m_plan = std::make_shared<MergePlan>();
    std::vector<MergeConflict> m_conflicts;
    int m_changedByThem = 0;
    bool m_isTheirs = true;

private:
    bool withBase() const { return m_baseTasks != nullptr; }
    pugi::xml_node oursAt(qint32 place) const { return pugi::xml_node(m_ours[std::size_t(place)].node); }
    pugi::xml_node theirsAt(qint32 place) const { return pugi::xml_node(m_theirs[std::size_t(place)].node); }
    qint32 add(MergePlan::Task task);
    void bothHold(const Holders &holders);
    void oneHolds(const Holders &holders, bool ourTask);
    void conflict(MergeConflict::Kind kind, qint32 taskId, quint8 fields, std::optional<TaskContent> mine,
        std::optional<TaskContent> theirs, qint32 &index);
    void giveNewIds(qint64 &nextTaskId);
    void markOurMoves();

    const MergeBase::Task *m_baseTasks;
    const std::array<quint64, MergeFields::RootFieldCount> *m_baseRoot;
    std::span<const IndexedTask> m_ours;
    std::span<const IndexedTask> m_theirs;
    pugi::xml_node m_oursRoot;
    pugi::xml_node m_theirsRoot;
    // Per place on each side, its task in the plan or -1.
    std::vector<qint32> m_planOfOurs = std::vector<qint32>(m_ours.size(), -1);
    std::vector<qint32> m_planOfTheirs = std::vector<qint32>(m_theirs.size(), -1);
    // Per place in ours, the base's place of that task or -1.
    std::vector<qint32> m_baseOfOurs = std::vector<qint32>(m_ours.size(), -1);
    // Our new tasks whose ids the other side gave out as well.
    std::vector<qint32> m_clashing;
    std::vector<char> m_alike; // per place in theirs (see alikeInOurs)
};

qint32 Planner::add(MergePlan::Task task)
{
    const qint32 index = qint32(m_plan->tasks.size());
    if (task.ours >= 0)
        m_planOfOurs[std::size_t(task.ours)] = index;
    if (task.theirs >= 0)
        m_planOfTheirs[std::size_t(task.theirs)] = index;
    m_plan->tasks.push_back(task);
    return index;
}

void Planner::conflict(MergeConflict::Kind kind, qint32 taskId, quint8 fields, std::optional<TaskContent> mine,
    std::optional<TaskContent> theirs, qint32 &index)
{
    index = qint32(m_conflicts.size());
    m_conflicts.push_back({kind, taskId, fields, std::move(mine), std::move(theirs)});
    m_isTheirs = false;
}

void Planner::compare(const ById<MergeBase::Task> &base, const ById<IndexedTask> &ours, const ById<IndexedTask> &theirs)
{
    m_plan->tasks.reserve(std::max(ours.size(), theirs.size()) + ours.size() / 16);
    m_alike = alikeInOurs(ours, theirs, m_ours, m_theirs);
    visitIds(base, ours, theirs, [this](const Holders &holders) {
        if (holders.ours >= 0 && holders.base >= 0)
            m_baseOfOurs[std::size_t(holders.ours)] = holders.base;
        if (holders.ours >= 0 && holders.theirs >= 0)
            bothHold(holders);
        else if (holders.ours >= 0 || holders.theirs >= 0)
            oneHolds(holders, holders.ours >= 0);
    });
}

void Planner::bothHold(const Holders &holders)
{
    const pugi::xml_node mine = oursAt(holders.ours);
    const pugi::xml_node yours = theirsAt(holders.theirs);
    MergePlan::Task task{holders.ours, holders.theirs, holders.id};
    if (m_alike[std::size_t(holders.theirs)]) {
        task.identical = true;
        add(task);
        return;
    }
    if (withBase() && holders.base < 0) {
        // Both gave out this id to a new task: both stay, ours under a new id.
        add({-1, holders.theirs, holders.id});
        m_clashing.push_back(add({holders.ours, -1, holders.id, -1, {}, true}));
        ++m_changedByThem;
        m_isTheirs = false;
        return;
    }
    const MergeFields::TaskValues ourValues = MergeFields::ReadTask(mine);
    const MergeFields::TaskValues theirValues = MergeFields::ReadTask(yours);
    const quint64 *baseFields = withBase() ? m_baseTasks[holders.base].fields.data() : nullptr;
    quint8 conflicting = 0;
    bool theyChanged = false;
    for (std::size_t field = 0; field < MergeFields::WrittenFieldCount; ++field) {
        if (ourValues.written[field] == theirValues.written[field])
            continue;
        task.fields[field] =
            sideThatChanged(ourValues.written[field], theirValues.written[field], baseFields ? baseFields + field : nullptr);
        if (task.fields[field] == Source::Theirs)
            theyChanged = true;
        else if (task.fields[field] == Source::Ours)
            m_isTheirs = false;
        else
            conflicting |= MergeFields::ConflictBit(field);
    }
    if (!MergeFields::SameOther(mine, yours, MergeFields::IsTaskAttribute)) {
        m_isTheirs = false;
        if (baseFields && MergeFields::OtherFingerprint(yours, MergeFields::IsTaskAttribute) == baseFields[MergeFields::Other])
            task.fields[MergeFields::Other] = Source::Ours;
    }
    if (theyChanged || conflicting)
        ++m_changedByThem;
    if (conflicting)
        conflict(MergeConflict::Kind::BothChanged, holders.id, conflicting, MergeFields::ContentOf(ourValues),
            MergeFields::ContentOf(theirValues), task.conflict);
    add(task);
}

void Planner::oneHolds(const Holders &holders, bool ourTask)
{
    const pugi::xml_node node = ourTask ? oursAt(holders.ours) : theirsAt(holders.theirs);
    // Ours are placed after their neighbour in our order in a three-way
    // merge, theirs in a two-way one.
    MergePlan::Task task{holders.ours, holders.theirs, holders.id, -1, {}, ourTask == withBase()};
    if (!withBase() || holders.base < 0) {
        // Added on that side.
        if (ourTask)
            m_isTheirs = false;
        else
            ++m_changedByThem;
        add(task);
        return;
    }
    // Removed on the other side: gone unless this side changed it.
    const std::array<quint64, MergeFields::TaskFieldCount> now = MergeFields::TaskFingerprints(node);
    quint8 changed = 0;
    for (std::size_t field = 0; field < MergeFields::WrittenFieldCount; ++field) {
        if (now[field] != m_baseTasks[holders.base].fields[field])
            changed |= MergeFields::ConflictBit(field);
    }
    if (ourTask)
        ++m_changedByThem;
    else
        m_isTheirs = false;
    if (!changed)
        return;
    const TaskContent content = MergeFields::ContentOf(MergeFields::ReadTask(node));
    if (ourTask) {
        conflict(MergeConflict::Kind::RemovedByThem, holders.id, changed, content, std::nullopt, task.conflict);
    } else {
        ++m_changedByThem;
        conflict(MergeConflict::Kind::RemovedByUs, holders.id, changed, std::nullopt, content, task.conflict);
    }
    add(task);
}

void Planner::giveNewIds(qint64 &nextTaskId)
{
    // Counted up in our order, so the new ids follow the order we see.
    std::sort(m_clashing.begin(), m_clashing.end(),
        [this](qint32 a, qint32 b) { return m_plan->tasks[std::size_t(a)].ours < m_plan->tasks[std::size_t(b)].ours; });
    for (const qint32 index : m_clashing)
        m_plan->tasks[std::size_t(index)].id = qint32(std::min<qint64>(nextTaskId++, std::numeric_limits<qint32>::max()));
}

void Planner::planRoot(std::optional<qint32> nextTaskId, std::optional<qint32> theirsNext)
{
    MergePlan &plan = *m_plan;
    const std::string_view ourName = projectNameOf(m_oursRoot);
    const std::string_view theirName = projectNameOf(m_theirsRoot);
    if (ourName != theirName)
        plan.projectName =
            sideThatChanged(ourName, theirName, m_baseRoot ? m_baseRoot->data() + MergeFields::ProjectName : nullptr);
    if (plan.projectName == Source::Ours)
        m_isTheirs = false;
    if (plan.projectName == Source::Conflict) {
        const auto named = [](std::string_view name) {
            return TaskContent{QString::fromUtf8(name.data(), qsizetype(name.size())), {}, 0};
        };
        conflict(MergeConflict::Kind::ProjectName, -1, 0, named(ourName), named(theirName), plan.nameConflict);
    }
    if (!MergeFields::SameOther(m_oursRoot, m_theirsRoot, MergeFields::IsRootAttribute)) {
        m_isTheirs = false;
        if (m_baseRoot
            && MergeFields::OtherFingerprint(m_theirsRoot, MergeFields::IsRootAttribute) == (*m_baseRoot)[MergeFields::RootOther])
            plan.rootOther = Source::Ours;
    }
    plan.nextTaskId = nextTaskId.value_or(1);
    if (nextTaskId != theirsNext)
        m_isTheirs = false;
    giveNewIds(plan.nextTaskId);
}

void Planner::markOurMoves()
{
    // Most often nothing moved: our tasks keep the base's order.
    qint32 last = -1;
    bool moved = false;
    for (const qint32 basePlace : m_baseOfOurs) {
        if (basePlace < 0)
            continue;
        moved = basePlace < last;
        if (moved)
            break;
        last = basePlace;
    }
    if (!moved)
        return;
    // Our moves are the tasks off the longest run of our tasks that keep
    // the base's order among themselves.
    std::vector<qint32> basePlaces;
    std::vector<qint32> oursPlaces;
    for (std::size_t place = 0; place < m_ours.size(); ++place) {
        if (m_baseOfOurs[place] >= 0) {
            basePlaces.push_back(m_baseOfOurs[place]);
            oursPlaces.push_back(qint32(place));
        }
    }
    const std::vector<char> off = offTheLongestRun(basePlaces);
    for (std::size_t i = 0; i < off.size(); ++i) {
        const qint32 index = m_planOfOurs[std::size_t(oursPlaces[i])];
        if (off[i] && index >= 0 && !m_plan->tasks[std::size_t(index)].placed) {
            m_plan->tasks[std::size_t(index)].placed = true;
            m_isTheirs = false;
        }
    }
}

void Planner::planOrder()
{
    MergePlan &plan = *m_plan;
    if (withBase()) {
        markOurMoves();
        plan.followedOrder = std::move(m_planOfTheirs);
        plan.placingOrder = std::move(m_planOfOurs);
        return;
    }
    plan.followedOrder = std::move(m_planOfOurs);
    plan.placingOrder = std::move(m_planOfTheirs);
    // Without a base the order is ours: theirs only when the two agree.
    if (plan.followedOrder != plan.placingOrder)
        m_isTheirs = false;
}

} // namespace

ProjectMerge ProjectMerge::threeWay(const MergeBase &base, const ProjectDocument &ours, const ProjectDocument &theirs)
{
    return made(base.isEmpty() ? nullptr : &base, ours, theirs);
}

ProjectMerge ProjectMerge::twoWay(const ProjectDocument &ours, const ProjectDocument &theirs)
{
    return made(nullptr, ours, theirs);
}

ProjectMerge ProjectMerge::made(const MergeBase *base, const ProjectDocument &ours, const ProjectDocument &theirs)
{
    Planner planner(base ? base->m_tasks.data() : nullptr, base ? &base->m_root : nullptr, ours, theirs);
    const std::span<const MergeBase::Task> baseTasks = base ? std::span(base->m_tasks) : std::span<const MergeBase::Task>();
    planner.compare(ById(baseTasks), ById(ours.IndexedTasks()), ById(theirs.IndexedTasks()));
    const std::optional<qint32> baseNext = base ? base->m_nextTaskId : std::nullopt;
    planner.planRoot(largest({baseNext, ours.NextTaskID(), theirs.NextTaskID()}), theirs.NextTaskID());
    planner.planOrder();
    ProjectMerge merge(ours, theirs);
    merge.m_conflicts = std::move(planner.m_conflicts);
    merge.m_changedByThem = planner.m_changedByThem;
    merge.m_isTheirs = planner.m_isTheirs;
    merge.m_plan = std::move(planner.m_plan);
    return merge;
}

QStringList MergeConflict::fieldNames() const
{
    QStringList names;
    if (fields & Description)
        names << QString::fromLatin1(ProjectFormat::Description);
    if (fields & Details)
        names << QString::fromLatin1(ProjectFormat::Details);
    if (fields & Done)
        names << QString::fromLatin1(ProjectFormat::Done);
    return names;
}
