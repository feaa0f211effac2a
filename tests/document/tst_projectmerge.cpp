// Merging two versions of a project by TaskID, at the document level: every
// rule from both sides, conflicts with each choice, and a result that opens.
#include "document/ProjectDocument.h"
#include "document/ProjectMerge.h"

#include <QTest>
#include <limits>

namespace {

// Builds one Task element line with its attributes in the order Description, Details, Done,
// TaskID. Arguments are pasted in unescaped, so a fixture passes entities such as &#13;&#10;
// already encoded, and `more` goes in raw before "/>" and so must start with a space. For example,
// task(5, "Zaun") gives <Task Description="Zaun" Details="" Done="0" TaskID="5"/>.
QByteArray task(int id, const char *description, const char *details = "", int done = 0, const char *more = "")
{
    return QByteArray("<Task Description=\"") + description + "\" Details=\"" + details + "\" Done=\"" + QByteArray::number(done)
           + "\" TaskID=\"" + QByteArray::number(id) + "\"" + more + "/>\n";
}

// A task whose done mark was ticked or cleared in the list: Done comes last.
QByteArray ticked(int id, const char *description, const char *details, int done)
{
    // Same attributes as task(), but with TaskID before Done, so rows can expect either attribute
    // order in the merged bytes.
    return QByteArray("<Task Description=\"") + description + "\" Details=\"" + details + "\" TaskID=\"" + QByteArray::number(id)
           + "\" Done=\"" + QByteArray::number(done) + "\"/>\n";
}

// Wraps task lines in a TaskmereProject root that carries ProjectName and NextTaskID. `more` is
// appended raw to the root's attributes and needs a leading space. An empty task list gives a root
// with no children, which manyTasksChangedOnBothSides builds on.
QByteArray project(int nextTaskId, const QList<QByteArray> &tasks, const char *name = "Küche", const char *more = "")
{
    QByteArray xml = QByteArray("<?xml version=\"1.0\"?>\n<TaskmereProject ProjectName=\"") + name + "\" NextTaskID=\""
                     + QByteArray::number(nextTaskId) + "\"" + more + ">\n";
    for (const QByteArray &line : tasks)
        xml += line;
    return xml + "</TaskmereProject>\n";
}

// Base holds ids 1 to 4 with NextTaskID 5, one above the largest id. T3 is its only done task, and
// T4's Details hold CR LF as character references.
const QByteArray T1 = task(1, "Straße kehren");
const QByteArray T2 = task(2, "Семена купить", "в магазине");
const QByteArray T3 = task(3, "種をまく", "春に", 1);
const QByteArray T4 = task(4, "Café au lait", "Milch&#13;&#10;Zucker");
const QByteArray Base = project(5, {T1, T2, T3, T4});

using Choices = QList<int>;

// Flattens a conflict into the short text the data table lists. A project-name conflict becomes
// "name". Any other conflict becomes its kind, task id and fields joined by '+', e.g. "both 2
// Description+Done". Every kind that is neither BothChanged nor RemovedByUs falls through to
// "removedByThem".
QString described(const MergeConflict &conflict)
{
    if (conflict.kind == MergeConflict::Kind::ProjectName)
        return QStringLiteral("name");
    const QStringList fields = conflict.fieldNames();
    const char *kind = conflict.kind == MergeConflict::Kind::BothChanged   ? "both"
                       : conflict.kind == MergeConflict::Kind::RemovedByUs ? "removedByUs"
                                                                           : "removedByThem";
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kind)).arg(conflict.taskId).arg(fields.join(QLatin1Char('+')));
}

// The file as the program saves it, whatever the fixture's spacing.
QByteArray saved(const QByteArray &xml)
{
    ProjectDocument document;
    const Result loaded = document.LoadFromBytes(xml);
    // A refused fixture only logs a warning, so the test goes on and the comparison that uses
    // these bytes reports the mismatch.
    if (!loaded)
        qWarning("fixture refused: %s", qPrintable(loaded.message()));
    return document.ToBytes();
}

// Turns the table's ints into ConflictChoice values, keeping their order. The order matters
// because merges() hands the list to build() alongside merge.conflicts().
std::vector<ConflictChoice> choicesOf(const Choices &choices)
{
    std::vector<ConflictChoice> list;
    for (const int choice : choices)
        list.push_back(ConflictChoice(choice));
    return list;
}

