/*
 * Checks the project window's undo history through Qt Test. It covers the Edit menu, taking back
 * and redoing each kind of change, and ids that are never handed out twice. It also checks that
 * the title star and the save question follow the saved state, and what Open and a large removal
 * do to the history. init writes the Obstgarten fixture to disk before each test, and
 * openObstgarten opens it; make and makeBefore then change the project with keys and mouse, each
 * key going through press, which activates the window first. leave takes one of four ways out and
 * reports the boxes shown, and most checks compare document bytes and rowsOf output with the state
 * before.
 */
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/ProjectFormat.h"
#include "document/SideBySide.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QSet>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <tuple>
#include <utility>

namespace F = ProjectFormat;

namespace {

// Written as the program writes, so a save of the unchanged project gives
// these bytes back; the counter stands first and one task keeps an
// attribute of its own, which every undo must bring back in its place.
const QByteArray Obstgarten = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="9" ProjectName="Obstgarten">
	<Task Description="Äpfel pflücken" Details="Leiter&#13;&#10;Körbe" Done="0" TaskID="1" />
	<Task Description="Birnen — schneiden" Details="" Done="1" TaskID="2" />
	<Task TaskID="4" Colour="grün" Done="0" Details="" Description="Zaun &amp; Tor" />
	<Task Description="漢字のメモ" Details="" Done="0" TaskID="5" />
	<Task Description="Mulch 🍂" Details="&quot;fein&quot;" Done="1" TaskID="7" />
	<Task Description="Wasser" Details="" Done="0" TaskID="8" />
</TaskmereProject>
)";

// Written as the program writes, with enough tasks that removing every other
// one is a step the document and the list take back side by side; every
// seventh task keeps an attribute of its own.
QByteArray largeProject(int count)
{
    // Builds count tasks with ids 1 to count and NextTaskID one past them, e.g. 8 for seven tasks.
    QByteArray text = "<?xml version=\"1.0\"?>\n<TaskmereProject NextTaskID=\"" + QByteArray::number(count + 1)
                      + "\" ProjectName=\"Großer Garten\">\n";
    for (int id = 1; id <= count; ++id) {
        const QByteArray number = QByteArray::number(id);
        // Every seventh id (7, 14 and so on) gets Farbe, placed between Description and Details.
        const QByteArray own = id % 7 ? "" : " Farbe=\"grün\"";
        // Done is 1 for ids divisible by 3, so a third of the tasks, rounded down, are done.
        text += "\t<Task Description=\"Beet " + number + " — säen 🌱\"" + own + " Details=\"Reihe&#13;&#10;" + number
                + "\" Done=\"" + (id % 3 ? "0" : "1") + "\" TaskID=\"" + number + "\" />\n";
    }
    return text + "</TaskmereProject>\n";
}

// The changes make() carries out, each as a user would make it, on the fixture's rows 0 to 5 (ids
// 1, 2, 4, 5, 7, 8).
enum class Change { TickBySpace, ClearByMouse, Add, Edit, RemoveThree, RemoveOne };

// What the user did before leaving the project.
enum class Before { Tick, Add, Edit, Remove, Undo, Redo, UndoPastSave, RedoToSave };

// Every way of dropping the open document.
enum class WayOut { Open, MainMenu, Exit, CloseBox };

// How an Open can end without loading a file.
enum class OpenEnd { DialogCancelled, FileRefused };

// A key press as the user makes it: to the active window, where menu
// shortcuts work, which a closing dialog hands back a moment later.
void press(QWidget *window, const QKeySequence &keys)
{
    // The window is made active first and awaited; if it never becomes active, QVERIFY returns
    // before any key is sent.
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    QTest::keySequence(window, keys);
}

QStringList unmarked(QStringList rows)
{
    // Strips the marks rowsOf adds, so rows can be compared whatever is selected; the list comes
    // by value, so the caller's copy keeps its marks.
    return rows.replaceInStrings(QStringLiteral(" [selected]"), QString());
}

