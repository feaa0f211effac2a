/*
 * Checks ProjectDocument end to end. It loads and saves project XML and round-trips every value,
 * keeps attributes in a fixed order after each kind of edit, issues ids from the NextTaskID
 * counter up to a limit, and looks tasks up by number whatever order the file uses. Inserting,
 * appending, rewriting, taking, putting back and removing tasks are checked, and so is the running
 * task byte count. WriteFileAtomically must leave the old file whole when a write fails. The
 * addTask helper adds one task through the element API, and loadedProject loads a project by name
 * and primes the byte count. After most changes, VERIFY_TASK_INDEX checks that the document's id
 * index still matches its tree.
 */
#include "TestSupport.h"
#include "document/AtomicSave.h"
#include "document/NewProject.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QTest>
#include <limits>

namespace F = ProjectFormat;

// The index of tasks must match the tree after every change.
#define VERIFY_TASK_INDEX(document) QVERIFY2((document).TaskIndexProblem().isEmpty(), qPrintable((document).TaskIndexProblem()))

class TestProjectDocument : public QObject
{
    Q_OBJECT

private slots:
    void roundTripKeepsEveryValue_data();
    void roundTripKeepsEveryValue();
    void lineBreaksAreSavedAsCharacterReferences();
    void guideSaysHowEachCharacterIsWritten_data();
    void guideSaysHowEachCharacterIsWritten();
    void attributeOrderAfterEachChange();
    void newTasksTakeTheCounterAndIdsNeverComeBack();
    void largestIdRefusesANewTask();
    void insertedTasksTakeTheirPlaceAndTheNextIds();
    void insertRefusesTasksBeyondTheLargestId();
    void taskBytesFollowEveryChange();
    void findTaskComparesNumbers_data();
    void findTaskComparesNumbers();
    void removeTasksInOnePassKeepsTheRest();
    void removeTasksIgnoresUnknownIds();
    void removingEveryTaskKeepsTheRoot();
    void removeTasksFromAFileWithIdsOutOfOrder_data();
    void removeTasksFromAFileWithIdsOutOfOrder();
    void failedSaveLeavesTheOldFileIntact_data();
    void failedSaveLeavesTheOldFileIntact();
    void interruptedWriteLeavesTheOldFileIntact();

private:
    TestSupport::ProgramFolder m_program;
};

// Builds a task the way the program adds one. The counter's text becomes the TaskID unchanged, so
// "007" stays "007". The attributes go in the order Description, Details, Done, TaskID. The
// counter is then removed and added again, so it stays last among the root attributes and holds
// the numeric id plus one ("007" gives "8").
static void addTask(ProjectDocument &document, const QString &description, const QString &details, const QString &done)
{
    TaskElement root = document.Root();
    const QString id = root.AttributeValue(F::NextTaskID);
    TaskElement task = document.NewChild(F::TaskTag, QString());
    task.AddAttribute(F::Description, description);
    task.AddAttribute(F::Details, details);
    task.AddAttribute(F::Done, done);
    task.AddAttribute(F::TaskID, id);
    root.RemoveAttribute(F::NextTaskID);
    root.AddAttribute(F::NextTaskID, QString::number(id.toInt() + 1));
    VERIFY_TASK_INDEX(document);
}

// Returns an empty string on success; otherwise it returns the load message, or the index problem
// when the load worked but the index does not match.
static QString loadedProject(const QString &projectName, ProjectDocument &document)
{
    const QString path = ProjectFilePath(projectName);
    const Result loaded = document.LoadFromFile(path);
    // Counted now, the bytes must follow every later change.
    document.TaskBytes();
    // An index mismatch right after loading counts as a failure, even though LoadFromFile
    // succeeded.
    if (loaded && !document.TaskIndexProblem().isEmpty())
        return document.TaskIndexProblem();
    return loaded ? QString() : loaded.message();
}