// Plain ints so that Choices can be a QList<int> held in a QTest column. Rows with an empty list
// expect the same result as KeepBoth, e.g. "both edit, keep both".
constexpr int KeepBoth = int(ConflictChoice::KeepBoth);
constexpr int KeepMine = int(ConflictChoice::KeepMine);
constexpr int KeepTheirs = int(ConflictChoice::KeepTheirs);

} // namespace

class TestProjectMerge : public QObject
{
    Q_OBJECT

private slots:
    // Each *_data slot fills the table that QTest runs its namesake slot once per row with.
    void merges_data();
    void merges();
    void conflictsShowBothVersions();
    void idsThatRunOutRefuseTheMerge();
    void changedTreeWithUnsoundIdsIsRefused_data();
    void changedTreeWithUnsoundIdsIsRefused();
    void manyTasksChangedOnBothSides();
};

void TestProjectMerge::merges_data()
{
    // An empty base makes merges() pass a default MergeBase.
    QTest::addColumn<QByteArray>("base"); // empty: a two-way merge
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QStringList>("conflicts");
    QTest::addColumn<Choices>("choices");
    QTest::addColumn<QByteArray>("merged");
    // Counts tasks whose content or presence their side changed. Moves, a project rename and a
    // change only to unknown attributes count zero in these rows.
    QTest::addColumn<int>("changedByThem");
    // Reported before any choice: true in rows where ours brings no change of its own, so "both
    // edit, keep theirs" is false even though its result equals theirs.
    QTest::addColumn<bool>("isTheirs");

    const auto row = [](const char *name, const QByteArray &base, const QByteArray &ours, const QByteArray &theirs,
                         const QStringList &conflicts, const Choices &choices, const QByteArray &merged, int changedByThem,
                         bool isTheirs) {
        QTest::newRow(name) << base << ours << theirs << conflicts << choices << merged << changedByThem << isTheirs;
    };

    // All three alike: no conflicts, nothing counted, and the result is theirs.
    row("unchanged", Base, Base, Base, {}, {}, Base, 0, true);

    // One side changes a field.
    const QByteArray renamed2 = project(5, {T1, task(2, "Семена купить сегодня", "в магазине"), T3, T4});
    // This row and the next give the same bytes, but only their edit counts, and only here is the
    // result theirs.
    row("description by them", Base, Base, renamed2, {}, {}, renamed2, 1, true);
    row("description by us", Base, renamed2, Base, {}, {}, renamed2, 0, false);

    // Description, Details and Done are fields of their own.
    const QByteArray notes4 = project(5, {T1, T2, T3, task(4, "Café au lait", "Milch&#13;&#10;Zucker&#13;&#10;Zimt")});
    const QByteArray tick4 = project(5, {T1, T2, T3, ticked(4, "Café au lait", "Milch&#13;&#10;Zucker", 1)});
    const QByteArray notesAndTick4 = project(5, {T1, T2, T3, task(4, "Café au lait", "Milch&#13;&#10;Zucker&#13;&#10;Zimt", 1)});
    // Details and Done are merged separately: Details come from one side and Done from the other,
    // with no conflict. The count is 1 because one of the two changes to task 4 came from them.
    row("notes by us, tick by them", Base, notes4, tick4, {}, {}, notesAndTick4, 1, false);
    row("tick by us, notes by them", Base, tick4, notes4, {}, {}, notesAndTick4, 1, false);

    // Several tasks, fields apart on each side; a task one side left alone
    // keeps the other side's element as it is.
    const QByteArray oursMany = project(5, {task(1, "Straße fegen"), T2, ticked(3, "種をまく", "春に", 0), T4});
    const QByteArray theirsMany =
        project(5, {task(1, "Straße kehren", "mit Besen"), task(2, "Семена и рассада", "в магазине"), T3, T4});
    const QByteArray bothMany = project(5,
        {task(1, "Straße fegen", "mit Besen"), task(2, "Семена и рассада", "в магазине"), ticked(3, "種をまく", "春に", 0), T4});
    // Either order counts 2, the tasks the second side touched.
    row("several tasks, ours then theirs", Base, oursMany, theirsMany, {}, {}, bothMany, 2, false);
    row("several tasks, theirs then ours", Base, theirsMany, oursMany, {}, {}, bothMany, 2, false);

    // Added on one side.
    const QByteArray added5 = project(6, {T1, T2, T3, T4, task(5, "庭の計画")});
    row("added by them", Base, Base, added5, {}, {}, added5, 1, true);
    row("added by us", Base, added5, Base, {}, {}, added5, 0, false);

    // Both sides gave out the same new id: ours takes one above both counters.
    const QByteArray fence = project(6, {T1, T2, T3, T4, task(5, "Zaun streichen")});
    const QByteArray tree = project(6, {T1, T2, T3, T4, task(5, "Ёлка", "", 1)});
    // Both sides gave out id 5 with counter 6. Their tree keeps 5, our fence is renumbered to 6
    // and placed after it, and NextTaskID becomes 7.
    row("same new id, fence ours", Base, fence, tree, {}, {},
        project(7, {T1, T2, T3, T4, task(5, "Ёлка", "", 1), task(6, "Zaun streichen")}), 1, false);
    row("same new id, tree ours", Base, tree, fence, {}, {},
        project(7, {T1, T2, T3, T4, task(5, "Zaun streichen"), task(6, "Ёлка", "", 1)}), 1, false);
    row("same new task on both sides", Base, fence, fence, {}, {}, fence, 0, true);
    const QByteArray fenceAndGate = project(7, {T1, T2, T3, T4, task(5, "Zaun streichen"), task(6, "Tor ölen")});
    // Only our id 5 clashes with theirs, so the fence takes 7, the larger counter, while the gate
    // keeps 6. NextTaskID becomes 8, and file order 5, 7, 6 is no longer ascending.
    row("several new ids meet", Base, fenceAndGate, tree, {}, {},
        project(8, {T1, T2, T3, T4, task(5, "Ёлка", "", 1), task(7, "Zaun streichen"), task(6, "Tor ölen")}), 1, false);

    // Removed on one side, unchanged on the other.
    const QByteArray without2 = project(5, {T1, T3, T4});
    const QByteArray without3 = project(5, {T1, T2, T4});
    row("removed by them", Base, Base, without2, {}, {}, without2, 1, true);
    row("removed by us", Base, without2, Base, {}, {}, without2, 0, false);
    row("removed by both", Base, without2, without2, {}, {}, without2, 0, true);
    // Both removals apply, leaving T1 and T4. Only their removal of task 2 is counted.
    row("each removes another", Base, without3, without2, {}, {}, project(5, {T1, T4}), 1, false);

    // The same field changed differently: a conflict, settled by the choice.
    const QByteArray carrots = project(5, {T1, task(2, "Семена: морковь", "в магазине"), T3, T4});
    const QByteArray beets = project(5, {T1, task(2, "Семена: свёкла", "в магазине"), T3, T4});
    const QStringList description2{"both 2 Description"};
    // Keep both leaves our task at id 2 and inserts their version right after it under the free id
    // 5, raising NextTaskID to 6.
    row("both edit, keep both", Base, carrots, beets, description2, {},
        project(6, {T1, task(2, "Семена: морковь", "в магазине"), task(5, "Семена: свёкла", "в магазине"), T3, T4}), 1, false);
    row("both edit, keep mine", Base, carrots, beets, description2, {KeepMine}, carrots, 1, false);
    row("both edit, keep theirs", Base, carrots, beets, description2, {KeepTheirs}, beets, 1, false);
    row("both edit, the other way", Base, beets, carrots, description2, {KeepBoth},
        project(6, {T1, task(2, "Семена: свёкла", "в магазине"), task(5, "Семена: морковь", "в магазине"), T3, T4}), 1, false);
    // Fields apart are merged in mine; the copy is their version as it stands.
    const QByteArray carrotsDone = project(5, {T1, task(2, "Семена: морковь", "в магазине", 1), T3, T4});
    const QByteArray beetsAtMarket = project(5, {T1, task(2, "Семена: свёкла", "на рынке"), T3, T4});
    // The copy at id 5 is their element unchanged (свёкла, на рынке, 0). Task 2 takes our
    // Description and Done and their Details.
    row("both edit one field, others apart", Base, carrotsDone, beetsAtMarket, description2, {},
        project(6, {T1, task(2, "Семена: морковь", "на рынке", 1), task(5, "Семена: свёкла", "на рынке"), T3, T4}), 1, false);
    // An identical change on both sides is no conflict and counts nothing.
    row("both make the same change", Base, carrotsDone, carrotsDone, {}, {}, carrotsDone, 0, true);

    // Removed on one side and changed on the other.
    const QByteArray tick2 = project(5, {T1, ticked(2, "Семена купить", "в магазине", 1), T3, T4});
    // The listed field is the one the other side changed: their tick sets Done, so the conflict
    // names Done.
    const QStringList removedByUs{"removedByUs 2 Done"};
    // Keep both on a removal keeps the changed task as it is, the same as keep theirs; no copy is
    // made and no new id is given out.
    row("removed by us, changed by them, keep both", Base, without2, tick2, removedByUs, {}, tick2, 1, false);
    row("removed by us, changed by them, keep mine", Base, without2, tick2, removedByUs, {KeepMine}, without2, 1, false);
    row("removed by us, changed by them, keep theirs", Base, without2, tick2, removedByUs, {KeepTheirs}, tick2, 1, false);
    // Only Details differ from T3, so the removedByThem conflict below names Details.
    const QByteArray autumn3 = project(5, {T1, T2, task(3, "種をまく", "秋に", 1), T4});
    const QStringList removedByThem{"removedByThem 3 Details"};
    row("removed by them, changed by us, keep both", Base, autumn3, without3, removedByThem, {}, autumn3, 1, false);
    row("removed by them, changed by us, keep mine", Base, autumn3, without3, removedByThem, {KeepMine}, autumn3, 1, false);
    row("removed by them, changed by us, keep theirs", Base, autumn3, without3, removedByThem, {KeepTheirs}, without3, 1, false);

    // Several conflicts, each settled its own way.
    const QByteArray oursSeveral = project(5, {task(1, "Straße: Ost"), task(3, "種をまく", "秋に", 1), T4});
    const QByteArray theirsSeveral = project(5, {task(1, "Straße: West"), ticked(2, "Семена купить", "в магазине", 1), T4});
    // Conflicts come in task-id order 1, 2, 3, and the choices match them by position. Task 1
    // takes their West, task 2 stays removed, and our task 3 is kept. All three tasks count as
    // changed by them: a rename, a tick and a removal.
    row("several conflicts", Base, oursSeveral, theirsSeveral,
        {"both 1 Description", "removedByUs 2 Done", "removedByThem 3 Details"}, {KeepTheirs, KeepMine, KeepBoth},
        project(5, {task(1, "Straße: West"), task(3, "種をまく", "秋に", 1), T4}), 3, false);

    // The project's name is merged as a field.
    const QByteArray bath = project(5, {T1, T2, T3, T4}, "Küche &amp; Bad");
    const QByteArray kitchen = project(5, {T1, T2, T3, T4}, "Кухня");
    row("renamed by them", Base, Base, bath, {}, {}, bath, 0, true);
    row("renamed by us", Base, bath, Base, {}, {}, bath, 0, false);
    // A project has one name, so keep both, given here as an empty list, keeps our name.
    row("renamed by both, keep both", Base, bath, kitchen, {"name"}, {}, bath, 0, false);
    row("renamed by both, keep theirs", Base, bath, kitchen, {"name"}, {KeepTheirs}, kitchen, 0, false);

    // Order: theirs, with our moves applied where they still fit.
    const QByteArray firstLast = project(5, {T2, T3, T4, T1});
    const QByteArray fourFirst = project(5, {T4, T1, T2, T3});
    row("moved by them", Base, Base, firstLast, {}, {}, firstLast, 0, true);
    row("moved by us", Base, fourFirst, Base, {}, {}, fourFirst, 0, false);
    // Ours moved T1 after T3; theirs edited 2 and added 5 before T4. The result applies our move
    // after T3 and keeps their new task ahead of T4.
    row("moved by us, they add and edit", Base, project(5, {T2, T3, T1, T4}),
        project(6, {T1, task(2, "Семена и рассада", "в магазине"), T3, task(5, "Zaun"), T4}), {}, {},
        project(6, {task(2, "Семена и рассада", "в магазине"), T3, T1, task(5, "Zaun"), T4}), 2, false);
    // Their move wins the order, and our task 5, added last, stays last. Moves count zero.
    row("moved by them, added by us at the end", Base, fence, fourFirst, {}, {},
        project(6, {T4, T1, T2, T3, task(5, "Zaun streichen")}), 0, false);
    // We moved T4 after T1, which they removed, so T4 lands before T2 and the result reads 4, 2,
    // 3.
    row("moved by us after a task they removed", Base, project(5, {T1, T4, T2, T3}), project(5, {T2, T3, T4}), {}, {},
        project(5, {T4, T2, T3}), 1, false);
    // When both sides moved task 4, our order is taken whole.
    row("moved by both, ours wins", Base, fourFirst, project(5, {T1, T2, T4, T3}), {}, {}, fourFirst, 0, false);

    // Attributes and elements the program does not know.
    const char *green = " Farbe=\"grün\"";
    const QByteArray green2 = project(5, {T1, task(2, "Семена купить", "в магазине", 0, green), T3, T4});
    const QByteArray pots2 = project(5, {T1, task(2, "Семена и горшки", "в магазине"), T3, T4});
    const QByteArray greenPots2 = project(5, {T1, task(2, "Семена и горшки", "в магазине", 0, green), T3, T4});
    // Their only change is an unknown attribute, so nothing counts as changed by them. The
    // attribute still reaches the merged task along with our edit.
    row("unknown attribute by them, edit by us", Base, pots2, green2, {}, {}, greenPots2, 0, false);
    row("unknown attribute by us, edit by them", Base, green2, pots2, {}, {}, greenPots2, 1, false);
    // Base and theirs both carry Farbe and ours lacks it. The expected result keeps Farbe together
    // with our new Description.
    row("unknown attribute dropped by our edit", green2, pots2, green2, {}, {}, greenPots2, 0, false);
    const QByteArray oursOwn = project(5, {T1, T2, task(3, "種をまく", "春と秋に", 1), T4}, "Küche", " Farbe=\"blau\"");
    const QByteArray theirsOwn =
        project(5, {T1, T2, "<Aufgabe Description=\"種をまく\" Details=\"春に\" Done=\"1\" TaskID=\"3\"/>", T4}, "Küche",
            " Besitzer=\"Jürgen\"");
    // Root attributes from both sides are combined, and their element name Aufgabe is kept with
    // our Details change.
    row("unknown root attributes and element names", Base, oursOwn, theirsOwn, {}, {},
        project(5, {T1, T2, "<Aufgabe Description=\"種をまく\" Details=\"春と秋に\" Done=\"1\" TaskID=\"3\"/>", T4}, "Küche",
            " Besitzer=\"Jürgen\" Farbe=\"blau\""),
        0, false);

    // NextTaskID: the largest of the three.
    row("our counter is largest", Base, project(9, {T1, T2, T3, T4}), renamed2, {}, {},
        project(9, {T1, task(2, "Семена купить сегодня", "в магазине"), T3, T4}), 1, false);
    // Both sides have counter 5, but the base's 12 wins, so the result differs from theirs and
    // isTheirs is false.
    row("the base's counter is largest", project(12, {T1, T2, T3, T4}), Base, Base, {}, {}, project(12, {T1, T2, T3, T4}), 0,
        false);

    // Ids out of order, as a file edited by hand may hold them.
    const QByteArray shuffled = project(5, {T3, T1, T4, T2});
    // The shuffled order is kept as it stands: our rename of 1 applies and their removal of 2
    // drops it.
    row("ids out of order", shuffled, project(5, {T3, task(1, "Straße fegen"), T4, T2}), project(5, {T3, T1, T4}), {}, {},
        project(5, {T3, task(1, "Straße fegen"), T4}), 1, false);

    // Without a common version: a sync tool's conflict copy.
    const QByteArray gate = project(7, {T1, T2, T3, T4, task(6, "Tor ölen")});
    // Without a base, a task found on one side only is kept, and any field that differs is a
    // conflict.
    row("two-way, alike", {}, Base, Base, {}, {}, Base, 0, true);
    // Fence uses id 5 and gate id 6, so the two do not clash; both are kept and the larger
    // counter, 7, stays.
    row("two-way, a task on each side only", {}, fence, gate, {}, {},
        project(7, {T1, T2, T3, T4, task(5, "Zaun streichen"), task(6, "Tor ölen")}), 1, false);
    // With no base, both Description and Done differ and are reported together. Their copy takes
    // id 5 and keeps the ticked attribute order.
    row("two-way, one task differs", {}, carrots, project(5, {T1, ticked(2, "Семена: свёкла", "в магазине", 1), T3, T4}),
        {"both 2 Description+Done"}, {},
        project(6, {T1, task(2, "Семена: морковь", "в магазине"), ticked(5, "Семена: свёкла", "в магазине", 1), T3, T4}), 1,
        false);
}