QAction *actionNamed(QWidget *window, const QString &prefix)
{
    // Returns the first action whose text starts with the prefix, so "&Undo" also finds "&Undo
    // Tick"; nullptr when none does.
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text().startsWith(prefix))
            return action;
    }
    return nullptr;
}

} // namespace

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void editMenuStandsBetweenFileAndHelp();
    void undoAndRedoEachChange_data();
    void undoAndRedoEachChange();
    void idsStayUniqueAcrossUndoAndRedo();
    void starFollowsTheSavedState_data();
    void starFollowsTheSavedState();
    void openStartsANewHistory();
    void refusedOpenKeepsTheHistory();
    void undoneIdsStayGivenOutOnDisk();
    void guardAsksExactlyWhenTheFileDiffers_data();
    void guardAsksExactlyWhenTheFileDiffers();
    void openThatEndsWithoutLoadingKeepsChangesUnsaved_data();
    void openThatEndsWithoutLoadingKeepsChangesUnsaved();
    void largeRemovalComesBackExactly();

private:
    frmProject *openObstgarten();
    // The QTableView inside the ListControl.
    QTableView *view(frmProject *window) { return window->lstProjects->findChild<QTableView *>(); }
    void make(frmProject *window, Change change);
    void makeBefore(frmProject *window, Before before);
    QStringList leave(frmProject *window, WayOut way, QMessageBox::StandardButton answer);
    void writeTask(frmProject *window, QKeySequence opener, const QString &description, bool tick);
    QStringList rowsOf(frmProject *window) const;
    QString undoText(frmProject *window) { return actionNamed(window, "&Undo")->text(); }

    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    // Path of Obstgarten.tlx in the test's program folder, written with the fixture before each
    // test.
    QString m_path;
};

void TestUndo::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_path = m_program->project(QStringLiteral("Obstgarten.tlx"));
    // Every test starts from the fixture bytes on disk; largeRemovalComesBackExactly overwrites
    // them before opening.
    QVERIFY(TestSupport::writeFile(m_path, Obstgarten));
}

