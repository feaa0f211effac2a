/*
 * Tests ProjectDocument's edits to single tasks on a hand-written project: appends that take their
 * id from the root's NextTaskID counter, rewriting and ticking, reading, and taking tasks out and
 * putting them back. Most checks compare ToBytes before and after, so an edit may change only the
 * bytes it means to, and attribute order, unknown attributes and layout elsewhere stay as loaded.
 * Paired steps, TakeTasks with PutBackTasks and CopyRoot with PutBackRoot, must restore the bytes
 * exactly, except that the id counter never moves back below an id already given out.
 */
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QTest>

namespace F = ProjectFormat;

namespace {

// Three tasks written by hand: ids out of order, the counter first on the
// root, one task with an attribute the program does not know.
const QByteArray Allotment = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="31" ProjectName="Allotment">
	<Task Description="Sow beans" Details="" Done="0" TaskID="12" />
	<Task TaskID="3" Colour="red" Done="1" Details="Old&#13;&#10;notes" Description="Pflanzen gießen" />
	<Task Description="Compost" Details="" Done="2" TaskID="30" />
</TaskmereProject>
)";

// QByteArray::replace changes every occurrence of from, so callers pass texts that occur once,
// such as the counter attribute.
QByteArray withLines(const QByteArray &xml, const QByteArray &from, const QByteArray &to)
{
    QByteArray changed = xml;
    changed.replace(from, to);
    return changed;
}

// Loads the allotment file into `document`, makes `change` and checks that it
// turned the text `from` into `to` and left every other byte alone.
template <typename Change>
void checkLineChange(ProjectDocument &document, const QByteArray &from, const QByteArray &to, Change change)
{
    // Loads into the caller's document, so a lambda that captures it by reference acts on the
    // loaded tasks.
    QVERIFY(document.LoadFromBytes(Allotment));
    const QByteArray before = document.ToBytes();
    QVERIFY(before.contains(from));
    // The change is expected to return something that tests true on success, a Result or a bool.
    QVERIFY(change());
    QCOMPARE(document.ToBytes(), withLines(before, from, to));
}

} // namespace

class TestTaskRules : public QObject
{
    Q_OBJECT

private slots:
    void appendTask_data();
    void appendTask();
    void appendIsRefusedWithoutRoomForAnId_data();
    void appendIsRefusedWithoutRoomForAnId();
    void successiveAppendsTakeSuccessiveIds();
    void rewriteTask_data();
    void rewriteTask();
    void setTaskDone_data();
    void setTaskDone();
    void readTask_data();
    void readTask();
    void takenTasksGoBackExactly_data();
    void takenTasksGoBackExactly();
    void copiedTasksReplaceRewrittenOnes();
    void undoneAddNeverFreesItsId();
};