void TestProjectMerge::merges()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(QStringList, conflicts);
    QFETCH(Choices, choices);
    QFETCH(QByteArray, merged);
    QFETCH(int, changedByThem);
    QFETCH(bool, isTheirs);

    ProjectDocument baseDocument, ourDocument, theirDocument;
    // With an empty base, baseDocument stays unloaded and is never used.
    QVERIFY(base.isEmpty() || baseDocument.LoadFromBytes(base));
    QVERIFY(ourDocument.LoadFromBytes(ours));
    QVERIFY(theirDocument.LoadFromBytes(theirs));
    const MergeBase mergeBase = base.isEmpty() ? MergeBase() : MergeBase::of(baseDocument);
    // Conflicts, the count and isTheirs are read from this analysis before anything is built.
    const ProjectMerge merge = ProjectMerge::threeWay(mergeBase, ourDocument, theirDocument);

    QStringList found;
    for (const MergeConflict &conflict : merge.conflicts())
        found << described(conflict);
    QCOMPARE(found, conflicts);
    QCOMPARE(merge.tasksChangedByThem(), changedByThem);
    QCOMPARE(merge.isTheirs(), isTheirs);

    ProjectDocument result;
    const std::vector<ConflictChoice> settled = choicesOf(choices);
    const Result built = merge.build(settled, result);
    QVERIFY2(built, qPrintable(built.message()));
    QCOMPARE(result.ToBytes(), saved(merged));
    // An empty string means the merged document reports no id problem.
    QCOMPARE(result.TaskIndexProblem(), QString());
    // The merged project is one the program opens and saves alike.
    ProjectDocument reopened;
    // The merged document must load again and save to the same bytes.
    QVERIFY(reopened.LoadFromBytes(result.ToBytes()));
    QCOMPARE(reopened.ToBytes(), result.ToBytes());
    // A merge can be built again, with the same result.
    ProjectDocument again;
    // build leaves the merge usable, so a second build gives identical bytes.
    QVERIFY(merge.build(settled, again));
    QCOMPARE(again.ToBytes(), result.ToBytes());
    // Written over their document itself, once.
    ProjectDocument overTheirs;
    QVERIFY(overTheirs.LoadFromBytes(theirs));
    // A second merge reads overTheirs as their side, so buildOverTheirs writes into the very
    // document it read.
    ProjectMerge spent = ProjectMerge::threeWay(mergeBase, ourDocument, overTheirs);
    QVERIFY(spent.buildOverTheirs(settled, overTheirs));
    QCOMPARE(overTheirs.ToBytes(), result.ToBytes());
    QCOMPARE(overTheirs.TaskIndexProblem(), QString());
    // After buildOverTheirs, this merge refuses every further build, and the refused call leaves
    // overTheirs unchanged.
    QVERIFY(!spent.build(settled, again));
    QVERIFY(!spent.buildOverTheirs(settled, overTheirs));
    QCOMPARE(overTheirs.ToBytes(), result.ToBytes());
}