void TestUndo::cleanup()
{
    Prompts::answerFileDialogsWith({});
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestUndo::openObstgarten()
{
    frmProject *window = WindowSupport::openProjectWindow(m_path);
    if (!window)
        qFatal("the project window did not open");
    // With WA_DeleteOnClose, a window closed by a way out is deleted as well.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

QStringList TestUndo::rowsOf(frmProject *window) const
{
    QStringList rows;
    const ListControl &list = *window->lstProjects;
    for (int row = 0; row < list.RowCount(); ++row)
        rows.append(QStringLiteral("%1 %2 %3").arg(list.CellCheck(row, 1)).arg(list.RowData(row)).arg(list.CellText(row, 2)));
    // One sweep over the selection, which may hold thousands of ranges.
    for (const int row : list.SelectedRows())
        rows[row] += QStringLiteral(" [selected]");
    return rows;
}

void TestUndo::writeTask(frmProject *window, QKeySequence opener, const QString &description, bool tick)
{
    // press() blocks while the modal frmTask runs its own event loop, so a timer firing inside
    // that loop fills the dialog in.
    QTimer typist;
    bool typed = false;
    typist.callOnTimeout([&] {
        auto *dialog = qobject_cast<frmTask *>(QApplication::activeModalWidget());
        // Ignores ticks before the dialog is up and any after the first fill, so Save is clicked
        // once.
        if (!dialog || typed)
            return;
        typed = true;
        auto *field = dialog->findChild<QLineEdit *>("txtDescription");
        // Typed as an input method would, since the text is not all ASCII.
        field->selectAll();
        field->insert(description);
        // chkComplete is clicked, toggling whatever state the dialog started with.
        if (tick)
            dialog->findChild<QCheckBox *>("chkComplete")->click();
        dialog->findChild<QPushButton *>("cmdSave")->click();
    });
    // Polls every 5 ms; the timer stops when it goes out of scope at return.
    typist.start(5);
    press(window, opener);
    // Waits until the dialog was filled and no modal widget remains, so the task is saved before
    // the caller goes on.
    QTRY_VERIFY(typed && !QApplication::activeModalWidget());
}

void TestUndo::make(frmProject *window, Change change)
{
    QTableView *table = view(window);
    switch (change) {
    case Change::TickBySpace:
        // Row 3 alone, as a click makes it: Space ticks every selected row.
        table->selectionModel()->setCurrentIndex(table->model()->index(3, 1),
                                                 QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::keyClick(table, Qt::Key_Space);
        break;
    case Change::ClearByMouse: {
        // Builds the style option the view would draw row 1 with, so the style reports where the
        // check indicator lies, and its centre is clicked; row 1 holds a done task, so the click
        // clears it.
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = table->visualRect(table->model()->index(1, 0));
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.widget = table;
        const QRect box = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, box.center());
        break;
    }
    case Change::Add:
        // Adds a ticked task, which in the fixture takes id 9.
        writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QString::fromUtf8("Kirschen ernten 🍒"), true);
        break;
    case Change::Edit:
        // Row 2 is the task whose attributes stand in another order and which carries its own
        // Colour attribute.
        window->lstProjects->SetCurrentRow(2);
        writeTask(window, QKeySequence(Qt::ALT | Qt::Key_E), QString::fromUtf8("Zaun streichen"), true);
        break;
    case Change::RemoveThree:
    case Change::RemoveOne: {
        QItemSelection selection;
        // RemoveThree takes rows 0, 2 and 3 (ids 1, 4, 5); RemoveOne takes row 5, the last (id 8).
        const QList<int> rows = change == Change::RemoveThree ? QList<int>{0, 2, 3} : QList<int>{5};
        for (const int row : rows)
            selection.select(table->model()->index(row, 0), table->model()->index(row, 1));
        // The current index is set first with NoUpdate; then ClearAndSelect replaces any selection
        // with exactly these rows.
        table->selectionModel()->setCurrentIndex(table->model()->index(rows.first(), 1), QItemSelectionModel::NoUpdate);
        table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
        press(window, QKeySequence(Qt::ALT | Qt::Key_R));
        // QTRY_COMPARE waits until the confirmation was shown and answered Yes, before the
        // answerer goes out of scope at break.
        QTRY_COMPARE(answerer.titles(), QStringList{"Remove Task(s)?"});
        break;
    }
    }
}

void TestUndo::editMenuStandsBetweenFileAndHelp()
{
    frmProject *window = openObstgarten();
    QStringList titles;
    for (QAction *menu : window->menuBar()->actions())
        titles.append(menu->text());
    // Menu titles in menu bar order, mnemonics included.
    QCOMPARE(titles, (QStringList{"&File", "E&dit", "&View", "&Help"}));

    QAction *undo = actionNamed(window, "&Undo");
    QAction *redo = actionNamed(window, "&Redo");
    QVERIFY(undo && redo);
    QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    QCOMPARE(redo->text(), QStringLiteral("&Redo"));
    // Both start disabled: a freshly opened project has no history.
    QVERIFY(!undo->isEnabled() && !redo->isEnabled());
    QCOMPARE(undo->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    QCOMPARE(redo->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));

    // Nothing to take back: the keys change nothing.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx"));
    // Still exactly the fixture's bytes.
    QCOMPARE(window->XMLProject->ToBytes(), Obstgarten);
}

void TestUndo::undoAndRedoEachChange_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("undoText");
    // Each row names a change and the Undo text it must leave, singular for one task and plural
    // for three.
    QTest::newRow("tick by Space") << Change::TickBySpace << "&Undo Tick";
    QTest::newRow("clear by mouse") << Change::ClearByMouse << "&Undo Clear Tick";
    QTest::newRow("add") << Change::Add << "&Undo Add Task";
    QTest::newRow("edit reordered task") << Change::Edit << "&Undo Edit Task";
    QTest::newRow("remove three") << Change::RemoveThree << "&Undo Remove 3 Tasks";
    QTest::newRow("remove the last") << Change::RemoveOne << "&Undo Remove 1 Task";
}

