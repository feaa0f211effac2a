// Every kind of command makes one change that undo, redo and a replay of the
// recovery journal all give back exactly: the same document bytes and the
// same list rows.
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/RecordedChange.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/frmProject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableView>
#include <QUndoStack>

#include <functional>

namespace {

// Written as the program writes; one task keeps an attribute of its own,
// and a comment follows the last task, where new tasks at the end go after it.
const QByteArray Weinberg = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Weinberg" NextTaskID="12">
	<Task Description="Reben schneiden" Details="März" Done="0" TaskID="1" />
	<Task Description="Drähte spannen" Details="" Done="1" TaskID="3" />
	<Task TaskID="4" Lage="Süd" Done="0" Details="steil" Description="Lese — Ende Sept." />
	<Task Description="Fässer 🍷 reinigen" Details="" Done="1" TaskID="6" />
	<Task Description="Étiquettes drucken" Details="&quot;A5&quot;" Done="0" TaskID="7" />
	<Task Description="漢字の札" Details="" Done="0" TaskID="11" />
	<!-- ende -->
</TaskmereProject>
)";

using Command = std::function<void(frmProject *)>;

// The list control's own table view, found as its child, so the test drives it as a user would.
QTableView *tableOf(frmProject *window)
{
    return window->lstProjects->findChild<QTableView *>();
}

// Selects columns 0 and 1 of each given row and makes the first row current. rows must not be
// empty, because first() is read. NoUpdate moves the current index without touching the selection,
// which ClearAndSelect then replaces as a whole.
void choose(frmProject *window, const QList<int> &rows)
{
    QTableView *table = tableOf(window);
    QItemSelection selection;
    for (const int row : rows)
        selection.select(table->model()->index(row, 0), table->model()->index(row, 1));
    table->selectionModel()->setCurrentIndex(table->model()->index(rows.first(), 1), QItemSelectionModel::NoUpdate);
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Shortcuts reach only the active window. A failed QVERIFY returns from this helper alone, so
// callers see it through QTest::currentTestFailed().
void press(frmProject *window, const QKeySequence &keys)
{
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    QTest::keySequence(window, keys);
}

// Each row's tick, task id and description, as the list shows it.
QStringList listRows(const ListControl &list)
{
    QStringList rows;
    for (int row = 0; row < list.RowCount(); ++row)
        rows.append(QStringLiteral("%1 %2 %3").arg(list.CellCheck(row, 1)).arg(list.RowData(row)).arg(list.CellText(row, 2)));
    return rows;
}

// The same for the document's tasks: the list must mirror them.
QStringList documentRows(const ProjectDocument &document)
{
    QStringList rows;
    document.VisitTaskRows([&](const TaskRow &task) {
        // Task 3, which is done, gives "1 3 Drähte spannen", the same form listRows builds.
        rows.append(QStringLiteral("%1 %2 %3").arg(task.done ? 1 : 0).arg(task.taskId).arg(QString::fromUtf8(task.description)));
    });
    return rows;
}

// The steps as the journal keeps them, read back and replayed on the
// project as it stood.
QByteArray replayed(const QByteArray &from, const RecordedChange &steps)
{
    // Each failure returns a marker text instead of bytes, so the QCOMPARE against real bytes
    // fails and names the step. Encoding and then decoding makes the replay run on exactly what
    // the journal would store.
    ProjectDocument document;
    if (!document.LoadFromBytes(from))
        return "not loaded";
    const std::optional<RecordedChange> decoded = DecodeChange(EncodeChange(steps));
    if (!decoded)
        return "not decoded";
    if (const Result applied = ApplyChange(document, *decoded); !applied)
        return applied.message().toUtf8();
    return document.ToBytes();
}

} // namespace

class TestChangeTable : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void eachCommandIsOneChangeGivenBackExactly_data();
    void eachCommandIsOneChangeGivenBackExactly();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
};