void TestProjectMerge::conflictsShowBothVersions()
{
    ProjectDocument base, ours, theirs;
    QVERIFY(base.LoadFromBytes(Base));
    // Ours renames task 1 and adds Details to it, removes 2, changes 3's Details and renames the
    // project. Theirs renames 1, ticks 2, removes 3 and renames the project.
    QVERIFY(ours.LoadFromBytes(
        project(5, {task(1, "Straße: Ost", "Besen&#13;&#10;Schaufel"), task(3, "種をまく", "秋に", 1), T4}, "Кухня")));
    QVERIFY(theirs.LoadFromBytes(
        project(5, {task(1, "Straße: West"), ticked(2, "Семена купить", "в магазине", 1), T4}, "Küche neu")));
    const ProjectMerge merge = ProjectMerge::threeWay(MergeBase::of(base), ours, theirs);
    const std::vector<MergeConflict> &conflicts = merge.conflicts();
    // Three task conflicts in id order, then the project name last.
    QCOMPARE(conflicts.size(), std::size_t(4));

    QCOMPARE(conflicts[0].kind, MergeConflict::Kind::BothChanged);
    // fields is a bit mask. Only Description is set, since only we changed Details, yet `mine`
    // shows our Details with the references decoded to "\r\n".
    QCOMPARE(conflicts[0].fields, quint8(MergeConflict::Description));
    QCOMPARE(conflicts[0].mine, std::optional(TaskContent{"Straße: Ost", "Besen\r\nSchaufel", 0}));
    QCOMPARE(conflicts[0].theirs, std::optional(TaskContent{"Straße: West", "", 0}));

    QCOMPARE(conflicts[1].kind, MergeConflict::Kind::RemovedByUs);
    QCOMPARE(conflicts[1].taskId, 2);
    // The side that removed the task has no content to show.
    QVERIFY(!conflicts[1].mine);
    QCOMPARE(conflicts[1].theirs, std::optional(TaskContent{"Семена купить", "в магазине", 1}));

    QCOMPARE(conflicts[2].kind, MergeConflict::Kind::RemovedByThem);
    QCOMPARE(conflicts[2].taskId, 3);
    QCOMPARE(conflicts[2].mine, std::optional(TaskContent{"種をまく", "秋に", 1}));
    QVERIFY(!conflicts[2].theirs);

    QCOMPARE(conflicts[3].kind, MergeConflict::Kind::ProjectName);
    // The name conflict has no task, so its taskId is -1 and both names travel in description.
    QCOMPARE(conflicts[3].taskId, -1);
    QCOMPARE(conflicts[3].mine->description, QStringLiteral("Кухня"));
    QCOMPARE(conflicts[3].theirs->description, QStringLiteral("Küche neu"));
}

