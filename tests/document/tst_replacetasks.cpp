// The change that puts another version of a project in the open one's place,
// as a reload from disk and a merge make it, without any window.

#include "document/ProjectDocument.h"
#include "document/ProjectMerge.h"

#include <QTest>

namespace {

// The version a window has open: ids out of order, unknown attributes on the
// root and on a task, texts in several scripts.
const QByteArray Open = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Grüße" NextTaskID="9" Farbe="blau">
	<Task Description="Straße kehren" Details="" Done="0" TaskID="3" />
	<Task Description="Смета" Details="на&#10;неделю" Done="1" TaskID="1" />
	<Task Description="庭の手入れ" Details="" Done="0" TaskID="7" Priorität="hoch" />
	<Task Description="Zaun streichen" Details="grün" Done="0" TaskID="8" />
</TaskmereProject>
)";

// The same project as another machine saved it: one task changed, one
// removed, two added, the order changed, the name and the counter too, and
// attributes of its own.
const QByteArray Changed = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="12" ProjectName="Grüße 2" Quelle="Laptop">
	<Task Description="庭の手入れ" Details="" Done="1" TaskID="7" Priorität="niedrig" />
	<Task Description="Straße kehren" Details="" Done="0" TaskID="3" />
	<Task Description="Новая задача" Details="" Done="0" TaskID="10" />
	<Task Description="Zaun streichen" Details="grün und weiß" Done="0" TaskID="8" />
	<Task Description="Café" Details="" Done="0" TaskID="11" />
</TaskmereProject>
)";

const QByteArray Empty = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Grüße" NextTaskID="9" />
)";

// The open tasks in another order.
const QByteArray Moved = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Grüße" NextTaskID="9" Farbe="blau">
	<Task Description="Zaun streichen" Details="grün" Done="0" TaskID="8" />
	<Task Description="Straße kehren" Details="" Done="0" TaskID="3" />
	<Task Description="庭の手入れ" Details="" Done="0" TaskID="7" Priorität="hoch" />
	<Task Description="Смета" Details="на&#10;неделю" Done="1" TaskID="1" />
</TaskmereProject>
)";

// The same tasks, one of them written with its attributes in another order.
const QByteArray Reordered = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Grüße" NextTaskID="9" Farbe="blau">
	<Task Description="Straße kehren" Details="" Done="0" TaskID="3" />
	<Task Description="Смета" Details="на&#10;неделю" TaskID="1" Done="1" />
	<Task Description="庭の手入れ" Details="" Done="0" TaskID="7" Priorität="hoch" />
	<Task Description="Zaun streichen" Details="grün" Done="0" TaskID="8" />
</TaskmereProject>
)";

// Only some of the open tasks, under the same counter.
const QByteArray Fewer = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Grüße" NextTaskID="9" Farbe="blau">
	<Task Description="庭の手入れ" Details="" Done="0" TaskID="7" Priorität="hoch" />
</TaskmereProject>
)";

QByteArray bytesOf(const QByteArray &xml)
{
    ProjectDocument document;
    return document.LoadFromBytes(xml) ? document.ToBytes() : QByteArray();
}

} // namespace

class TestReplaceTasks : public QObject
{
    Q_OBJECT

private slots:
    void replacesAndTakesBack_data();
    void replacesAndTakesBack();
    void alikeVersionsAreNoChange();
};

void TestReplaceTasks::replacesAndTakesBack_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // What taking the change back gives: the open version, except that an
    // id counter never goes back below ids the other version gave out.
    QTest::addColumn<QByteArray>("back");
    // The tasks the change takes out and puts in: only those that differ.
    QTest::addColumn<int>("outgoing");
    QTest::addColumn<int>("incoming");
    QTest::newRow("changed elsewhere") << Open << Changed << QByteArray(Open).replace("NextTaskID=\"9\"", "NextTaskID=\"12\"")
                                       << 3 << 4;
    QTest::newRow("fewer tasks") << Open << Fewer << Open << 3 << 0;
    QTest::newRow("all removed") << Open << Empty << Open << 4 << 0;
    QTest::newRow("from none") << Empty << Open << Empty << 0 << 4;
    QTest::newRow("moved only") << Open << Moved << Open << 0 << 0;
    QTest::newRow("attributes reordered") << Open << Reordered << Open << 1 << 1;
}

// Made on the open document, the change gives the other version byte for
// byte; taken back, the open one. The recovery record carries the same
// steps, so they survive its coding too.
void TestReplaceTasks::replacesAndTakesBack()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, back);
    QFETCH(int, outgoing);
    QFETCH(int, incoming);
    ProjectDocument open;
    ProjectDocument other;
    QVERIFY(open.LoadFromBytes(from));
    QVERIFY(other.LoadFromBytes(to));

    const TaskListChange change = PlanReplaceTasks(open, other, QStringLiteral("Merge Changes from Disk"));
    QCOMPARE(change.name, QStringLiteral("Merge Changes from Disk"));
    QVERIFY(!change.isEmpty());
    const auto count = [&](RecordedChange::Kind kind) {
        std::size_t tasks = 0;
        for (const RecordedChange::Step &step : change.forward.steps)
            tasks += step.kind != kind ? 0 : kind == RecordedChange::Kind::RemoveTasks ? step.taskIds.size() : step.tasks.Count();
        return int(tasks);
    };
    QCOMPARE(count(RecordedChange::Kind::RemoveTasks), outgoing);
    QCOMPARE(count(RecordedChange::Kind::PlaceTasks), incoming);
    // Planning changed neither version.
    QCOMPARE(open.ToBytes(), bytesOf(from));
    QCOMPARE(other.ToBytes(), bytesOf(to));

    QVERIFY(ApplyChange(open, change.forward));
    QCOMPARE(open.ToBytes(), other.ToBytes());
    QCOMPARE(open.TaskIndexProblem(), QString());
    QVERIFY(ApplyChange(open, change.backward));
    QCOMPARE(open.ToBytes(), bytesOf(back));
    QCOMPARE(open.TaskIndexProblem(), QString());

    const std::optional<RecordedChange> decoded = DecodeChange(EncodeChange(change.forward));
    QVERIFY(decoded);
    QVERIFY(ApplyChange(open, *decoded));
    QCOMPARE(open.ToBytes(), other.ToBytes());
}

// Two versions written alike are no change at all: a file only touched
// leaves no step on the history.
void TestReplaceTasks::alikeVersionsAreNoChange()
{
    ProjectDocument open;
    ProjectDocument other;
    QVERIFY(open.LoadFromBytes(Changed));
    QVERIFY(other.LoadFromBytes(Changed));
    QVERIFY(PlanReplaceTasks(open, other, QStringLiteral("Load Changes from Disk")).isEmpty());
}

QTEST_GUILESS_MAIN(TestReplaceTasks)
#include "tst_replacetasks.moc"