void TestUndo::undoAndRedoEachChange()
{
    QFETCH(Change, change);
    QFETCH(QString, undoText);
    frmProject *window = openObstgarten();
    const QStringList rowsBefore = rowsOf(window);
    const QString progressBefore = window->ProgressText();

    // Undoing an add gives back the file but for its counter: the id stays given out.
    const QByteArray undone = change == Change::Add ? QByteArray(Obstgarten).replace("NextTaskID=\"9\"", "NextTaskID=\"10\"")
                                                    : Obstgarten;
    make(window, change);
    const QByteArray changed = window->XMLProject->ToBytes();
    const QStringList rowsChanged = rowsOf(window);
    const QString progressChanged = window->ProgressText();
    // The change must alter the document bytes, or the undo checks below would prove nothing.
    QVERIFY(changed != Obstgarten);
    QCOMPARE(this->undoText(window), undoText);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx*"));

    // Two rounds of undo and redo: the first redoes with Ctrl+Y, the second with Ctrl+Shift+Z, so
    // both redo shortcuts are tried and a redone step is undone again.
    for (int round = 0; round < 2; ++round) {
        press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(window->XMLProject->ToBytes(), undone);
        QCOMPARE(window->ProgressText(), progressBefore);
        // After the undo the title has no star and the project is clean, even for Add, whose
        // counter still differs from the file's.
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx"));
        QVERIFY(!window->IsProjectDirty());
        QCOMPARE(this->undoText(window), QStringLiteral("&Undo"));
        // The Redo text mirrors the Undo text, e.g. "&Redo Tick".
        QCOMPARE(actionNamed(window, "&Redo")->text(), QString(undoText).replace("&Undo", "&Redo"));
        QStringList expected = unmarked(rowsBefore);
        if (change == Change::RemoveThree || change == Change::RemoveOne) {
            // The restored rows come back selected, and only they.
            for (const int row : change == Change::RemoveThree ? QList<int>{0, 2, 3} : QList<int>{5})
                expected[row] += " [selected]";
            QCOMPARE(rowsOf(window), expected);
        } else {
            // For the other changes the selection is not compared.
            QCOMPARE(unmarked(rowsOf(window)), expected);
        }

        const bool shiftZ = round == 1;
        press(window, shiftZ ? QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) : QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(window->XMLProject->ToBytes(), changed);
        QCOMPARE(unmarked(rowsOf(window)), unmarked(rowsChanged));
        QCOMPARE(window->ProgressText(), progressChanged);
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx*"));
        QVERIFY(window->IsProjectDirty());
    }
    // Back to the state on disk and saved: the file is what it was, byte for byte.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(TestSupport::readFile(m_path), undone);
    // Rows and document still agree: the task at each slot is the one the row's id finds.
    QCOMPARE(window->XMLProject->ChildCount(), window->lstProjects->RowCount());
    for (int row = 0; row < window->lstProjects->RowCount(); ++row)
        QCOMPARE(window->XMLProject->ChildAt(row), window->ReturnTaskID(window->lstProjects->RowData(row)));
}

void TestUndo::idsStayUniqueAcrossUndoAndRedo()
{
    frmProject *window = openObstgarten();
    const QKeySequence undo(Qt::CTRL | Qt::Key_Z);
    const QKeySequence redo(Qt::CTRL | Qt::Key_Y);
    // The fixture's counter is 9, so the first add takes id 9 at row 6.
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QStringLiteral("first"), false);
    QCOMPARE(window->lstProjects->RowData(6), 9);
    press(window, undo);
    // A new task after the undone one takes a new id, never 9 again.
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QStringLiteral("second"), false);
    QCOMPARE(window->lstProjects->RowData(6), 10);
    // RemoveThree drops ids 1, 4 and 5, leaving 2, 7, 8 and 10; the next add, "third", takes id
    // 11.
    make(window, Change::RemoveThree);
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QStringLiteral("third"), false);
    // Undo drops "third", undo restores 1, 4 and 5, redo removes them again and undo restores them
    // once more; the add after it leaves nothing to redo and takes id 12.
    press(window, undo);
    press(window, undo);
    press(window, redo);
    press(window, undo);
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QString::fromUtf8("vierte — 4"), false);

    QSet<qint32> ids;
    const ProjectDocument &document = *window->XMLProject;
    // Eight tasks: the six loaded plus 10 and 12.
    QCOMPARE(document.ChildCount(), 8);
    for (int slot = 0; slot < document.ChildCount(); ++slot) {
        const qint32 id = window->XMLProject->ChildAt(slot).AttributeValue(F::TaskID).toInt();
        QVERIFY2(!ids.contains(id), qPrintable(QString::number(id)));
        // Each id lies below the counter, appears once, and matches the list row at the same slot.
        QVERIFY(id < *document.NextTaskID());
        ids.insert(id);
        QCOMPARE(window->lstProjects->RowData(slot), id);
    }
    QCOMPARE(ids, (QSet<qint32>{1, 2, 4, 5, 7, 8, 10, 12}));
    // 13, since 9, 10, 11 and 12 were each given out once.
    QCOMPARE(document.NextTaskID(), 13);
}