void TestProjectDocument::roundTripKeepsEveryValue_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("details");
    QTest::newRow("markup characters") << "Fish & Chips <b> \"quoted\" 'single'" << "a > b && c < d";
    QTest::newRow("line breaks") << "Notes" << "first\r\nsecond\r\n\r\nfourth";
    // The row mixes a lone LF and a lone CR with the CRLF pair, because each must be saved and
    // read back separately.
    QTest::newRow("tabs and blanks") << "  padded\t" << "\tindented\n  lone LF and lone CR\r end ";
    QTest::newRow("non-ASCII") << QString::fromUtf8("Café 漢字 🚀") << QString::fromUtf8("naïve façade — 😀");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("longest notes") << QString(50, QLatin1Char('D')) << QString(30000, QLatin1Char('n'));
    // Text that looks like an entity must be escaped again on save, not kept as a reference.
    QTest::newRow("entity-like text") << "&amp; &lt;" << "&#13; &unknown;";
}

void TestProjectDocument::roundTripKeepsEveryValue()
{
    QFETCH(QString, description);
    QFETCH(QString, details);
    // Each row makes the project anew; a create never replaces a file.
    QFile::remove(ProjectFilePath(QStringLiteral("Round Trip")));
    QVERIFY(CreateProject(QStringLiteral("Round Trip"), false));
    ProjectDocument document;
    QCOMPARE(loadedProject("Round Trip", document), QString());
    addTask(document, description, details, QStringLiteral("1"));
    addTask(document, QStringLiteral("second"), QString(), QStringLiteral("0"));
    // The save goes to the same path the project was created at, so it replaces the project file.
    QVERIFY(document.SaveToFile(ProjectFilePath("Round Trip")));

    ProjectDocument reloaded;
    QCOMPARE(loadedProject("Round Trip", reloaded), QString());
    // Saving the reloaded document gives the same bytes, so a load-and-save cycle changes nothing.
    QCOMPARE(reloaded.ToBytes(), document.ToBytes());
    QCOMPARE(reloaded.ChildCount(), 2);
    QCOMPARE(reloaded.Root().AttributeValue(F::ProjectName), QStringLiteral("Round Trip"));
    // The two added tasks move the counter from 1 to 3.
    QCOMPARE(reloaded.Root().AttributeValue(F::NextTaskID), QStringLiteral("3"));
    const TaskElement task = reloaded.ChildAt(0);
    QCOMPARE(task.AttributeValue(F::Description), description);
    QCOMPARE(task.AttributeValue(F::Details), details);
    QCOMPARE(task.AttributeValue(F::Done), QStringLiteral("1"));
    QCOMPARE(task.AttributeValue(F::TaskID), QStringLiteral("1"));
}

void TestProjectDocument::lineBreaksAreSavedAsCharacterReferences()
{
    ProjectDocument document;
    document.Root().AddAttribute(F::NextTaskID, QStringLiteral("1"));
    addTask(document, QStringLiteral("t"), QStringLiteral("one\r\ntwo\tthree"), QStringLiteral("0"));
    const QByteArray saved = document.ToBytes();
    // CR, LF and tab go out as numeric character references; written literally, XML attribute
    // normalization would turn them into spaces on load.
    QVERIFY2(saved.contains("one&#13;&#10;two&#09;three"), saved.constData());
}

void TestProjectDocument::guideSaysHowEachCharacterIsWritten_data()
{
    QTest::addColumn<QChar>("character");
    QTest::newRow("ampersand") << QChar(QLatin1Char('&'));
    QTest::newRow("less-than") << QChar(QLatin1Char('<'));
    QTest::newRow("greater-than") << QChar(QLatin1Char('>'));
    // The quotation mark also delimits attribute values, so it must be escaped inside them.
    QTest::newRow("quotation mark") << QChar(QLatin1Char('"'));
}