void TestTaskRules::appendTask_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<TaskContent>("content");
    QTest::addColumn<qint32>("taskId");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QByteArray>("root");

    // After an append the whole root tag is rewritten with ProjectName first and the counter one
    // past the new id, even though the file wrote NextTaskID first.
    const QByteArray root = R"(<TaskmereProject ProjectName="Allotment" NextTaskID="32">)";
    // Empty content is written as empty texts with Done "0", and the task takes id 31 from the
    // counter.
    QTest::newRow("empty fields") << Allotment << TaskContent{} << 31
                                  << QByteArray(R"(<Task Description="" Details="" Done="0" TaskID="31" />)") << root;
    QTest::newRow("non-ASCII, ticked")
        << Allotment << TaskContent{QString::fromUtf8("Äpfel ernten 🍎"), QString::fromUtf8("Körbe\r\nLeiter"), 1} << 31
        << QByteArray(R"(<Task Description="Äpfel ernten 🍎" Details="Körbe&#13;&#10;Leiter" Done="1" TaskID="31" />)")
        << root;
    // Control characters other than tab are dropped, and the tab is written as &#09;.
    QTest::newRow("control characters dropped")
        << Allotment << TaskContent{QStringLiteral("a\x01" "b\tc"), QStringLiteral("x\x00y\x1f" "z"), 0} << 31
        << QByteArray(R"(<Task Description="ab&#09;c" Details="xyz" Done="0" TaskID="31" />)") << root;
    // Done is written as 1 only for done == 1, so 2 becomes 0.
    QTest::newRow("done only when 1") << Allotment << TaskContent{QStringLiteral("Weed"), QString(), 2} << 31
                                      << QByteArray(R"(<Task Description="Weed" Details="" Done="0" TaskID="31" />)") << root;
    // The task takes the counter's text as written; the counter is then a plain number.
    QTest::newRow("counter with leading zeros")
        << withLines(Allotment, "NextTaskID=\"31\"", "NextTaskID=\"0031\"") << TaskContent{QStringLiteral("Fence"), QString(), 0}
        << 31 << QByteArray(R"(<Task Description="Fence" Details="" Done="0" TaskID="0031" />)") << root;
}

void TestTaskRules::appendTask()
{
    QFETCH(QByteArray, file);
    QFETCH(TaskContent, content);
    QFETCH(qint32, taskId);
    QFETCH(QByteArray, written);
    QFETCH(QByteArray, root);

    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(file));
    const QByteArray before = document.ToBytes();
    const ProjectDocument::TaskAdded added = document.AppendTask(content);
    QVERIFY(added.result);
    QCOMPARE(added.taskId, taskId);

    // Everything else stays byte for byte; the task is the root's last child.
    QByteArray expected = before;
    // Swaps the whole opening tag of the root, from "<TaskmereProject" to the first '>' after it,
    // for the expected root.
    expected.replace(before.mid(before.indexOf("<TaskmereProject"), before.indexOf('>', before.indexOf("<TaskmereProject"))
                                                                       - before.indexOf("<TaskmereProject") + 1),
                     root);
    // The new task goes last, indented by a tab, on its own line before the closing tag.
    expected.replace("</TaskmereProject>", "\t" + written + "\n</TaskmereProject>");
    QCOMPARE(document.ToBytes(), expected);
    QCOMPARE(document.ChildCount(), 4);
    // The id index finds the new task at slot 3, and the older tasks are still found by id.
    QCOMPARE(document.FindTask(taskId), document.ChildAt(3));
    QCOMPARE(document.FindTask(3).AttributeValue(F::Description), QString::fromUtf8("Pflanzen gießen"));
}

void TestTaskRules::appendIsRefusedWithoutRoomForAnId_data()
{
    QTest::addColumn<QByteArray>("counter");
    QTest::addColumn<QString>("message");
    // With the counter at the largest 32-bit value there is no id left to give.
    QTest::newRow("largest id given out") << QByteArray("2147483647") << "every task number up to 2147483647";
}

void TestTaskRules::appendIsRefusedWithoutRoomForAnId()
{
    QFETCH(QByteArray, counter);
    QFETCH(QString, message);
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(withLines(Allotment, "NextTaskID=\"31\"", "NextTaskID=\"" + counter + '"')));
    const QByteArray before = document.ToBytes();
    const ProjectDocument::TaskAdded added = document.AppendTask({QStringLiteral("One more"), QString(), 0});
    QVERIFY(!added.result);
    QVERIFY2(added.result.message().contains(message), qPrintable(added.result.message()));
    // A refused append reports id -1 and leaves every byte as it was.
    QCOMPARE(added.taskId, -1);
    QCOMPARE(document.ToBytes(), before);
}

void TestTaskRules::successiveAppendsTakeSuccessiveIds()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Allotment));
    for (const qint32 expected : {31, 32, 33}) {
        const ProjectDocument::TaskAdded added = document.AppendTask({QStringLiteral("Task %1").arg(expected), QString(), 0});
        QVERIFY(added.result);
        QCOMPARE(added.taskId, expected);
    }
    // Three appends take 31, 32 and 33, leave the counter at 34, and the old tasks are still
    // found.
    QCOMPARE(document.NextTaskID(), 34);
    QCOMPARE(document.ChildCount(), 6);
    for (const qint32 id : {12, 3, 30, 31, 32, 33})
        QVERIFY2(!document.FindTask(id).isNull(), qPrintable(QString::number(id)));
}