void TestUndo::starFollowsTheSavedState_data()
{
    // saveBetween saves after both changes, undos counts the undos taken afterwards, and starred
    // is the expected dirty state.
    QTest::addColumn<bool>("saveBetween");
    QTest::addColumn<int>("undos");
    QTest::addColumn<bool>("starred");
    // After a tick and one removal, two undos reach the loaded state and one stops short of it;
    // after a save, one undo leaves the saved state, while undo then redo returns to it.
    QTest::newRow("undo to the loaded state") << false << 2 << false;
    QTest::newRow("one undo short of it") << false << 1 << true;
    QTest::newRow("undo past the saved state") << true << 1 << true;
    QTest::newRow("undo then redo to the saved state") << true << 0 << false;
}

void TestUndo::starFollowsTheSavedState()
{
    QFETCH(bool, saveBetween);
    QFETCH(int, undos);
    QFETCH(bool, starred);
    frmProject *window = openObstgarten();
    make(window, Change::TickBySpace);
    make(window, Change::RemoveOne);
    if (saveBetween) {
        press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx"));
        // undos 0 with a save stands for undo then redo, back to the saved state.
        if (undos == 0) {
            press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
            press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
        }
    }
    for (int i = 0; i < undos; ++i)
        press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->windowTitle(), starred ? QStringLiteral("Taskmere: Obstgarten.tlx*") : QStringLiteral("Taskmere: Obstgarten.tlx"));
    QCOMPARE(window->IsProjectDirty(), starred);

    // Leaving asks only when the project differs from its file.
    const QByteArray onDisk = TestSupport::readFile(m_path);
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
    press(window, QKeySequence(Qt::CTRL | Qt::Key_M));
    // The save question comes only in the starred rows, and Ctrl+M still closes the project
    // window.
    QCOMPARE(answerer.titles(), starred ? QStringList{"Save Changes?"} : QStringList());
    QVERIFY(WindowSupport::windowsOf<frmProject>().isEmpty());
    QCOMPARE(TestSupport::readFile(m_path), onDisk);
}

void TestUndo::openStartsANewHistory()
{
    frmProject *window = openObstgarten();
    make(window, Change::TickBySpace);
    const QString other = m_program->project(QStringLiteral("Zweiter.tlx"));
    // A second project: the fixture with its name replaced.
    QVERIFY(TestSupport::writeFile(other, QByteArray(Obstgarten).replace("Obstgarten", "Zweiter")));
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) { return other; });
    {
        // No to the save question; the answerer lives only for this block.
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
        press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
    }
    QCOMPARE(window->ProjectFileName, other);
    // The new file brings an empty history: Undo is disabled, and Ctrl+Z leaves the loaded bytes
    // as they are.
    QVERIFY(!actionNamed(window, "&Undo")->isEnabled());
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->XMLProject->ToBytes(), QByteArray(Obstgarten).replace("Obstgarten", "Zweiter"));
}

// A file that Open refuses leaves the open project as it was: its changes
// still unsaved and its history whole, to take back step by step.
void TestUndo::refusedOpenKeepsTheHistory()
{
    const QString other = m_program->project(QStringLiteral("Zweiter Garten — 二.tlx"));
    // A root other than a project's, which Open refuses.
    QVERIFY(TestSupport::writeFile(other, "<P><Task/></P>"));
    frmProject *window = openObstgarten();
    make(window, Change::TickBySpace);
    make(window, Change::RemoveOne);
    const QByteArray changed = window->XMLProject->ToBytes();
    const QStringList rowsChanged = unmarked(rowsOf(window));

    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) { return other; });
    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
        press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
        // The save question, answered No, then the refusal.
        QCOMPARE(answerer.titles(), (QStringList{"Save Changes?", "Project Not Opened"}));
    }
    QCOMPARE(window->ProjectFileName, m_path);
    QCOMPARE(window->XMLProject->ToBytes(), changed);
    QCOMPARE(unmarked(rowsOf(window)), rowsChanged);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx*"));
    QVERIFY(window->IsProjectDirty());
    // The last step is still on top of the history.
    QCOMPARE(undoText(window), QStringLiteral("&Undo Remove 1 Task"));

    // Both steps come back, and the project is as its file again.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The removed task is back, six rows, and the tick is next to undo.
    QCOMPARE(window->lstProjects->RowCount(), 6);
    QCOMPARE(undoText(window), QStringLiteral("&Undo Tick"));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->XMLProject->ToBytes(), Obstgarten);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx"));
    QVERIFY(!window->IsProjectDirty());
    // The refused file is never written.
    QCOMPARE(TestSupport::readFile(other), QByteArray("<P><Task/></P>"));
}