void TestProjectMerge::idsThatRunOutRefuseTheMerge()
{
    // Last is 2147483647. Both sides used id Last - 1, and our clashing task would need id Last
    // with a counter above it, which qint32 cannot hold.
    constexpr int Last = std::numeric_limits<qint32>::max();
    ProjectDocument base, ours, theirs;
    QVERIFY(base.LoadFromBytes(project(Last - 1, {T1, T2})));
    QVERIFY(ours.LoadFromBytes(project(Last, {T1, T2, task(Last - 1, "Zaun")})));
    QVERIFY(theirs.LoadFromBytes(project(Last, {T1, T2, task(Last - 1, "Ёлка")})));
    const ProjectMerge merge = ProjectMerge::threeWay(MergeBase::of(base), ours, theirs);
    ProjectDocument merged;
    // Preloading Base shows that a refused build leaves its target as it was.
    QVERIFY(merged.LoadFromBytes(Base));
    const Result built = merge.build({}, merged);
    QVERIFY(!built);
    QVERIFY2(built.message().contains(QStringLiteral("2147483647")), qPrintable(built.message()));
    QCOMPARE(merged.ToBytes(), saved(Base));
    const QByteArray theirsBefore = theirs.ToBytes();
    // buildOverTheirs fails the same way and must not touch their document's bytes.
    ProjectMerge overTheirs = ProjectMerge::threeWay(MergeBase::of(base), ours, theirs);
    QVERIFY(!overTheirs.buildOverTheirs({}, theirs));
    QCOMPARE(theirs.ToBytes(), theirsBefore);
}