// People who edit files by hand go by the guide, so it must tell how this
// program really writes each character of a value.
void TestProjectDocument::guideSaysHowEachCharacterIsWritten()
{
    QFETCH(QChar, character);

    ProjectDocument document;
    document.Root().AddAttribute(F::NextTaskID, QStringLiteral("1"));
    addTask(document, QStringLiteral("Über") + character + QStringLiteral("Ende"), QString(), QStringLiteral("0"));
    const QString saved = QString::fromUtf8(document.ToBytes());
    // The 4 is the length of "Über" in UTF-16 units, so the match starts just after it.
    const qsizetype from = saved.indexOf(QStringLiteral("Über")) + 4;
    // What lies between "Über" and "Ende" is exactly how the character was written.
    const QString written = saved.mid(from, saved.indexOf(QStringLiteral("Ende"), from) - from);

    // The guide is read from the build output folder, next to the program.
    const QString guide = QString::fromUtf8(TestSupport::readFile(QStringLiteral(TASKMERE_BIN_DIR "/TaskmereGuide.html")));
    QVERIFY(!guide.isEmpty());
    // The ampersand is replaced first, so the entities added for < and > are not escaped twice.
    const auto html = [](QString text) {
        return text.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;")).replace(QLatin1Char('>'), QLatin1String("&gt;"));
    };
    const QString shown = QStringLiteral("<code>%1</code> is written as ").arg(html(QString(character)));
    // For example, & written as &amp; gives the expected text "<code>&amp;</code> is written as
    // <code>&amp;amp;</code>"; a character left unchanged expects "is written as it is".
    const QString claim = written == QString(character) ? shown + QStringLiteral("it is")
                                                        : shown + QStringLiteral("<code>%1</code>").arg(html(written));
    // simplified() collapses runs of whitespace, so line wrapping in the HTML does not affect the
    // match.
    QVERIFY2(guide.simplified().contains(claim), qPrintable(QStringLiteral("written as %1; the guide lacks: %2").arg(written, claim)));
}

void TestProjectDocument::attributeOrderAfterEachChange()
{
    QVERIFY(CreateProject(QStringLiteral("Order"), true));
    ProjectDocument document;
    QCOMPARE(loadedProject("Order", document), QString());
    const QStringList taskOrder = {"Description", "Details", "Done", "TaskID"};
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(document.ChildAt(0).AttributeNames(), taskOrder);

    // New task: the counter is written again, so it stands last.
    document.Root().RemoveAttribute(F::NextTaskID);
    // Re-adding the counter puts it back after ProjectName before the new task is added.
    document.Root().AddAttribute(F::NextTaskID, QStringLiteral("11"));
    addTask(document, QStringLiteral("new"), QString(), QStringLiteral("0"));
    QCOMPARE(document.ChildAt(10).AttributeNames(), taskOrder);
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));

    // Done toggled in the list: removed and added again.
    TaskElement toggled = document.FindTask(3);
    toggled.RemoveAttribute(F::Done);
    toggled.AddAttribute(F::Done, QStringLiteral("1"));
    VERIFY_TASK_INDEX(document);
    QCOMPARE(toggled.AttributeNames(), (QStringList{"Description", "Details", "TaskID", "Done"}));

    // Edited: every attribute written anew, anything else dropped.
    TaskElement edited = document.FindTask(5);
    // The extra attribute shows that RemoveAllAttributes drops attributes the program does not
    // know too.
    edited.AddAttribute("Extra", QStringLiteral("hand-made"));
    edited.RemoveAllAttributes();
    edited.AddAttribute(F::Description, QStringLiteral("edited"));
    edited.AddAttribute(F::Details, QString());
    edited.AddAttribute(F::Done, QStringLiteral("0"));
    edited.AddAttribute(F::TaskID, QStringLiteral("5"));
    VERIFY_TASK_INDEX(document);
    QCOMPARE(edited.AttributeNames(), taskOrder);
    // The index still finds the same element after every attribute, TaskID included, was written
    // again.
    QCOMPARE(document.FindTask(5), edited);

    // Removal leaves the others in order.
    const qint32 removed[] = {2};
    // Removing id 2 makes id 3, the toggled task, child 1; its attribute order must survive the
    // save.
    document.RemoveTasks(removed);
    VERIFY_TASK_INDEX(document);
    QVERIFY(document.SaveToFile(ProjectFilePath("Order")));
    ProjectDocument reloaded;
    QCOMPARE(loadedProject("Order", reloaded), QString());
    QCOMPARE(reloaded.ChildCount(), 10);
    QCOMPARE(reloaded.ChildAt(1).AttributeNames(), (QStringList{"Description", "Details", "TaskID", "Done"}));
    QCOMPARE(reloaded.ChildAt(1).AttributeValue(F::TaskID), QStringLiteral("3"));
    // Child 3 is id 5, the edited task, back in the standard order.
    QCOMPARE(reloaded.ChildAt(3).AttributeNames(), taskOrder);
    QCOMPARE(reloaded.ChildAt(3).AttributeValue(F::Description), QStringLiteral("edited"));
}

