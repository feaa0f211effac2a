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
};

void TestReplaceTasks::replacesAndTakesBack_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    // What taking the change back gives: the open version, except that an
    // id counter never goes back below ids the other version gave out.
    QTest::addColumn<QByteArray>("back");
    QTest::newRow("changed elsewhere") << Open << Changed << QByteArray(Open).replace("NextTaskID=\"9\"", "NextTaskID=\"12\"");
    QTest::newRow("fewer tasks") << Open << Fewer << Open;
    QTest::newRow("all removed") << Open << Empty << Open;
    QTest::newRow("from none") << Empty << Open << Empty;
    QTest::newRow("the same") << Changed << Changed << Changed;
}

// Made on the open document, the change gives the other version byte for
// byte; taken back, the open one. The recovery record carries the same
// steps, so they survive its coding too.
void TestReplaceTasks::replacesAndTakesBack()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QByteArray, back);
    ProjectDocument open;
    ProjectDocument other;
    QVERIFY(open.LoadFromBytes(from));
    QVERIFY(other.LoadFromBytes(to));

    const TaskListChange change = PlanReplaceTasks(open, other, QStringLiteral("Merge Changes from Disk"));
    QCOMPARE(change.name, QStringLiteral("Merge Changes from Disk"));
    QVERIFY(!change.isEmpty());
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

QTEST_GUILESS_MAIN(TestReplaceTasks)
#include "tst_replacetasks.moc"