void TestTaskRules::rewriteTask_data()
{
    QTest::addColumn<qint32>("taskId");
    QTest::addColumn<TaskContent>("content");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    // A rewrite drops the unknown attribute Colour and writes Description, Details, Done and
    // TaskID in that order, even when the texts are unchanged.
    QTest::newRow("unknown attribute goes, order restored")
        << 3 << TaskContent{QString::fromUtf8("Pflanzen gießen"), QStringLiteral("Old\r\nnotes"), 1}
        << QByteArray(R"(<Task TaskID="3" Colour="red" Done="1" Details="Old&#13;&#10;notes" Description="Pflanzen gießen" />)")
        << QByteArray(R"(<Task Description="Pflanzen gießen" Details="Old&#13;&#10;notes" Done="1" TaskID="3" />)");
    QTest::newRow("new texts, tick cleared")
        << 30 << TaskContent{QString::fromUtf8("Kompost — umsetzen"), QStringLiteral("\"forks\" & <gloves>"), 0}
        << QByteArray(R"(<Task Description="Compost" Details="" Done="2" TaskID="30" />)")
        << QByteArray(R"(<Task Description="Kompost — umsetzen" Details="&quot;forks&quot; &amp; &lt;gloves>" Done="0" TaskID="30" />)");
    QTest::newRow("control characters dropped")
        << 12 << TaskContent{QStringLiteral("Sow\x07 beans"), QString(), 1}
        << QByteArray(R"(<Task Description="Sow beans" Details="" Done="0" TaskID="12" />)")
        << QByteArray(R"(<Task Description="Sow beans" Details="" Done="1" TaskID="12" />)");
}

void TestTaskRules::rewriteTask()
{
    QFETCH(qint32, taskId);
    QFETCH(TaskContent, content);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);

    ProjectDocument document;
    checkLineChange(document, from, to, [&] { return document.RewriteTask(taskId, content); });
    // A rewrite leaves the id counter as loaded.
    QCOMPARE(document.NextTaskID(), 31);

    // A task that is not there is refused and nothing changes.
    const QByteArray rewritten = document.ToBytes();
    const Result missing = document.RewriteTask(31, content);
    QVERIFY(!missing);
    QCOMPARE(missing.message(), QStringLiteral("Task 31 is no longer in this project, so the changes cannot be saved."));
    QCOMPARE(document.ToBytes(), rewritten);
}

void TestTaskRules::setTaskDone_data()
{
    QTest::addColumn<qint32>("taskId");
    QTest::addColumn<int>("done");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");

    // SetTaskDone removes Done and writes it again as the last attribute; the other attributes
    // keep their order and texts.
    QTest::newRow("tick") << 12 << 1 << QByteArray(R"(Details="" Done="0" TaskID="12" />)")
                          << QByteArray(R"(Details="" TaskID="12" Done="1" />)");
    QTest::newRow("clear, moved last") << 3 << 0
                                       << QByteArray(R"(Done="1" Details="Old&#13;&#10;notes" Description="Pflanzen gießen" />)")
                                       << QByteArray(R"(Details="Old&#13;&#10;notes" Description="Pflanzen gießen" Done="0" />)");
    // The unusual mark "2" is replaced the same way.
    QTest::newRow("odd mark replaced") << 30 << 1 << QByteArray(R"(Done="2" TaskID="30" />)")
                                       << QByteArray(R"(TaskID="30" Done="1" />)");
}

void TestTaskRules::setTaskDone()
{
    QFETCH(qint32, taskId);
    QFETCH(int, done);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);

    ProjectDocument document;
    checkLineChange(document, from, to, [&] { return document.SetTaskDone(taskId, done); });

    const QByteArray ticked = document.ToBytes();
    // An unknown id is refused and the bytes stay as they were.
    QVERIFY(!document.SetTaskDone(99, 1));
    QCOMPARE(document.ToBytes(), ticked);
}

void TestTaskRules::readTask_data()
{
    QTest::addColumn<qint32>("taskId");
    QTest::addColumn<bool>("found");
    QTest::addColumn<TaskContent>("content");
    QTest::newRow("plain") << 12 << true << TaskContent{QStringLiteral("Sow beans"), QString(), 0};
    QTest::newRow("attributes reordered")
        << 3 << true << TaskContent{QString::fromUtf8("Pflanzen gießen"), QStringLiteral("Old\r\nnotes"), 1};
    // A mark of 2 reads as not done, and the CRLF entities in task 3 read back as "\r\n".
    QTest::newRow("mark 2 is not done") << 30 << true << TaskContent{QStringLiteral("Compost"), QString(), 0};
    // A missing id gives no value.
    QTest::newRow("no such task") << 31 << false << TaskContent{};
}

void TestTaskRules::readTask()
{
    QFETCH(qint32, taskId);
    QFETCH(bool, found);
    QFETCH(TaskContent, content);

    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Allotment));
    const std::optional<TaskContent> read = document.ReadTask(taskId);
    QCOMPARE(read.has_value(), found);
    if (!found)
        return;
    QCOMPARE(read->description, content.description);
    QCOMPARE(read->details, content.details);
    QCOMPARE(read->done, content.done);
}