void TestProjectDocument::newTasksTakeTheCounterAndIdsNeverComeBack()
{
    QVERIFY(CreateProject(QStringLiteral("Ids"), true));
    ProjectDocument document;
    QCOMPARE(loadedProject("Ids", document), QString());
    // NextTaskID gives the counter as a number.
    QCOMPARE(document.NextTaskID(), 11);
    addTask(document, QStringLiteral("first new"), QString(), QStringLiteral("0"));
    QCOMPARE(document.ChildAt(10).AttributeValue(F::TaskID), QStringLiteral("11"));
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("12"));

    const qint32 removed[] = {3, 4, 11};
    document.RemoveTasks(removed);
    VERIFY_TASK_INDEX(document);
    // The new task gets 12, not 11: removing the task with the highest id does not lower the
    // counter.
    addTask(document, QStringLiteral("after removal"), QString(), QStringLiteral("0"));
    QCOMPARE(document.ChildAt(document.ChildCount() - 1).AttributeValue(F::TaskID), QStringLiteral("12"));
    QVERIFY(document.FindTask(3).isNull());
    QVERIFY(document.FindTask(11).isNull());
    QCOMPARE(document.FindTask(12).AttributeValue(F::Description), QStringLiteral("after removal"));
}

namespace {

// The counter is written with leading zeros, the ids 2, 4 and 6 leave gaps, and the values hold
// non-ASCII text and an escaped ampersand.
const QByteArray ThreeTasks = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Garten" NextTaskID="007">
	<Task Description="Beete graben" Details="" Done="0" TaskID="2" />
	<Task Description="Семена" Details="a &amp; b" Done="1" TaskID="4" />
	<Task Description="種をまく" Details="" Done="0" TaskID="6" />
</TaskmereProject>
)";

// Collects the ids in tree order through VisitTaskRows.
QList<qint32> idsOf(const ProjectDocument &document)
{
    QList<qint32> ids;
    document.VisitTaskRows([&](const TaskRow &task) { ids.append(task.taskId); });
    return ids;
}

} // namespace