// What a merge's writer vouches for is checked when the document takes it.
void TestProjectMerge::changedTreeWithUnsoundIdsIsRefused_data()
{
    // place indexes the copied task list, and id is written into that entry.
    QTest::addColumn<int>("place");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("fault");
    // Index 2 holds id 3; setting it to 1 duplicates the first task's id.
    QTest::newRow("repeated") << 2 << 1 << "two tasks have one id";
    // Index 3 holds id 4; 5 equals NextTaskID 5 and so is not below it.
    QTest::newRow("not below NextTaskID") << 3 << 5 << "NextTaskID is not above every id";
    // Id 0 at index 0 counts as no id.
    QTest::newRow("none") << 0 << 0 << "a task has no id";
}

void TestProjectMerge::changedTreeWithUnsoundIdsIsRefused()
{
    QFETCH(int, place);
    QFETCH(int, id);
    QFETCH(QString, fault);
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Base));
    std::vector<IndexedTask> tasks(document.IndexedTasks().begin(), document.IndexedTasks().end());
    // Taking the unchanged list succeeds, so only the edited id causes the refusal below.
    QVERIFY(document.TakeChangedTasks(tasks));
    tasks[std::size_t(place)].id = id;
    const Result taken = document.TakeChangedTasks(tasks);
    QVERIFY(!taken);
    QCOMPARE(taken.message(), QStringLiteral("The merged project is not sound: %1.").arg(fault));
    // A refused list leaves the document with no tasks.
    QCOMPARE(document.ChildCount(), 0);
}

