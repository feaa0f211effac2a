/*
 * Checks a parsed project tree against the format's rules and gathers each task's id and node.
 * ValidateProjectTree finds the one root element and checks its attributes. checkAllChildren then
 * checks every child as a task, splitting a large project over two threads. checkIdsUnique and
 * checkNextTaskId then check the ids that pass gathered. All faults go into one FaultList, which
 * describes only the first few. Rows reach the caller's sink only while no fault has been found,
 * and a tree with any fault returns a failure and no tasks.
 */
#include "document/DocumentValidation.h"

#include "document/AttributeRepeats.h"
#include "document/ProjectFormat.h"
#include "document/SideBySide.h"
#include "document/Utf8Checks.h"
#include "document/WholeNumbers.h"

#include <QStringList>
#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// With eight faults, the message holds five described lines and then "... and 3 more problems".
constexpr int MaxReportedFaults = 5;

// Collects the faults of a tree; the first few are described with their line.
class FaultList
{
public:
    void add(const QString &what, pugi::xml_node where)
    {
        // Every fault is counted, even past the limit, so the closing line can give the true
        // number left out.
        ++m_count;
        if (m_first.size() < MaxReportedFaults)
            m_first.push_back({what, where.offset_debug()});
    }

    bool empty() const { return m_count == 0; }

    // Adds the faults another list found later in the same text.
    void append(const FaultList &later)
    {
        // The later list's faults come after this list's own, so the first five stay the first
        // five in file order.
        m_count += later.m_count;
        for (const Fault &fault : later.m_first) {
            if (m_first.size() < MaxReportedFaults)
                m_first.push_back(fault);
        }
    }

    QString text(const OriginalText &original) const
    {
        QStringList lines;
        for (const Fault &fault : m_first)
            lines.append(original.WithLine(fault.what, fault.offset));
        QString message = lines.join(QLatin1Char('\n'));
        if (m_count > qsizetype(m_first.size()))
            message += QStringLiteral("\n... and %1 more problems.").arg(m_count - qsizetype(m_first.size()));
        return message;
    }

private:
    struct Fault
    {
        QString what;
        ptrdiff_t offset;
    };
    std::vector<Fault> m_first;
    qsizetype m_count = 0;
};