// Ids once given out never come back, not after an undo, a save and a
// reopening either: NextTaskID never goes down, in memory or on disk.
void TestUndo::undoneIdsStayGivenOutOnDisk()
{
    // Reads the counter straight from the file: 12 is the length of NextTaskID=" so at points at
    // the first digit, and the value runs to the next quote.
    const auto nextTaskId = [this] {
        const QByteArray text = TestSupport::readFile(m_path);
        const qsizetype at = text.indexOf("NextTaskID=\"") + 12;
        return text.mid(at, text.indexOf('"', at) - at);
    };
    frmProject *window = openObstgarten();
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QString::fromUtf8("Kirschen 🍒"), false);
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QString::fromUtf8("Сливы"), true);
    // Two adds took ids 9 and 10 at rows 6 and 7, so the saved counter is 11.
    QCOMPARE(window->lstProjects->RowData(7), 10);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(nextTaskId(), QByteArray("11"));

    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Both adds undone: the counter stays 11 in memory and, after the save, on disk.
    QCOMPARE(window->XMLProject->NextTaskID(), 11);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(nextTaskId(), QByteArray("11"));
    // With the counter at 11, TaskID="9" can only match a task's own id.
    QVERIFY(!TestSupport::readFile(m_path).contains("TaskID=\"9\""));
    // Redo brings back only the task with id 9; the counter on disk stays 11.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(nextTaskId(), QByteArray("11"));
    QVERIFY(TestSupport::readFile(m_path).contains("TaskID=\"9\""));

    // Closed and opened again, the next task takes 11: neither 9 nor 10 returns.
    {
        WindowSupport::MessageBoxAnswerer answerer;
        // Ctrl+F4 leaves without a question, since everything is saved.
        press(window, QKeySequence(Qt::CTRL | Qt::Key_F4));
        QCOMPARE(answerer.titles(), QStringList());
    }
    QVERIFY(WindowSupport::windowsOf<frmProject>().isEmpty());
    window = openObstgarten();
    // After reopening, the next add takes 11: the loaded counter, not one past the highest id on
    // disk, which is 9.
    writeTask(window, QKeySequence(Qt::ALT | Qt::Key_A), QString::fromUtf8("Pflaumen — 李"), false);
    const int last = window->lstProjects->RowCount() - 1;
    QCOMPARE(window->lstProjects->RowData(last), 11);
    QCOMPARE(window->XMLProject->NextTaskID(), 12);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // Undoing that add leaves the counter at 12.
    QCOMPARE(window->XMLProject->NextTaskID(), 12);
}

void TestUndo::largeRemovalComesBackExactly()
{
    // An odd count, 2k + 3 with k = SideBySideFromTasks: rows 0, 2 and so on up to count − 1 make
    // k + 2 chosen rows, more than SideBySideFromTasks.
    const int count = 2 * int(SideBySideFromTasks) + 3;
    const QByteArray original = largeProject(count);
    QVERIFY(TestSupport::writeFile(m_path, original));
    frmProject *window = openObstgarten();
    QTableView *table = view(window);
    const QStringList rowsBefore = unmarked(rowsOf(window));
    std::vector<int> chosen;
    QItemSelection selection;
    for (int row = 0; row < count; row += 2) {
        chosen.push_back(row);
        selection.select(table->model()->index(row, 0), table->model()->index(row, 1));
    }
    // The current row is set to 0 without touching the selection; then the selection is set to
    // exactly the chosen rows.
    table->selectionModel()->setCurrentIndex(table->model()->index(0, 1), QItemSelectionModel::NoUpdate);
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
        press(window, QKeySequence(Qt::ALT | Qt::Key_R));
        QTRY_COMPARE(answerer.titles(), QStringList{"Remove Task(s)?"});
    }
    const QByteArray removed = window->XMLProject->ToBytes();
    QCOMPARE(window->lstProjects->RowCount(), count - int(chosen.size()));
    // The undo text counts the removed tasks.
    QCOMPARE(this->undoText(window), QStringLiteral("&Undo Remove %1 Tasks").arg(chosen.size()));

    for (int round = 0; round < 2; ++round) {
        press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
        QCOMPARE(window->XMLProject->ToBytes(), original);
        // TaskIndexProblem reports nothing after the undo, nor after the redo below.
        QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
        // The restored rows come back in their places, selected, and only they.
        QCOMPARE(unmarked(rowsOf(window)), rowsBefore);
        QCOMPARE(window->lstProjects->SelectedRows(), chosen);
        // Ids divisible by 3 are done: count / 3 of count, shown as 33%.
        QCOMPARE(window->ProgressText(), QStringLiteral("Obstgarten Progress (%1/%2 - 33%)").arg(count / 3).arg(count));

        press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
        QCOMPARE(window->XMLProject->ToBytes(), removed);
        QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
        QCOMPARE(window->lstProjects->RowCount(), count - int(chosen.size()));
    }
    // Undo and save: the file on disk holds the original bytes again.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(TestSupport::readFile(m_path), original);
}