void TestProjectDocument::insertedTasksTakeTheirPlaceAndTheNextIds()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(ThreeTasks));
    const std::vector<TaskContent> pasted{{QStringLiteral("Zaun <streichen>"), QStringLiteral("grün\r\nblau"), 1},
                                          {QStringLiteral("Café"), QString(), 0}};
    // Position 1 places the pasted tasks after the first child.
    const ProjectDocument::TasksInserted inserted = document.InsertTasks(1, pasted);
    QVERIFY(inserted.result);
    // Ids come from the counter "007": 7, then 8.
    QCOMPARE(inserted.taskIds, (std::vector<qint32>{7, 8}));
    QCOMPARE(idsOf(document), (QList<qint32>{2, 7, 8, 4, 6}));
    VERIFY_TASK_INDEX(document);
    // The first keeps the counter's text, as one added task does.
    const QByteArray saved = document.ToBytes();
    // The first inserted task keeps the counter text "007" as its TaskID, while the second is
    // written as "8". In values, < is escaped and > is not.
    QVERIFY2(saved.contains("Description=\"Zaun &lt;streichen>\" Details=\"grün&#13;&#10;blau\" Done=\"1\" TaskID=\"007\""),
             saved.constData());
    QVERIFY(saved.contains("Description=\"Café\" Details=\"\" Done=\"0\" TaskID=\"8\""));
    // The counter ends one past the last id issued.
    QCOMPARE(document.NextTaskID(), 9);
    // Other tasks keep their values; ReadTask finds them by id.
    QCOMPARE(document.ReadTask(4)->description, QStringLiteral("Семена"));
    // At the top and at the end too.
    QVERIFY(document.InsertTasks(0, pasted).result);
    QVERIFY(document.InsertTasks(document.ChildCount(), pasted).result);
    QCOMPARE(idsOf(document), (QList<qint32>{9, 10, 2, 7, 8, 4, 6, 11, 12}));
    VERIFY_TASK_INDEX(document);
    // A position beyond the child count is refused, and no task is added.
    QVERIFY(!document.InsertTasks(99, pasted).result);
    QCOMPARE(document.ChildCount(), 9);
}

void TestProjectDocument::insertRefusesTasksBeyondTheLargestId()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(ThreeTasks));
    const qint32 largest = std::numeric_limits<qint32>::max();
    document.Root().RemoveAttribute(F::NextTaskID);
    // With the counter at max - 2, only max - 2 and max - 1 remain; the largest value itself is
    // never issued.
    document.Root().AddAttribute(F::NextTaskID, QString::number(largest - 2));
    const QByteArray before = document.ToBytes();
    const std::vector<TaskContent> three(3, TaskContent{QStringLiteral("eins"), QString(), 0});
    const ProjectDocument::TasksInserted refused = document.InsertTasks(1, three);
    QVERIFY(!refused.result);
    // The message tells how many tasks would still fit.
    QVERIFY2(refused.result.message().contains(QStringLiteral("only 2 more tasks")), qPrintable(refused.result.message()));
    // The refusal is all or nothing: the document bytes are unchanged.
    QCOMPARE(document.ToBytes(), before);
    VERIFY_TASK_INDEX(document);
    // Two still fit, the last of them under the largest id but one.
    const ProjectDocument::TasksInserted two = document.InsertTasks(3, std::span(three).first(2));
    QVERIFY(two.result);
    QCOMPARE(two.taskIds, (std::vector<qint32>{largest - 2, largest - 1}));
    // After both are used, the counter stands at the largest value and no room is left.
    QVERIFY(!document.CheckRoomForNewTask());
}

void TestProjectDocument::taskBytesFollowEveryChange()
{
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(ThreeTasks));
    const qint64 loaded = document.TaskBytes();
    // Each task element takes more than 64 bytes, so three loaded tasks exceed 3 * 64.
    QVERIFY(loaded > 3 * 64);
    // Each kind of change, then the count against one made afresh.
    QVERIFY(document.InsertTasks(1, std::vector<TaskContent>{{QStringLiteral("A & B"), QStringLiteral("\"x\"\t"), 0}}).result);
    VERIFY_TASK_INDEX(document);
    QVERIFY(document.AppendTask({QStringLiteral("Kürbis"), QStringLiteral("<gross>"), 0}).result);
    VERIFY_TASK_INDEX(document);
    QVERIFY(document.RewriteTask(4, {QStringLiteral("Семена купить"), QStringLiteral("в магазине"), 1}));
    QVERIFY(document.SetTaskDone(2, 1));
    VERIFY_TASK_INDEX(document);
    // TakeTasks returns what PutBackTasks needs to restore the same tasks.
    const SavedTasks taken = document.TakeTasks(std::vector<qint32>{2, 6});
    VERIFY_TASK_INDEX(document);
    document.PutBackTasks(taken);
    VERIFY_TASK_INDEX(document);
    // Id 7 is the task inserted first, from the counter "007".
    document.RemoveTasks(std::vector<qint32>{7});
    document.FindTask(4).RemoveFromTree();
    VERIFY_TASK_INDEX(document);
    ProjectDocument reloaded;
    QVERIFY(reloaded.LoadFromBytes(document.ToBytes()));
    // The running count must equal the count made by loading the saved bytes afresh.
    QCOMPARE(document.TaskBytes(), reloaded.TaskBytes());
}