// Quotes a value for a message and cuts it after 24 characters, so a huge attribute cannot swell
// the report.
QString shown(const char *value)
{
    QString text = QString::fromUtf8(value);
    if (text.size() > 24)
        text = text.left(24) + QStringLiteral("...");
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString taskLabel(qsizetype position)
{
    // Positions count from zero inside the checks; the label shows them from one.
    return QStringLiteral("Task %1").arg(position + 1);
}

// Bits of the mask that checkTask keeps, one per known task attribute, so a repeat among them is a
// single AND.
constexpr unsigned DescriptionBit = 1, DetailsBit = 2, DoneBit = 4, TaskIdBit = 8;

// Which of the four task attributes a name is, or 0 for any other name.
unsigned taskAttributeOf(const char *name)
{
    // Only the first letter is switched on, so most names cost at most one strcmp here.
    switch (name[0]) {
    case 'D':
        if (std::strcmp(name, ProjectFormat::Description) == 0)
            return DescriptionBit;
        if (std::strcmp(name, ProjectFormat::Details) == 0)
            return DetailsBit;
        return std::strcmp(name, ProjectFormat::Done) == 0 ? DoneBit : 0;
    case 'T':
        return std::strcmp(name, ProjectFormat::TaskID) == 0 ? TaskIdBit : 0;
    default:
        return 0;
    }
}

// One pass over a task's attributes: repeats among the four known names show
// in a bit mask, so only a task with other names needs the general search.
void checkTask(pugi::xml_node task, qsizetype position, FaultList &faults, ValidatedTree &tree, const TaskRowSink &onTask)
{
    unsigned seen = 0;
    const char *repeated = nullptr;
    bool otherNames = false;
    // A task without Description still gives a row, with empty text.
    const char *description = "";
    const char *done = nullptr;
    const char *taskId = nullptr;
    for (pugi::xml_attribute attribute = task.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const unsigned known = taskAttributeOf(attribute.name());
        if (!known) {
            otherNames = true;
            continue;
        }
        // Only the first repeat is kept for the message; later ones of the same task add nothing.
        if (seen & known) {
            if (!repeated)
                repeated = attribute.name();
            continue;
        }
        seen |= known;
        if (known == DescriptionBit)
            description = attribute.value();
        else if (known == DoneBit)
            done = attribute.value();
        else if (known == TaskIdBit)
            taskId = attribute.value();
    }
    // The mask sees only the four known names, so once any other name appears the general search
    // over all attributes decides the repeat, and its answer replaces the mask's.
    if (otherNames) {
        const pugi::xml_attribute first = FirstRepeatedAttribute(task);
        repeated = first ? first.name() : nullptr;
    }
    if (repeated)
        faults.add(QStringLiteral("%1 holds the attribute %2 twice").arg(taskLabel(position), QString::fromUtf8(repeated)), task);
    if (task.first_child())
        faults.add(QStringLiteral("%1 holds content of its own; a task holds only attributes").arg(taskLabel(position)),
                   task);

    std::optional<qint16> doneMark;
    if (!done)
        faults.add(QStringLiteral("%1 has no Done mark").arg(taskLabel(position)), task);
    else if (!(doneMark = ParseDoneMark(done)))
        faults.add(QStringLiteral("%1 has the Done mark %2, which is not a whole number").arg(taskLabel(position), shown(done)),
                   task);

    // A missing or invalid TaskID leaves 0, which checkIdsUnique skips, so that task gets only its
    // own fault and no false repeat.
    qint32 id = 0;
    if (!taskId) {
        faults.add(QStringLiteral("%1 has no TaskID").arg(taskLabel(position)), task);
    } else if (const auto parsed = ParseTaskId(taskId)) {
        id = *parsed;
    } else {
        faults.add(QStringLiteral("%1 has the TaskID %2, which is not a whole number from 1 to 2147483647")
                       .arg(taskLabel(position), shown(taskId)),
                   task);
    }
    // One id not above the one before clears idsAscending, and a 0 from a bad id clears it too,
    // which makes checkIdsUnique sort.
    if (!tree.tasks.empty() && id <= tree.tasks.back().id)
        tree.idsAscending = false;
    tree.tasks.push_back({id, task.internal_object()});
    // Rows stop at the first fault in this list, since a tree with any fault hands the caller
    // nothing.
    if (onTask.take && faults.empty())
        onTask.take({description, id, doneMark == 1});
}

// Checks the root's children from `first` up to `stop` (a null node: to the
// end); `position` is the number of tasks before `first`.
void checkChildren(pugi::xml_node root, pugi::xml_node first, pugi::xml_node stop, qsizetype position,
                   FaultList &faults, ValidatedTree &tree, const TaskRowSink &onTask)
{
    for (pugi::xml_node child = first; child != stop; child = child.next_sibling()) {
        // Only elements advance the position, so a task's label counts tasks and not the text
        // between them.
        if (child.type() == pugi::node_element)
            checkTask(child, position++, faults, tree, onTask);
        else
            faults.add(QStringLiteral("The project element holds text outside its tasks"), root);
    }
}

// A large project's later half is checked on a second thread, which keeps its
// rows until both halves are found sound; the faults come out in the order
// one pass would give.
void checkAllChildren(pugi::xml_node root, std::size_t children, FaultList &faults, ValidatedTree &tree,
                      const TaskRowSink &onTask)
{
    // Below twice the side-by-side threshold a second thread costs more than it saves, and one
    // pass does all the work.
    if (children < 2 * SideBySideFromTasks) {
        checkChildren(root, root.first_child(), {}, 0, faults, tree, onTask);
        return;
    }
    // middle ends as the child at index children / 2; with 10 children that is the sixth, and
    // tasksBefore counts how many of the first five are elements.
    pugi::xml_node middle = root.first_child();
    qsizetype tasksBefore = 0;
    for (std::size_t i = 0; i < children / 2; ++i, middle = middle.next_sibling())
        tasksBefore += middle.type() == pugi::node_element ? 1 : 0;

    FaultList laterFaults;
    ValidatedTree later;
    later.tasks.reserve(children - children / 2);
    std::vector<TaskRow> laterRows;
    TaskRowSink keepRows;
    // The later half must not feed the caller before the first half is known sound, so its rows
    // are buffered here.
    if (onTask.take) {
        laterRows.reserve(children - children / 2);
        keepRows.take = [&laterRows](const TaskRow &row) { laterRows.push_back(row); };
    }
    RunSideBySide([&] { checkChildren(root, root.first_child(), middle, 0, faults, tree, onTask); },
                  [&] { checkChildren(root, middle, {}, tasksBefore, laterFaults, later, keepRows); });

    faults.append(laterFaults);
    // Each half checked order only within itself; the seam between the last id of the first half
    // and the first of the later half is checked here.
    if (!tree.tasks.empty() && !later.tasks.empty() && later.tasks.front().id <= tree.tasks.back().id)
        tree.idsAscending = false;
    tree.idsAscending = tree.idsAscending && later.idsAscending;
    tree.tasks.insert(tree.tasks.end(), later.tasks.begin(), later.tasks.end());
    // The buffered rows follow the first half's rows only when neither half found a fault, keeping
    // the caller's rows in file order.
    if (onTask.take && faults.empty()) {
        for (const TaskRow &row : laterRows)
            onTask.take(row);
    }
}

// Ids in ascending order are unique already; others are sorted to find repeats.
void checkIdsUnique(ValidatedTree &tree, FaultList &faults)
{
    if (tree.idsAscending)
        return;
    // A copy is sorted so tree.tasks keeps file order; being stable, with ids 3, 1, 3 the fault
    // goes to the second 3 in the file.
    std::vector<IndexedTask> byId = tree.tasks;
    std::stable_sort(byId.begin(), byId.end(), [](const IndexedTask &a, const IndexedTask &b) { return a.id < b.id; });
    for (std::size_t i = 1; i < byId.size(); ++i) {
        if (byId[i].id != 0 && byId[i].id == byId[i - 1].id)
            faults.add(QStringLiteral("The TaskID %1 is given to more than one task").arg(byId[i].id),
                       pugi::xml_node(byId[i].node));
    }
}

void checkNextTaskId(pugi::xml_node root, const ValidatedTree &tree, FaultList &faults)
{
    const pugi::xml_attribute next = root.attribute(ProjectFormat::NextTaskID);
    if (!next) {
        faults.add(QStringLiteral("The project has no NextTaskID"), root);
        return;
    }
    const auto value = ParseTaskId(next.value());
    if (!value) {
        faults.add(QStringLiteral("The project's NextTaskID %1 is not a whole number from 1 to 2147483647").arg(shown(next.value())),
                   root);
        return;
    }
    // With no tasks the largest stays 0, so any valid NextTaskID passes.
    qint32 largest = 0;
    for (const IndexedTask &task : tree.tasks)
        largest = std::max(largest, task.id);
    // Tasks 4 and 9 with NextTaskID 9 fail here, naming 9 as the largest.
    if (largest >= *value)
        faults.add(QStringLiteral("The project's NextTaskID %1 is not above every task id (the largest is %2)").arg(*value).arg(largest),
                   root);
}

} // namespace