void TestUndo::makeBefore(frmProject *window, Before before)
{
    const QKeySequence undo(Qt::CTRL | Qt::Key_Z);
    const QKeySequence redo(Qt::CTRL | Qt::Key_Y);
    const QKeySequence save(Qt::CTRL | Qt::Key_S);
    // Leaves the project as a Before names: the guard test expects it dirty after Tick, Add, Edit,
    // Remove, Redo and UndoPastSave, and clean after Undo and RedoToSave.
    switch (before) {
    case Before::Tick:
        return make(window, Change::TickBySpace);
    case Before::Add:
        return make(window, Change::Add);
    case Before::Edit:
        return make(window, Change::Edit);
    case Before::Remove:
        return make(window, Change::RemoveThree);
    case Before::Undo:
        make(window, Change::Edit);
        return press(window, undo);
    case Before::Redo:
        make(window, Change::RemoveOne);
        press(window, undo);
        return press(window, redo);
    // Add, save, then undo: the document now differs from what was saved.
    case Before::UndoPastSave:
        make(window, Change::Add);
        press(window, save);
        return press(window, undo);
    // Tick, save, undo, redo: back to exactly what was saved.
    case Before::RedoToSave:
        make(window, Change::TickBySpace);
        press(window, save);
        press(window, undo);
        return press(window, redo);
    }
}

// Takes a way out, answers the guard's question, if any, and gives the
// titles of the boxes shown. An Open's file dialog is cancelled.
QStringList TestUndo::leave(frmProject *window, WayOut way, QMessageBox::StandardButton answer)
{
    // Answers with the given button; the titles it saw are returned after the way out.
    WindowSupport::MessageBoxAnswerer answerer({answer});
    switch (way) {
    case WayOut::Open:
        // The file dialog is cancelled, so Open loads nothing and the window stays.
        Prompts::answerFileDialogsWith([](const Prompts::FileRequest &) { return QString(); });
        press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
        break;
    case WayOut::MainMenu:
        press(window, QKeySequence(Qt::CTRL | Qt::Key_M));
        break;
    case WayOut::Exit:
        press(window, QKeySequence(Qt::CTRL | Qt::Key_F4));
        break;
    case WayOut::CloseBox:
        // As the window system asks when the close box is clicked.
        window->windowHandle()->close();
        break;
    }
    return answerer.titles();
}

void TestUndo::guardAsksExactlyWhenTheFileDiffers_data()
{
    QTest::addColumn<WayOut>("way");
    QTest::addColumn<Before>("before");
    QTest::addColumn<bool>("differs");
    // Every way out is crossed with every earlier step, 4 × 8 = 32 rows, named like "Exit after
    // undo past a save".
    const QList<std::pair<const char *, WayOut>> ways{
        {"Open", WayOut::Open}, {"Main Menu", WayOut::MainMenu}, {"Exit", WayOut::Exit}, {"close box", WayOut::CloseBox}};
    // differs says whether the project should then differ from its file.
    const QList<std::tuple<const char *, Before, bool>> befores{
        {"tick", Before::Tick, true},
        {"add", Before::Add, true},
        {"edit", Before::Edit, true},
        {"remove", Before::Remove, true},
        {"undo to the file", Before::Undo, false},
        {"redo", Before::Redo, true},
        {"undo past a save", Before::UndoPastSave, true},
        {"redo to a save", Before::RedoToSave, false},
    };
    for (const auto &[wayName, way] : ways) {
        for (const auto &[beforeName, before, differs] : befores)
            QTest::addRow("%s after %s", wayName, beforeName) << way << before << differs;
    }
}