void TestProjectDocument::largestIdRefusesANewTask()
{
    ProjectDocument document;
    // An empty document with the counter at max - 1 has room for exactly one task.
    document.Root().AddAttribute(F::NextTaskID, QString::number(std::numeric_limits<qint32>::max() - 1));
    QVERIFY(document.CheckRoomForNewTask());
    // addTask sets the counter to max - 1 + 1, the largest qint32, which still fits without
    // overflow.
    addTask(document, QStringLiteral("last possible"), QString(), QStringLiteral("0"));
    const Result refused = document.CheckRoomForNewTask();
    QVERIFY(!refused);
    // The refusal message names the largest id.
    QVERIFY(refused.message().contains(QStringLiteral("2147483647")));
    QCOMPARE(document.FindTask(std::numeric_limits<qint32>::max() - 1).AttributeValue(F::Description),
             QStringLiteral("last possible"));
}

void TestProjectDocument::findTaskComparesNumbers_data()
{
    QTest::addColumn<QByteArray>("tasks");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("expected");
    // "007" must match 7 by number, not by text.
    const QByteArray ascending = R"(<Task Description="a" Details="" Done="0" TaskID="2"/>
        <Task Description="b" Details="" Done="0" TaskID="007"/><Task Description="c" Details="" Done="0" TaskID="9"/>)";
    // In this set ids are out of order, and " 7 " is padded with blanks.
    const QByteArray shuffled = R"(<Task Description="x" Details="" Done="0" TaskID="9"/>
        <Task Description="y" Details="" Done="0" TaskID=" 7 "/><Task Description="z" Details="" Done="0" TaskID="2"/>)";
    QTest::newRow("leading zeros") << ascending << 7 << "b";
    QTest::newRow("first") << ascending << 2 << "a";
    QTest::newRow("missing id") << ascending << 99 << QString();
    // No task has id 0, so the lookup yields a null element and an empty description.
    QTest::newRow("zero") << ascending << 0 << QString();
    QTest::newRow("unordered file") << shuffled << 2 << "z";
    QTest::newRow("unordered with blanks") << shuffled << 7 << "y";
    QTest::newRow("unordered missing") << shuffled << 8 << QString();
}

void TestProjectDocument::findTaskComparesNumbers()
{
    QFETCH(QByteArray, tasks);
    QFETCH(int, id);
    QFETCH(QString, expected);
    // The root is named P here, not TaskmereProject, and the file still loads.
    QVERIFY(TestSupport::writeFile(ProjectFilePath("Lookup"), "<P NextTaskID=\"10\">" + tasks + "</P>"));
    ProjectDocument document;
    QCOMPARE(loadedProject("Lookup", document), QString());
    QCOMPARE(document.FindTask(id).AttributeValue(F::Description), expected);
}