// The clipboard is cleared so that a paste row's text cannot reach the next row. Windows go before
// the program folder, and the comparison comes last, so a dialog left unanswered fails the test
// only after teardown.
void TestChangeTable::cleanup()
{
    QGuiApplication::clipboard()->clear();
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

void TestChangeTable::eachCommandIsOneChangeGivenBackExactly_data()
{
    QTest::addColumn<Command>("command");
    QTest::addColumn<QString>("name");
    // An undone new task's id stays given out, in the file too.
    QTest::addColumn<int>("nextTaskIdUndone");
    // Weinberg's NextTaskID is 12, so the new task gets 12 and the counter becomes 13, which undo
    // keeps.
    QTest::newRow("add") << Command([](frmProject *window) {
        qint32 taskId = 0;
        QVERIFY(window->saveNewTask({QStringLiteral("Kork bestellen"), QStringLiteral("Ø 24 mm"), 1}, taskId));
        QCOMPARE(taskId, 12);
    }) << "Add Task" << 13;
    QTest::newRow("edit") << Command([](frmProject *window) {
        window->lstProjects->SetCurrentRow(2);
        QVERIFY(window->saveEditedTask(4, {QStringLiteral("Lese früh"), QStringLiteral("Nord\r\nSüd"), 1}));
    }) << "Edit Task" << 12;
    // Row 4 is task 7, Étiquettes drucken, which is not done.
    QTest::newRow("tick") << Command([](frmProject *window) {
        choose(window, {4});
        QTest::keyClick(tableOf(window), Qt::Key_Space);
    }) << "Tick" << 12;
    // Rows 0, 2 and 5 are tasks 1, 4 and 11, none of them done.
    QTest::newRow("bulk tick") << Command([](frmProject *window) {
        choose(window, {0, 2, 5});
        QTest::keyClick(tableOf(window), Qt::Key_Space);
    }) << "Tick 3 Tasks" << 12;
    // Rows 1 and 4 are tasks 3 and 7; the confirmation is answered Yes.
    QTest::newRow("remove") << Command([](frmProject *window) {
        choose(window, {1, 4});
        WindowSupport::MessageBoxAnswerer yes({QMessageBox::Yes});
        QTest::keyClick(tableOf(window), Qt::Key_Delete);
        QTRY_COMPARE(yes.titles(), QStringList{"Remove Task(s)?"});
    }) << "Remove 2 Tasks" << 12;
    // Tasks 3 and 6 are the done ones, so two go, under the same undo text as a removal by choice.
    QTest::newRow("remove done") << Command([](frmProject *window) {
        WindowSupport::MessageBoxAnswerer yes({QMessageBox::Yes});
        press(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        QTRY_COMPARE(yes.titles(), QStringList{"Remove Done Tasks?"});
    }) << "Remove 2 Tasks" << 12;
    // Rows 3 and 5 are tasks 6 and 11.
    QTest::newRow("move") << Command([](frmProject *window) {
        choose(window, {3, 5});
        press(window, QKeySequence(Qt::ALT | Qt::Key_Home));
    }) << "Move to Top" << 12;
    // Two checklist lines, the second ticked, become tasks 12 and 13, which moves the counter to
    // 14.
    QTest::newRow("paste") << Command([](frmProject *window) {
        QGuiApplication::clipboard()->setText(QStringLiteral("- [ ] Flaschen spülen\n- [x] Keller lüften 🧹\n"));
        choose(window, {2});
        press(window, QKeySequence::Paste);
    }) << "Paste 2 Tasks" << 14;
    // With no current row the tasks go at the end, past the comment that follows the last task.
    QTest::newRow("paste at end") << Command([](frmProject *window) {
        QGuiApplication::clipboard()->setText(QStringLiteral("Trauben wiegen\nMost kosten"));
        window->lstProjects->SetCurrentRow(-1);
        press(window, QKeySequence::Paste);
    }) << "Paste 2 Tasks" << 14;
    // Tasks 1 and 11 go to the clipboard; the history counts the cut as a removal.
    QTest::newRow("cut") << Command([](frmProject *window) {
        choose(window, {0, 5});
        press(window, QKeySequence::Cut);
    }) << "Remove 2 Tasks" << 12;
}

void TestChangeTable::eachCommandIsOneChangeGivenBackExactly()
{
    QFETCH(Command, command);
    QFETCH(QString, name);
    QFETCH(int, nextTaskIdUndone);
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    const QString path = m_program->project(QStringLiteral("Weinberg.tlx"));
    QVERIFY(TestSupport::writeFile(path, Weinberg));
    frmProject *window = WindowSupport::openProjectWindow(path);
    QVERIFY(window);
    // The window's undo stack; each command must push exactly one entry.
    auto *history = window->findChild<QUndoStack *>();
    const ListControl &list = *window->lstProjects;
    const QByteArray before = window->XMLProject->ToBytes();
    const QStringList rowsBefore = listRows(list);
    QCOMPARE(rowsBefore, documentRows(*window->XMLProject));

    command(window);
    // Checks that fail inside the command return only from the lambda, so the test stops here
    // before going on.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(history->count(), 1);
    QCOMPARE(history->undoText(), name);
    const QByteArray after = window->XMLProject->ToBytes();
    const QStringList rowsAfter = listRows(list);
    QVERIFY(after != before);
    QCOMPARE(rowsAfter, documentRows(*window->XMLProject));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Weinberg.tlx*"));

    // The history carries the change itself, as the journal keeps it.
    const TaskListChange &change = static_cast<const ChangeCommand *>(history->command(0))->change();
    // Replaying the forward steps on the starting bytes must give exactly the bytes the command
    // made.
    QCOMPARE(replayed(before, change.forward), after);
    // Undo restores the starting bytes except for the counter. After add, NextTaskID="12" becomes
    // "13"; for commands that give out no id the value stays 12, and the replace changes nothing.
    const QByteArray undone = QByteArray(before).replace("NextTaskID=\"12\"", "NextTaskID=\"" + QByteArray::number(nextTaskIdUndone) + '"');
    QCOMPARE(replayed(after, change.backward), undone);

    // Ctrl+Z must give the backward replay's bytes, bring back the rows as they were and drop the
    // * from the title.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->XMLProject->ToBytes(), undone);
    QCOMPARE(listRows(list), rowsBefore);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Weinberg.tlx"));

    // Ctrl+Y must bring back exactly the bytes and rows the command made.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(window->XMLProject->ToBytes(), after);
    QCOMPARE(listRows(list), rowsAfter);
}

QTEST_MAIN(TestChangeTable)
#include "tst_changetable.moc"