void TestUndo::guardAsksExactlyWhenTheFileDiffers()
{
    QFETCH(WayOut, way);
    QFETCH(Before, before);
    QFETCH(bool, differs);
    frmProject *window = openObstgarten();
    makeBefore(window, before);
    const QByteArray onDisk = TestSupport::readFile(m_path);
    const QString caption = window->windowTitle();
    // Before leaving, the star and the dirty flag both match differs.
    QCOMPARE(caption.endsWith(QLatin1Char('*')), differs);
    QCOMPARE(window->IsProjectDirty(), differs);

    if (differs) {
        // Asked, and Cancel leaves everything as it was.
        QCOMPARE(leave(window, way, QMessageBox::Cancel), QStringList{"Save Changes?"});
        // Cancel keeps this one window open.
        QVERIFY(WindowSupport::windowsOf<frmProject>() == QList<frmProject *>{window});
        QCOMPARE(window->windowTitle(), caption);
        QVERIFY(window->IsProjectDirty());
        // Asked again, and No lets the project go unsaved.
        QCOMPARE(leave(window, way, QMessageBox::No), QStringList{"Save Changes?"});
    } else {
        // A clean project is let go without any question.
        QCOMPARE(leave(window, way, QMessageBox::Cancel), QStringList());
    }
    // Neither Cancel nor No wrote the file.
    QCOMPARE(TestSupport::readFile(m_path), onDisk);
    // Open's file dialog was cancelled, so only the other ways remove the window.
    if (way != WayOut::Open)
        QVERIFY(WindowSupport::windowsOf<frmProject>().isEmpty());
}

void TestUndo::openThatEndsWithoutLoadingKeepsChangesUnsaved_data()
{
    QTest::addColumn<OpenEnd>("end");
    QTest::addColumn<WayOut>("way");
    // Each way out crossed with both endings: 8 rows.
    const QList<std::pair<const char *, WayOut>> ways{
        {"Open", WayOut::Open}, {"Main Menu", WayOut::MainMenu}, {"Exit", WayOut::Exit}, {"close box", WayOut::CloseBox}};
    for (const auto &[name, way] : ways) {
        QTest::addRow("dialog cancelled, then %s", name) << OpenEnd::DialogCancelled << way;
        QTest::addRow("file refused, then %s", name) << OpenEnd::FileRefused << way;
    }
}

// The star and the guard agree: changes the guard was told to drop, in an
// Open that then loaded nothing, are still unsaved.
void TestUndo::openThatEndsWithoutLoadingKeepsChangesUnsaved()
{
    QFETCH(OpenEnd, end);
    QFETCH(WayOut, way);
    // Its root is not a project's, so Open refuses it.
    const QString refused = m_program->project(QStringLiteral("Kaputt — 壊れた.tlx"));
    QVERIFY(TestSupport::writeFile(refused, "<P NextTaskID=\"2\"><Task Done=\"0\"/></P>"));
    frmProject *window = openObstgarten();
    make(window, Change::TickBySpace);
    // The tick and the add make the project differ from its file.
    make(window, Change::Add);
    const QByteArray changed = window->XMLProject->ToBytes();

    // Depending on the row, the hook cancels the dialog or picks the refused file.
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) {
        return end == OpenEnd::FileRefused ? refused : QString();
    });
    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
        press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
        // A refused file adds the refusal box after the save question, which was answered No; a
        // cancelled dialog adds nothing.
        const QStringList expected = end == OpenEnd::FileRefused ? QStringList{"Save Changes?", "Project Not Opened"}
                                                                 : QStringList{"Save Changes?"};
        QCOMPARE(answerer.titles(), expected);
    }
    // The changes the guard was told to drop are still there, and still marked unsaved.
    QCOMPARE(window->XMLProject->ToBytes(), changed);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx*"));
    QVERIFY(window->IsProjectDirty());

    // Whichever way the user now leaves, the question comes, and Yes saves.
    QCOMPARE(leave(window, way, QMessageBox::Yes), QStringList{"Save Changes?"});
    // Yes wrote the changed bytes to the file.
    QCOMPARE(TestSupport::readFile(m_path), changed);
    // The Open in leave cancels its dialog, so the window stays, now clean after the save.
    if (way != WayOut::Open)
        QVERIFY(WindowSupport::windowsOf<frmProject>().isEmpty());
    else
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgarten.tlx"));
}

// QTEST_MAIN creates the application and runs each private slot, with init before and cleanup
// after every one, once per data row.
QTEST_MAIN(TestUndo)
#include "tst_undo.moc"