void TestTaskRules::takenTasksGoBackExactly_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<qint32>>("ids");
    QTest::addColumn<QList<qint32>>("places");

    // Task 3 is renamed 20 and task 31 added, so the ids ascend 12, 20, 30, 31 and the counter is
    // 32.
    QByteArray ascending = withLines(Allotment, "TaskID=\"3\"", "TaskID=\"20\"");
    ascending.replace("</TaskmereProject>", "\t<Task Description=\"Netz über Kohl\" Details=\"\" Done=\"1\" TaskID=\"31\" />\n"
                                            "</TaskmereProject>");
    ascending.replace("NextTaskID=\"31\"", "NextTaskID=\"32\"");
    QTest::newRow("first") << ascending << QList<qint32>{12} << QList<qint32>{0};
    QTest::newRow("last") << ascending << QList<qint32>{31} << QList<qint32>{3};
    QTest::newRow("every other") << ascending << QList<qint32>{12, 30} << QList<qint32>{0, 2};
    QTest::newRow("middle two") << ascending << QList<qint32>{20, 30} << QList<qint32>{1, 2};
    QTest::newRow("all") << ascending << QList<qint32>{12, 20, 30, 31} << QList<qint32>{0, 1, 2, 3};
    // Unknown ids are skipped; only task 20 is taken, from slot 1.
    QTest::newRow("unknown ids skipped") << ascending << QList<qint32>{5, 20, 99} << QList<qint32>{1};
    // Ids may be given in any order; the places still ascend, 0 then 2.
    QTest::newRow("ids out of order in file") << Allotment << QList<qint32>{30, 12} << QList<qint32>{0, 2};
    QTest::newRow("reordered attributes") << Allotment << QList<qint32>{3} << QList<qint32>{1};
    QTest::newRow("none") << Allotment << QList<qint32>{} << QList<qint32>{};
}