ValidatedTree ValidateProjectTree(const pugi::xml_document &xml, const OriginalText &original, const TaskRowSink &onTask)
{
    ValidatedTree tree;
    FaultList faults;

    pugi::xml_node root;
    // The first element found is the root; every later one is reported where it stands, and the
    // checks go on with the first.
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        if (root)
            faults.add(QStringLiteral("The file holds more than one root element"), node);
        else
            root = node;
    }
    // With no root there is nothing to check further, so this failure gives no line.
    if (!root) {
        tree.result = Result::failure(QStringLiteral("The file holds no project element."));
        return tree;
    }

    if (const pugi::xml_attribute repeated = FirstRepeatedAttribute(root))
        faults.add(QStringLiteral("The project element holds the attribute %1 twice").arg(QString::fromUtf8(repeated.name())), root);

    // Every child is counted, text included, so the reserve and the count given to expect can
    // exceed the number of tasks.
    std::size_t children = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling())
        ++children;
    tree.tasks.reserve(children);
    if (onTask.expect)
        onTask.expect(children);
    checkAllChildren(root, children, faults, tree, onTask);
    checkIdsUnique(tree, faults);
    checkNextTaskId(root, tree, faults);

    // Any fault clears the tasks, so a caller cannot use the ids or nodes of a refused tree.
    if (!faults.empty()) {
        tree.result = Result::failure(faults.text(original));
        tree.tasks.clear();
    }
    return tree;
}