void TestProjectDocument::removeTasksInOnePassKeepsTheRest()
{
    QVERIFY(CreateProject(QStringLiteral("Remove"), true));
    ProjectDocument document;
    QCOMPARE(loadedProject("Remove", document), QString());
    // Task 6 is edited first to show that removal leaves the edited state of the remaining tasks
    // alone.
    document.FindTask(6).RemoveAttribute(F::Done);
    document.FindTask(6).AddAttribute(F::Done, QStringLiteral("1"));
    // The ids are given unsorted; removal still takes them all and keeps the rest in file order.
    const qint32 removed[] = {9, 1, 5};
    document.RemoveTasks(removed);
    VERIFY_TASK_INDEX(document);
    QStringList ids;
    for (int i = 0; i < document.ChildCount(); ++i)
        ids << document.ChildAt(i).AttributeValue(F::TaskID);
    QCOMPARE(ids, (QStringList{"2", "3", "4", "6", "7", "8", "10"}));
    QCOMPARE(document.FindTask(6).AttributeValue(F::Done), QStringLiteral("1"));
    QCOMPARE(document.FindTask(10).AttributeValue(F::Description), QStringLiteral("Send Mailing To Lists"));

    // A single element can leave the tree too.
    document.FindTask(7).RemoveFromTree();
    VERIFY_TASK_INDEX(document);
    QCOMPARE(document.ChildCount(), 6);
    QVERIFY(document.FindTask(7).isNull());
    // With 7 gone, child 4 is now id 8.
    QCOMPARE(document.ChildAt(4).AttributeValue(F::TaskID), QStringLiteral("8"));
}

void TestProjectDocument::removeTasksIgnoresUnknownIds()
{
    QVERIFY(CreateProject(QStringLiteral("Unknown"), true));
    ProjectDocument document;
    QCOMPARE(loadedProject("Unknown", document), QString());
    // Unknown, negative and zero ids are skipped; only id 3 is removed.
    const qint32 removed[] = {42, -1, 0, 3};
    document.RemoveTasks(removed);
    VERIFY_TASK_INDEX(document);
    QCOMPARE(document.ChildCount(), 9);
    QVERIFY(document.FindTask(3).isNull());
    QVERIFY(!document.FindTask(4).isNull());
}

// A file edited by hand can hold its ids in any order: removal and lookup
// must not rely on the order the program writes.
void TestProjectDocument::removeTasksFromAFileWithIdsOutOfOrder_data()
{
    QTest::addColumn<QList<qint32>>("removed");
    QTest::addColumn<QList<qint32>>("kept");
    QTest::newRow("two, ascending") << QList<qint32>{2, 9} << QList<qint32>{5, 7, 3};
    QTest::newRow("two, in file order") << QList<qint32>{9, 2} << QList<qint32>{5, 7, 3};
    QTest::newRow("first and last") << QList<qint32>{5, 3} << QList<qint32>{2, 9, 7};
    QTest::newRow("unknown among them") << QList<qint32>{4, 7, 0, 12} << QList<qint32>{5, 2, 9, 3};
    // File order is 5, 2, 9, 7, 3; each row lists the ids kept in that order.
    QTest::newRow("all") << QList<qint32>{3, 7, 9, 2, 5} << QList<qint32>{};
}

void TestProjectDocument::removeTasksFromAFileWithIdsOutOfOrder()
{
    QFETCH(QList<qint32>, removed);
    QFETCH(QList<qint32>, kept);
    const QByteArray file = R"(<P ProjectName="Unordnung" NextTaskID="10">
<Task Description="fünf" Details="" Done="0" TaskID="5"/><Task Description="zwei ✓" Details="" Done="1" TaskID="2"/>
<Task Description="neun" Details="" Done="0" TaskID="9"/><Task Description="sieben 🚀" Details="" Done="1" TaskID="7"/>
<Task Description="drei" Details="" Done="0" TaskID="3"/></P>)";
    ProjectDocument document;
    const Result loaded = document.LoadFromBytes(file);
    QVERIFY2(loaded, qPrintable(loaded.message()));
    VERIFY_TASK_INDEX(document);

    // RemoveTasks takes a QList as well as an array or vector.
    document.RemoveTasks(removed);
    VERIFY_TASK_INDEX(document);
    QList<qint32> ids;
    for (int i = 0; i < document.ChildCount(); ++i)
        ids << document.ChildAt(i).AttributeValue(F::TaskID).toInt();
    QCOMPARE(ids, kept);
    for (const qint32 id : {2, 3, 5, 7, 9})
        QCOMPARE(document.FindTask(id).isNull(), !kept.contains(id));

    // A new task takes the counter and is found next to the unordered ones.
    addTask(document, QStringLiteral("zehn"), QString(), QStringLiteral("0"));
    // The counter in the file is 10, so the new task gets id 10.
    QCOMPARE(document.FindTask(10).AttributeValue(F::Description), QStringLiteral("zehn"));
    QCOMPARE(document.ChildCount(), kept.size() + 1);
}