// Enough tasks for the halves checked side by side, ids in the program's
// order: each side changes and removes tasks of its own and adds some.
void TestProjectMerge::manyTasksChangedOnBothSides()
{
    // 25000 tasks, every fourth one done. The loaded empty project starts at counter 1, so the
    // tasks get ids 1 to Count.
    constexpr int Count = 25000;
    ProjectDocument base, ours, theirs;
    for (ProjectDocument *document : {&base, &ours, &theirs}) {
        QVERIFY(document->LoadFromBytes(project(1, {})));
        std::vector<TaskContent> contents;
        for (int i = 1; i <= Count; ++i)
            contents.push_back({QStringLiteral("Aufgabe %1 — задача").arg(i), QString(), i % 4 == 0 ? 1 : 0});
        QVERIFY(document->InsertTasks(0, contents).result);
    }
    const MergeBase mergeBase = MergeBase::of(base);
    // The base snapshot must hold under 64 bytes per task.
    QVERIFY(mergeBase.heldBytes() < qint64(Count) * 64);
    std::vector<qint32> oursGone, theirsGone;
    // 250 rounds at ids 1, 101, and so on. We rewrite id and remove id+7; they tick id+50 and
    // remove id+57. These four sets never overlap, so no conflict arises.
    for (int id = 1; id <= Count; id += 100) {
        QVERIFY(ours.RewriteTask(id, {QStringLiteral("Unsere %1").arg(id), QStringLiteral("庭"), 1}));
        QVERIFY(theirs.SetTaskDone(id + 50, 1));
        oursGone.push_back(id + 7);
        theirsGone.push_back(id + 57);
    }
    ours.RemoveTasks(oursGone);
    theirs.RemoveTasks(theirsGone);
    QVERIFY(ours.AppendTask({QStringLiteral("Neu bei uns"), {}, 0}).result);
    QVERIFY(theirs.AppendTask({QStringLiteral("Новое у них"), {}, 0}).result);

    const ProjectMerge merge = ProjectMerge::threeWay(mergeBase, ours, theirs);
    QVERIFY(merge.conflicts().empty());
    ProjectDocument merged;
    QVERIFY(merge.build({}, merged));
    // 25000 - 500 + 2 = 24502.
    QCOMPARE(merged.ChildCount(), Count - 2 * int(oursGone.size()) + 2);
    // Both appends took Count+1. Theirs keeps it, ours is renumbered to Count+2, and the counter
    // ends at Count+3.
    QCOMPARE(merged.NextTaskID(), std::optional<qint32>(Count + 3));
    QCOMPARE(merged.ReadTask(1), std::optional(TaskContent{"Unsere 1", "庭", 1}));
    // 51 % 4 is 3, so task 51 started undone and the done mark comes from their tick.
    QCOMPARE(merged.ReadTask(51)->done, 1);
    QVERIFY(!merged.ReadTask(8));
    QVERIFY(!merged.ReadTask(58));
    QCOMPARE(merged.ReadTask(Count + 1)->description, QStringLiteral("Новое у них"));
    QCOMPARE(merged.ReadTask(Count + 2)->description, QStringLiteral("Neu bei uns"));
    QCOMPARE(merged.TaskIndexProblem(), QString());
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestProjectMerge)
#include "tst_projectmerge.moc"