void TestTaskRules::takenTasksGoBackExactly()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<qint32>, ids);
    QFETCH(QList<qint32>, places);

    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(file));
    const QByteArray before = document.ToBytes();
    const int count = document.ChildCount();
    QList<qint32> every;
    // The id at each slot before taking, used later to check that the index points at the same
    // slots after the put-back.
    for (int slot = 0; slot < count; ++slot)
        every.append(document.ChildAt(slot).AttributeValue(F::TaskID).toInt());

    // The second round checks that taking and putting back repeat cleanly on a restored document.
    for (int round = 0; round < 2; ++round) {
        const SavedTasks saved = document.TakeTasks(ids);
        QCOMPARE(QList<qint32>(saved.Places().begin(), saved.Places().end()), places);
        QCOMPARE(document.ChildCount(), count - int(places.size()));
        for (const qint32 id : ids)
            QVERIFY(document.FindTask(id).isNull());
        QStringList rows;
        // The saved tasks visit one row per task taken.
        saved.VisitTaskRows([&](const TaskRow &row) {
            rows.append(QStringLiteral("%1 %2 %3").arg(row.taskId).arg(row.done).arg(QString::fromUtf8(row.description)));
        });
        QCOMPARE(rows.size(), places.size());

        document.PutBackTasks(saved);
        // Putting back restores the bytes, and each id again maps to the child at its old slot.
        QCOMPARE(document.ToBytes(), before);
        for (int slot = 0; slot < count; ++slot) {
            QCOMPARE(document.FindTask(every[slot]), document.ChildAt(slot));
        }
    }
    // Tasks added after a put-back come last with the next id.
    const ProjectDocument::TaskAdded added = document.AppendTask({QStringLiteral("Später"), QString(), 0});
    QVERIFY(added.result);
    QCOMPARE(document.ChildAt(count), document.FindTask(added.taskId));
}

void TestTaskRules::copiedTasksReplaceRewrittenOnes()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(Allotment));
    const QByteArray before = document.ToBytes();
    const QList<qint32> ids{3, 30};
    // Copying leaves the document untouched; copies taken before and after the edits let TakeTasks
    // and PutBackTasks swap one state for the other.
    const SavedTasks original = document.CopyTasks(ids);
    QCOMPARE(document.ToBytes(), before);

    QVERIFY(document.RewriteTask(3, {QStringLiteral("Neu"), QStringLiteral("ß"), 1}));
    QVERIFY(document.SetTaskDone(30, 1));
    const QByteArray changed = document.ToBytes();
    const SavedTasks rewritten = document.CopyTasks(ids);

    // Undo, redo and undo again, as a user would go back and forth.
    document.TakeTasks(ids);
    document.PutBackTasks(original);
    QCOMPARE(document.ToBytes(), before);
    document.TakeTasks(ids);
    document.PutBackTasks(rewritten);
    QCOMPARE(document.ToBytes(), changed);
    document.TakeTasks(ids);
    document.PutBackTasks(original);
    QCOMPARE(document.ToBytes(), before);
    QCOMPARE(document.ReadTask(3)->description, QString::fromUtf8("Pflanzen gießen"));
}

void TestTaskRules::undoneAddNeverFreesItsId()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(withLines(Allotment, "NextTaskID=\"31\"", "NextTaskID=\"0031\"")));
    const QByteArray before = document.ToBytes();
    // The root is copied while the counter reads "0031".
    const SavedRoot root = document.CopyRoot();

    const ProjectDocument::TaskAdded first = document.AppendTask({QStringLiteral("Erbsen"), QString(), 0});
    QCOMPARE(first.taskId, 31);
    const QList<qint32> added{first.taskId};
    document.TakeTasks(added);
    document.PutBackRoot(root);
    // The file is as it was but for the counter, which stays past id 31, so
    // that a save and a reopening never give it out again either ...
    QCOMPARE(document.ToBytes(), QByteArray(before).replace("NextTaskID=\"0031\"", "NextTaskID=\"32\""));
    QCOMPARE(document.NextTaskID(), 32);

    // ... and id 31 is not given out again while the document lives.
    const ProjectDocument::TaskAdded second = document.AppendTask({QStringLiteral("Bohnen"), QString(), 0});
    // Id 31 stays used: the next append takes 32, writes it as plain "32", and 31 is not found.
    QCOMPARE(second.taskId, 32);
    QCOMPARE(document.FindTask(32).AttributeValue(F::TaskID), QStringLiteral("32"));
    QCOMPARE(document.NextTaskID(), 33);
    QVERIFY(document.FindTask(31).isNull());
}

QTEST_GUILESS_MAIN(TestTaskRules)
#include "tst_taskrules.moc"