void TestProjectDocument::removingEveryTaskKeepsTheRoot()
{
    QVERIFY(CreateProject(QStringLiteral("Emptied"), true));
    ProjectDocument document;
    QCOMPARE(loadedProject("Emptied", document), QString());
    std::vector<qint32> all;
    for (qint32 id = 1; id <= 10; ++id)
        all.push_back(id);
    // Removing every id leaves a root with no children.
    document.RemoveTasks(all);
    QVERIFY(document.SaveToFile(ProjectFilePath("Emptied")));
    ProjectDocument reloaded;
    QCOMPARE(loadedProject("Emptied", reloaded), QString());
    QCOMPARE(reloaded.ChildCount(), 0);
    // The root keeps both attributes, and the counter stays at 11, so ids 1 to 10 are not issued
    // again.
    QCOMPARE(reloaded.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(reloaded.NextTaskID(), 11);
}

void TestProjectDocument::failedSaveLeavesTheOldFileIntact_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing folder") << "missing/Plan.tlx" << "does not exist";
    // The target path names an existing folder, which the save must neither replace nor write
    // into.
    QTest::newRow("path is a folder") << "AFolder.tlx" << "folder";
}

void TestProjectDocument::failedSaveLeavesTheOldFileIntact()
{
    QFETCH(QString, target);
    QFETCH(QString, reason);
    // The folder is made for each row; on the second row it already exists, which is harmless.
    QDir(ProjectsFolder()).mkdir(QStringLiteral("AFolder.tlx"));
    const QString path = ProjectsFolder() + target;
    ProjectDocument document;
    document.Root().AddAttribute(F::NextTaskID, QStringLiteral("1"));
    const Result saved = document.SaveToFile(path);
    QVERIFY(!saved);
    // The message holds the path with native separators.
    QVERIFY2(saved.message().contains(QDir::toNativeSeparators(path)), qPrintable(saved.message()));
    QVERIFY2(saved.message().contains(reason), qPrintable(saved.message()));
    QVERIFY(QFileInfo(ProjectsFolder() + "AFolder.tlx").isDir());
    // No file containing "Plan" is left behind, temporary files included, since filter matches
    // substrings.
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files).filter(QStringLiteral("Plan")), QStringList());
}

void TestProjectDocument::interruptedWriteLeavesTheOldFileIntact()
{
    const QString path = ProjectFilePath("Intact");
    QVERIFY(TestSupport::writeFile(path, "old content"));
    // The writer puts out part of the data and then returns false to report failure.
    const Result written = WriteFileAtomically(path, [](QIODevice &device) {
        device.write("half of the new");
        return false;
    });
    QVERIFY(!written);
    // The target keeps its old bytes after the failed write.
    QCOMPARE(TestSupport::readFile(path), QByteArray("old content"));
    // Hidden files are listed too, so a temporary file left beside the target would show up; only
    // Intact.tlx may remain.
    QCOMPARE(QDir(ProjectsFolder()).entryList({"Intact*", ".Intact*"}, QDir::Files | QDir::Hidden), QStringList{"Intact.tlx"});
}

QTEST_GUILESS_MAIN(TestProjectDocument)
#include "tst_projectdocument.moc"
