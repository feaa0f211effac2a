/*
 * Drives the crash-recovery record through real project windows. Each test opens frmProject
 * windows on two projects written fresh into a per-test program folder. It makes changes by key
 * presses or by the window's own methods, then checks three things: the record files in
 * RecoveryFolder(), the message boxes that MessageBoxAnswerer answers, and the exact project
 * bytes. A crash is imitated by waiting until the record is written and deleting the window
 * without closing it, so the next open of that project finds an unclaimed record and asks about
 * it. init sends the program's state folder into a temporary folder, and cleanup deletes every
 * window and that folder before failing on any question left unanswered. tick, pressOn and act
 * turn named changes into keyboard input on the task table, which must be in the active window
 * first.
 */
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/ProjectDocument.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/RecoveryWriter.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/welcome/frmProjects.h"

#include <QClipboard>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>

namespace {

// Two projects with names and texts outside ASCII, as the program writes them.
const QByteArray Obstgarten = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="6" ProjectName="Obstgarten">
	<Task Description="Äpfel pflücken" Details="Leiter&#13;&#10;Körbe" Done="0" TaskID="1" />
	<Task Description="Birnen — schneiden" Details="" Done="1" TaskID="2" />
	<Task Description="漢字のメモ" Details="" Done="0" TaskID="4" />
	<Task Description="Mulch 🍂" Details="&quot;fein&quot;" Done="0" TaskID="5" />
</TaskmereProject>
)";
// A second, smaller project, so tests can check that one project's record is never offered for the
// other.
const QByteArray Dacha = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="3" ProjectName="Дача">
	<Task Description="Полить огурцы" Details="" Done="0" TaskID="1" />
	<Task Description="Купить семена" Details="" Done="0" TaskID="2" />
</TaskmereProject>
)";

// Only snapshot and journal files count, and hidden files are left out; the tests expect two per
// window with unsaved changes and an empty list once nothing unsaved is left.
QStringList recordFiles()
{
    return QDir(RecoveryFolder()).entryList({QStringLiteral("*.snapshot"), QStringLiteral("*.journal")}, QDir::Files);
}

// Each row becomes its column-1 check state, as 1 or 0, followed by its column-2 text, for example
// "1 Äpfel pflücken" once that task is ticked. Windows and recovered documents can then be
// compared as the user sees them.
QStringList rowsOf(frmProject *window)
{
    QStringList rows;
    const ListControl &list = *window->lstProjects;
    for (int row = 0; row < list.RowCount(); ++row)
        rows.append(QStringLiteral("%1 %2").arg(list.CellCheck(row, 1)).arg(list.CellText(row, 2)));
    return rows;
}

// The first QUndoStack among the window's children; tests call undo, redo and setIndex on it
// directly instead of going through menus.
QUndoStack *historyOf(frmProject *window)
{
    return window->findChild<QUndoStack *>();
}

} // namespace

// The recovery record through the real project window: kept while changes
// are unsaved, removed when none are left, offered back after a crash.
class TestRecovery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void unwritableFolderIsToldOncePerSession();
    void recordIsPrivateAndNeverTouchesTheProject();
    void recordGoesWhenNothingUnsavedIsLeft_data();
    void recordGoesWhenNothingUnsavedIsLeft();
    void crashedChangesComeBackUnsaved();
    void declinedChangesAreNeverDestroyed_data();
    void declinedChangesAreNeverDestroyed();
    void unansweredQuestionAsksAgain_data();
    void unansweredQuestionAsksAgain();
    void recordAskedAboutIsNobodyElses();
    void damagedRecordIsSetAside_data();
    void damagedRecordIsSetAside();
    void changedFileIsNamedAndMergedWith();
    void goneFileIsSavedUnderANewNameAtStartUp();
    void projectReachedThroughALinkSharesItsRecord();
    void twoProgramsKeepARecordEach();
    void everyChangeIsRecordedByItsSteps_data();
    void everyChangeIsRecordedByItsSteps();
    void recordOutlivesAnOpenThatLeavesTheProject_data();
    void recordOutlivesAnOpenThatLeavesTheProject();

private:
    // Every window a test opens deletes itself on close, so a close() in a test also frees it, and
    // cleanup finds only windows that were crashed or left open.
    frmProject *open(const QString &path);
    // A crash, as far as the record can tell: the window goes without closing.
    void crash(frmProject *window);
    // Ticks or unticks the check cell of one row with the Space key.
    void tick(frmProject *window, int row);
    // Chooses `count` rows from `first` on, the first current, and presses the keys.
    void pressOn(frmProject *window, int first, int count, const QKeySequence &keys);
    // Performs one named change for the data-driven test; the names are the strings used in
    // everyChangeIsRecordedByItsSteps_data.
    void act(frmProject *window, const QString &action);

    // Lives for the whole run. init points the program's state folder at its "state" subfolder,
    // and declinedChangesAreNeverDestroyed puts home and data folders beside it.
    QTemporaryDir m_state;
    // Made anew for each test, so every test starts from freshly written project files.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    // File names outside ASCII, so record paths and message texts are checked with them.
    QString m_obstgarten;
    QString m_dacha;
};

void TestRecovery::initTestCase()
{
    // Every test builds its paths on this folder, so the run stops here if it could not be made.
    QVERIFY(m_state.isValid());
}

void TestRecovery::init()
{
    // Set before any window opens, so records land in the temporary folder and never in the user's
    // own. It is set again for each test because cleanup removes the folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path() + QStringLiteral("/state")));
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_obstgarten = m_program->project(QStringLiteral("Obstgärten 果樹園.tlx"));
    m_dacha = m_program->project(QStringLiteral("Дача.tlx"));
    QVERIFY(TestSupport::writeFile(m_obstgarten, Obstgarten));
    QVERIFY(TestSupport::writeFile(m_dacha, Dacha));
}

void TestRecovery::cleanup()
{
    // Drops any file-dialog handler a test installed. Some handlers capture the test's locals by
    // reference and must not run after the test has returned.
    Prompts::answerFileDialogsWith({});
    // Collects the titles of questions still open while deleting the windows. The comparison comes
    // last so the folders are cleared even when it fails.
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    // Removes every record, damaged or declined file and state, so the next test starts with
    // nothing to recover.
    QDir(m_state.path() + QStringLiteral("/state")).removeRecursively();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestRecovery::open(const QString &path)
{
    frmProject *window = WindowSupport::openProjectWindow(path);
    // Opening may fail and return null; callers check with QVERIFY.
    if (window)
        window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void TestRecovery::crash(frmProject *window)
{
    // Records are written in the background. Without this wait, the last change could be missing
    // from the record and the reopened project would show an older state. Deleting instead of
    // closing skips the Save Changes question and the removal of the record that a close brings.
    window->Recovery().waitUntilWritten();
    delete window;
}

void TestRecovery::tick(frmProject *window, int row)
{
    // Space is a window shortcut: it reaches only the active window.
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    // The table inside the list control; the current index goes on column 1, the check column that
    // rowsOf reads.
    auto *table = window->lstProjects->findChild<QTableView *>();
    table->setCurrentIndex(table->model()->index(row, 1));
    QTest::keyClick(table, Qt::Key_Space);
}

void TestRecovery::pressOn(frmProject *window, int first, int count, const QKeySequence &keys)
{
    // Keys such as Alt+Up, Ctrl+Shift+D and Paste are also window shortcuts and need the window
    // active, as tick does.
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    auto *table = window->lstProjects->findChild<QTableView *>();
    // Spans columns 0 to 1 of rows first to first+count-1; for example first 1 and count 3 choose
    // rows 1, 2 and 3.
    QItemSelection chosen(table->model()->index(first, 0), table->model()->index(first + count - 1, 1));
    // The current index moves without touching the selection, and the selection is then replaced
    // whole, so the change acts on exactly the chosen rows.
    table->selectionModel()->setCurrentIndex(table->model()->index(first, 1), QItemSelectionModel::NoUpdate);
    table->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
    table->setFocus();
    QTest::keySequence(table, keys);
}

void TestRecovery::act(frmProject *window, const QString &action)
{
    // Receives the new task's ID from saveNewTask; nothing here reads it.
    qint32 added = -1;
    // Each name maps to one user-level change. A name not listed fails the test, so a misspelt row
    // in the data table cannot pass without acting.
    if (action == QLatin1String("tick"))
        tick(window, 1);
    else if (action == QLatin1String("add"))
        QVERIFY(window->saveNewTask({QStringLiteral("Kirschen 🍒"), QStringLiteral("Zeile\r\nДругая"), 0}, added));
    else if (action == QLatin1String("undo"))
        historyOf(window)->undo();
    else if (action == QLatin1String("redo"))
        historyOf(window)->redo();
    else if (action == QLatin1String("up"))
        pressOn(window, 2, 1, QKeySequence(Qt::ALT | Qt::Key_Up));
    else if (action == QLatin1String("top"))
        pressOn(window, 1, 3, QKeySequence(Qt::ALT | Qt::Key_Home));
    else if (action == QLatin1String("bottom"))
        pressOn(window, 0, 1, QKeySequence(Qt::ALT | Qt::Key_End));
    else if (action == QLatin1String("tick several"))
        pressOn(window, 0, 3, QKeySequence(Qt::Key_Space));
    else if (action == QLatin1String("remove done"))
        pressOn(window, 0, 1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
    else if (action == QLatin1String("paste")) {
        // Checked and unchecked list items, an indented note line and a plain line, pasted with
        // row 1 current.
        QApplication::clipboard()->setText(QStringLiteral("- [x] Éclair\n  Notiz\n- [ ] Борщ\n日本語のメモ\n"));
        pressOn(window, 1, 1, QKeySequence::Paste);
    } else
        QFAIL(qPrintable(action));
}

// First in the suite: the message is told once in a program's life.
void TestRecovery::unwritableFolderIsToldOncePerSession()
{
    // A file where the program's state folder should be: refused even to root.
    QVERIFY(QDir().mkpath(m_state.path() + QStringLiteral("/state")));
    // A plain file takes the place of the program's folder inside the state folder, so no record
    // can be written under it.
    QVERIFY(TestSupport::writeFile(m_state.path() + QStringLiteral("/state/Taskmere"), "in the way"));
    // Answers and notes every message box shown while it lives, across both windows.
    WindowSupport::MessageBoxAnswerer answerer;
    // Two windows with two ticks each give four failed writes; the message must still appear once.
    for (const QString &path : {m_obstgarten, m_dacha}) {
        frmProject *window = open(path);
        QVERIFY(window);
        tick(window, 0);
        window->Recovery().waitUntilWritten();
        tick(window, 1);
        window->Recovery().waitUntilWritten();
        // The message comes after a write fails in the background, so the count is polled until it
        // appears.
        QTRY_COMPARE(answerer.titles().size(), 1);
        // The program works on: the changes are there, unsaved, and save as ever.
        QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(window->XMLProject->SaveToFile(path));
        delete window;
    }
    // Gives a late second message time to appear before the final count.
    QTest::qWait(50);
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Unsaved Changes Not Kept Safe")});
    // The message names the blocking path in the platform's separators.
    QVERIFY(answerer.shown().constFirst().text.contains(QDir::toNativeSeparators(m_state.path() + QStringLiteral("/state/Taskmere"))));
}

void TestRecovery::recordIsPrivateAndNeverTouchesTheProject()
{
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    // Opening alone writes no record; only a change starts one.
    QVERIFY(recordFiles().isEmpty());
    tick(window, 2);
    window->Recovery().waitUntilWritten();
    QCOMPARE(recordFiles().size(), 2);
    // The 0x0777 mask keeps Qt's user, group and other permission flags and drops the owner flags.
    // Only the user may read, write and enter the recovery folder and its parent.
    QCOMPARE(QFile::permissions(RecoveryFolder()) & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    QCOMPARE(QFile::permissions(QFileInfo(RecoveryFolder()).absolutePath()) & 0x0777,
             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // With hidden files counted there are three, one more than recordFiles() shows, and each must
    // be readable and writable by the user alone.
    const QStringList files = QDir(RecoveryFolder()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(files.size(), 3);
    for (const QString &name : files)
        QCOMPARE(QFile::permissions(RecoveryFolder() + QLatin1Char('/') + name) & 0x0777, QFile::ReadUser | QFile::WriteUser);
    // The project file is byte for byte as written, and the projects folder holds only the two
    // projects, so nothing was written beside them.
    QCOMPARE(TestSupport::readFile(m_obstgarten), Obstgarten);
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestRecovery::recordGoesWhenNothingUnsavedIsLeft_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("saved") << "save";
    QTest::newRow("answered No") << "no";
    QTest::newRow("undone") << "undo";
    QTest::newRow("saved, changed, undone") << "save undo";
}

// Each row ticks two tasks first. "save undo" runs both branches: it saves, changes again, then
// returns to the saved state.
void TestRecovery::recordGoesWhenNothingUnsavedIsLeft()
{
    QFETCH(QString, how);
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    tick(window, 0);
    tick(window, 3);
    window->Recovery().waitUntilWritten();
    QCOMPARE(recordFiles().size(), 2);
    if (how.startsWith(QLatin1String("save"))) {
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
        window->Recovery().waitUntilWritten();
        // Saving leaves nothing unsaved, so both record files go.
        QCOMPARE(recordFiles(), QStringList());
    }
    if (how.endsWith(QLatin1String("undo"))) {
        tick(window, 1);
        window->Recovery().waitUntilWritten();
        QCOMPARE(recordFiles().size(), 2);
        // cleanIndex is the stack position of the last save, or of the load when nothing was
        // saved. setIndex jumps there in one call across several steps, and the record must go as
        // soon as it is reached.
        const int clean = historyOf(window)->cleanIndex();
        historyOf(window)->setIndex(clean);
        window->Recovery().waitUntilWritten();
        QCOMPARE(recordFiles(), QStringList());
        // A change after that starts a record again.
        tick(window, 2);
        window->Recovery().waitUntilWritten();
        QCOMPARE(recordFiles().size(), 2);
        // Back at the clean state again, so the close below asks nothing, except in the "no" row.
        historyOf(window)->setIndex(clean);
    }
    // The "no" row answers No at Save Changes?; in the other rows nothing is unsaved, so no box
    // may appear.
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
    QVERIFY(window->close());
    QTest::qWait(20);
    QCOMPARE(answerer.titles(), how == QLatin1String("no") ? QStringList{QStringLiteral("Save Changes?")} : QStringList());
    // WA_DeleteOnClose deletes the window later, so deferred deletes are run first; the window is
    // gone when the files are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(recordFiles(), QStringList());
    // Nothing is left for a later start to offer.
    QCOMPARE(UnclaimedRecords().size(), 0);
}

void TestRecovery::crashedChangesComeBackUnsaved()
{
    // Changes of several kinds in two projects, each of which crashes.
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    tick(window, 0);
    qint32 added = -1;
    // A new task whose details hold a CRLF line break, so recovery must bring back both
    // characters.
    QVERIFY(window->saveNewTask({QStringLiteral("Kirschen 🍒"), QStringLiteral("Zeile 1\r\nZeile 2"), 1}, added));
    // Row 2 is task 4, "漢字のメモ", the task the edit below changes.
    window->lstProjects->SetCurrentRow(2);
    QVERIFY(window->saveEditedTask(4, {QStringLiteral("Тест — テスト"), QString(), 0}));
    // History tick, add, edit; undo the edit and the add, then redo the add. The record must
    // replay this to a net state of tick plus add.
    historyOf(window)->undo();
    historyOf(window)->undo();
    historyOf(window)->redo();
    const QByteArray expected = window->XMLProject->ToBytes();
    const QStringList rows = rowsOf(window);
    crash(window);

    frmProject *dacha = open(m_dacha);
    QVERIFY(dacha);
    tick(dacha, 1);
    const QByteArray expectedDacha = dacha->XMLProject->ToBytes();
    crash(dacha);
    // One record per crashed project, both now without a window.
    QCOMPARE(UnclaimedRecords().size(), 2);

    // Yes for this open, for the reopen after the next crash, and for the Dacha open at the end.
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes});
    window = open(m_obstgarten);
    QVERIFY(window);
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Recover Unsaved Changes?")});
    const WindowSupport::ShownBox &box = answerer.shown().constFirst();
    // Two short sentences, read out in full; the paths and the time are details.
    QCOMPARE(box.text, QStringLiteral("Taskmere ended without saving your changes to \"Obstgärten 果樹園.tlx\". "
                                      "Would you like to recover them?"));
    QVERIFY2(box.details.startsWith(QStringLiteral("Project file: ") + QDir::toNativeSeparators(m_obstgarten)
                                    + QStringLiteral("\nLast change: ")),
             qPrintable(box.details));
    // Only the first space-separated word of today's long locale date is checked, so the test does
    // not rest on the rest of the date format.
    QVERIFY(box.details.contains(QLocale().toString(QDate::currentDate(), QLocale::LongFormat).section(QLatin1Char(' '), 0, 0)));
    QVERIFY2(box.details.contains(QStringLiteral("Yes opens the project with the changes unsaved")), qPrintable(box.details));
    QCOMPARE(box.defaultButton, QMessageBox::Yes);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(window->XMLProject->ToBytes(), expected);
    QCOMPARE(rowsOf(window), rows);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgärten 果樹園.tlx*"));
    // Recovery fills the window but leaves the file on disk untouched until a save.
    QCOMPARE(TestSupport::readFile(m_obstgarten), Obstgarten);
    // The other project's record waits for its own project.
    QCOMPARE(UnclaimedRecords().size(), 1);

    // Recovered changes are recorded on, and a crash now brings back both.
    tick(window, 1);
    // Captured after the recovered changes plus a new tick, so the next crash must bring back
    // both.
    const QByteArray expectedAgain = window->XMLProject->ToBytes();
    crash(window);
    window = open(m_obstgarten);
    QVERIFY(window);
    QCOMPARE(window->XMLProject->ToBytes(), expectedAgain);
    // The reopen asked again, making two questions so far.
    QCOMPARE(answerer.titles().size(), 2);

    // Saved, the record goes, and the file holds the changes.
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(TestSupport::readFile(m_obstgarten), expectedAgain);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgärten 果樹園.tlx"));
    window->Recovery().waitUntilWritten();
    // The one left is Dacha's record.
    QCOMPARE(UnclaimedRecords().size(), 1);

    dacha = open(m_dacha);
    QVERIFY(dacha);
    QCOMPARE(dacha->XMLProject->ToBytes(), expectedDacha);
    // Dacha's own record is offered only now, when its project opens.
    QCOMPARE(answerer.titles().size(), 3);
}

void TestRecovery::declinedChangesAreNeverDestroyed_data()
{
    QTest::addColumn<bool>("trash");
    QTest::newRow("to the Trash") << true;
    QTest::newRow("no Trash") << false;
}

// Each decline keeps its changes as a project file, in the desktop's Trash
// or, where there is none, in the declined folder: no decline, at one start
// or the next, removes what an earlier one kept.
void TestRecovery::declinedChangesAreNeverDestroyed()
{
    QFETCH(bool, trash);
    // A home and data folder of the test's own, on the state folder's disk,
    // hold the Trash; a file in the data folder's place leaves none.
    const QString data = m_state.path() + QStringLiteral("/data");
    QVERIFY(QDir().mkpath(m_state.path() + QStringLiteral("/home")));
    QVERIFY(trash ? QDir().mkpath(data) : TestSupport::writeFile(data, "no Trash here"));
    const QByteArray home = qgetenv("HOME");
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    // QVERIFY and QCOMPARE return early on failure. The guard still restores HOME and
    // XDG_DATA_HOME and removes the data path, whether it is a folder or a file.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", dataHome);
        QFile::remove(data);
        QDir(data).removeRecursively();
    });
    qputenv("HOME", QFile::encodeName(m_state.path() + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));

    // Two windows on one project and one on another leave three records.
    frmProject *windows[3] = {open(m_obstgarten), open(m_obstgarten), open(m_dacha)};
    QByteArrayList expected;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(windows[i]);
        // The first window ticks row 0 and the others row 1, so the two records of Obstgarten
        // differ and both must be kept.
        tick(windows[i], i == 0 ? 0 : 1);
        expected.append(windows[i]->XMLProject->ToBytes());
    }
    for (frmProject *window : windows)
        crash(window);
    QCOMPARE(UnclaimedRecords().size(), 3);

    // Qt 6.4 moves a file it finds no Trash for into the current folder.
    const QStringList here = QDir::current().entryList(QDir::AllEntries | QDir::Hidden);
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No, QMessageBox::No, QMessageBox::No});
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    // Declined, the project opens from its file.
    QCOMPARE(window->XMLProject->ToBytes(), Obstgarten);
    delete window;
    window = open(m_dacha);
    QVERIFY(window);
    QCOMPARE(answerer.titles(), QStringList(3, QStringLiteral("Recover Unsaved Changes?")));
    QCOMPARE(UnclaimedRecords().size(), 0);

    // With a Trash the copies go to its files folder and the declined folder stays empty; without
    // one it is the other way round.
    const QString keptIn = trash ? data + QStringLiteral("/Trash/files") : DeclinedFolder();
    const QString emptied = trash ? DeclinedFolder() : data + QStringLiteral("/Trash/files");
    QByteArrayList kept;
    const QStringList names = QDir(keptIn).entryList(QDir::Files);
    for (const QString &name : names) {
        kept.append(TestSupport::readFile(keptIn + QLatin1Char('/') + name));
        QCOMPARE(QFile::permissions(keptIn + QLatin1Char('/') + name) & 0x0777, QFile::ReadUser | QFile::WriteUser);
    }
    // Both lists are sorted because the order of the kept files is not fixed.
    std::sort(kept.begin(), kept.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(kept, expected);
    // Dacha's single copy keeps its project's file name.
    QVERIFY2(names.contains(QStringLiteral("Дача.tlx")), qPrintable(names.join(u',')));
    QCOMPARE(QDir(emptied).entryList(QDir::Files), QStringList());
    // The current folder is unchanged, so no copy landed there.
    QCOMPARE(QDir::current().entryList(QDir::AllEntries | QDir::Hidden), here);
    const QString details = answerer.shown().constFirst().details;
    QVERIFY2(details.contains(QStringLiteral("No puts the changes in the Trash as a project file (or, where there is no "
                                             "Trash, in \"%1\").")
                                  .arg(QDir::toNativeSeparators(DeclinedFolder()))),
             qPrintable(details));
    // The question itself holds no path; paths belong in the details.
    QVERIFY(!answerer.shown().constFirst().text.contains(QDir::separator()));
}

void TestRecovery::unansweredQuestionAsksAgain_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("atStartUp");
    QTest::newRow("Escape") << true << false;
    QTest::newRow("close box") << false << false;
    QTest::newRow("Escape at start-up") << true << true;
}

// Escape or the close box on "Recover Unsaved Changes?" is no answer: the
// record stays, nothing is kept elsewhere, and the question comes again.
void TestRecovery::unansweredQuestionAsksAgain()
{
    QFETCH(bool, escape);
    QFETCH(bool, atStartUp);
    frmProject *window = open(m_dacha);
    QVERIFY(window);
    tick(window, 0);
    const QByteArray expected = window->XMLProject->ToBytes();
    crash(window);

    QStringList asked;
    QTimer leave;
    // The box runs its own event loop inside open() or OfferRecoveredProjects(), and the timer
    // keeps firing there. It notes the title and dismisses the box without pressing a button.
    leave.callOnTimeout([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        asked.append(box->windowTitle());
        if (escape)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->close();
    });
    leave.start(5);
    if (atStartUp) {
        auto *welcome = new frmProjects;
        welcome->show();
        // At start-up the welcome window offers the record. Left unanswered, it opens no project
        // window and stays alone.
        welcome->OfferRecoveredProjects();
        QCOMPARE(WindowSupport::windowsOf<frmProject>().size(), 0);
        QCOMPARE(WindowSupport::windowsOf<frmProjects>().size(), 1);
    } else {
        window = open(m_dacha);
        QVERIFY(window);
        // No answer opens the project from its file, unchanged and not starred.
        QCOMPARE(window->XMLProject->ToBytes(), Dacha);
        QVERIFY(!window->windowTitle().endsWith(QLatin1Char('*')));
    }
    leave.stop();
    QCOMPARE(asked, QStringList{QStringLiteral("Recover Unsaved Changes?")});
    QCOMPARE(WindowSupport::deleteAllWindows(), QStringList());
    QVERIFY(!QFileInfo::exists(DeclinedFolder()));

    // The record is still there, so the next open asks again and Yes brings the changes back.
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    window = open(m_dacha);
    QVERIFY(window);
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Recover Unsaved Changes?")});
    QCOMPARE(window->XMLProject->ToBytes(), expected);
}

// While a program asks about a record it holds it: another window, or
// another copy of Taskmere, neither offers it nor takes it.
void TestRecovery::recordAskedAboutIsNobodyElses()
{
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    tick(window, 2);
    const QByteArray expected = window->XMLProject->ToBytes();
    crash(window);

    // Stays -1 until the box is seen, which also keeps the timer from acting twice.
    int offeredMeanwhile = -1;
    QTimer answer;
    answer.callOnTimeout([&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || offeredMeanwhile >= 0)
            return;
        // Counted while the question is still up; this program already holds the record, so
        // nothing is unclaimed.
        offeredMeanwhile = int(UnclaimedRecords().size());
        box->button(QMessageBox::Yes)->click();
    });
    answer.start(5);
    window = open(m_obstgarten);
    answer.stop();
    QVERIFY(window);
    QCOMPARE(offeredMeanwhile, 0);
    QCOMPARE(window->XMLProject->ToBytes(), expected);

    // Adopted: a second window on the project starts from the file, and its
    // "No" at "Save Changes?" leaves the first window's record alone.
    WindowSupport::MessageBoxAnswerer no({QMessageBox::No});
    // A second window on the adopted project reads the file, not the first window's record.
    frmProject *second = open(m_obstgarten);
    QVERIFY(second);
    QCOMPARE(second->XMLProject->ToBytes(), Obstgarten);
    tick(second, 0);
    // The second window writes its own record before its close drops it with No.
    second->Recovery().waitUntilWritten();
    QVERIFY(second->close());
    QCOMPARE(no.titles(), QStringList{QStringLiteral("Save Changes?")});
    crash(window);
    // After the first window crashes, only its record is left, and reading it yields the document
    // it had.
    const QList<RecoveryRecord> left = UnclaimedRecords();
    QCOMPARE(left.size(), 1);
    ProjectDocument recovered;
    QVERIFY(ReadRecord(left.constFirst(), recovered).result);
    QCOMPARE(recovered.ToBytes(), expected);
}

void TestRecovery::damagedRecordIsSetAside_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("cut");
    QTest::newRow("snapshot byte changed") << "snapshot" << -40 << false;
    QTest::newRow("snapshot cut short") << "snapshot" << -40 << true;
    QTest::newRow("header damaged") << "snapshot" << 29 << false;
    QTest::newRow("header field changed") << "snapshot" << 60 << false;
    QTest::newRow("first change damaged") << "journal" << 60 << false;
}

void TestRecovery::damagedRecordIsSetAside()
{
    QFETCH(QString, file);
    QFETCH(int, from);
    QFETCH(bool, cut);
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    tick(window, 0);
    tick(window, 2);
    crash(window);
    // Exactly one file of the chosen kind belongs to the crashed window.
    const QStringList found = QDir(RecoveryFolder()).entryList({QLatin1String("*.") + file}, QDir::Files);
    QCOMPARE(found.size(), 1);
    const QString path = RecoveryFolder() + QLatin1Char('/') + found.constFirst();
    QByteArray bytes = TestSupport::readFile(path);
    // A negative offset counts back from the end, so -40 on a 500-byte file gives byte 460. A cut
    // ends the file there; otherwise XOR with 0x20 flips one bit of that byte.
    const qsizetype at = from < 0 ? bytes.size() + from : from;
    if (cut)
        bytes.truncate(at);
    else
        bytes[at] = char(bytes[at] ^ 0x20);
    QVERIFY(TestSupport::writeFile(path, bytes));

    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    window = open(m_obstgarten);
    QVERIFY(window);
    // Never trusted, never in the way: the project opens from its file.
    QCOMPARE(window->XMLProject->ToBytes(), Obstgarten);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Obstgärten 果樹園.tlx"));
    QCOMPARE(answerer.titles().constLast(), QStringLiteral("Recovery Record Damaged"));
    QVERIFY(answerer.shown().constLast().text.contains(QDir::toNativeSeparators(DamagedFolder())));
    QCOMPARE(UnclaimedRecords().size(), 0);
    QVERIFY(!QDir(DamagedFolder()).entryList(QDir::Files).isEmpty());
}

// A file changed after the crash is named when the changes are offered,
// and its changes join the recovered ones: the record kept the file they
// were made to, so nothing conflicts, and Save keeps both.
void TestRecovery::changedFileIsNamedAndMergedWith()
{
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    tick(window, 0);
    crash(window);
    // Another program writes the file after the crash.
    QTest::qWait(20);
    // The outside change renames "Mulch" to "Kompost", a task the recovered tick does not touch.
    const QByteArray theirs = QByteArray(Obstgarten).replace("Mulch", "Kompost");
    QVERIFY(TestSupport::writeFile(m_obstgarten, theirs));

    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    window = open(m_obstgarten);
    QVERIFY(window);
    QVERIFY2(answerer.shown().constFirst().text.endsWith(QStringLiteral(", whose file has changed since. Would you like "
                                                                        "to recover them?")),
             qPrintable(answerer.shown().constFirst().text));
    // Row 0 ticked by the recovered change, row 1 done in the file already, and row 3 renamed on
    // disk.
    const QStringList both{"1 Äpfel pflücken", "1 Birnen — schneiden", "0 漢字のメモ", "0 Kompost 🍂"};
    // Polled, since the merge may reach the list after the window opens.
    QTRY_COMPARE(rowsOf(window), both);
    // The merge is its own undoable step on top of the recovered changes.
    QCOMPARE(historyOf(window)->undoText(), QStringLiteral("Merge Changes from Disk"));
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Recover Unsaved Changes?")});
    QCOMPARE(TestSupport::readFile(m_obstgarten), window->XMLProject->ToBytes());
    QVERIFY(!window->windowTitle().endsWith(QLatin1Char('*')));
}

void TestRecovery::goneFileIsSavedUnderANewNameAtStartUp()
{
    frmProject *window = open(m_dacha);
    QVERIFY(window);
    tick(window, 0);
    const QByteArray expected = window->XMLProject->ToBytes();
    crash(window);
    // The file is removed after the crash, so the record's project no longer exists.
    QVERIFY(QFile::remove(m_dacha));

    const QString newName = m_program->project(QStringLiteral("Дача 2.tlx"));
    QStringList dialogTitles;
    // Every file dialog is answered with the new name, and its title is noted.
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &request) {
        dialogTitles.append(request.title);
        return newName;
    });
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    auto *welcome = new frmProjects;
    welcome->show();
    // At start-up Yes asks for a name, writes the recovered document there and opens it.
    welcome->OfferRecoveredProjects();
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Recover Unsaved Changes?")});
    QCOMPARE(answerer.shown().constFirst().text, QStringLiteral("Taskmere ended without saving your changes to "
                                                                "\"Дача.tlx\", whose file no longer exists. Would you "
                                                                "like to recover them?"));
    QVERIFY(answerer.shown().constFirst().details.contains(QStringLiteral("Yes saves the changes as a project under a new name")));
    QCOMPARE(dialogTitles, QStringList{QStringLiteral("Save Recovered Project as...")});
    QCOMPARE(TestSupport::readFile(newName), expected);
    const QList<frmProject *> windows = WindowSupport::windowsOf<frmProject>();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.constFirst()->ProjectFileName, newName);
    // The record is used up by the save under the new name.
    QCOMPARE(UnclaimedRecords().size(), 0);
}

void TestRecovery::projectReachedThroughALinkSharesItsRecord()
{
    const QString link = m_program->path() + QStringLiteral("/Verknüpfung.tlx");
    // A symbolic link to the project, opened by the link's own name.
    QVERIFY(QFile::link(m_obstgarten, link));
    frmProject *window = open(link);
    QVERIFY(window);
    tick(window, 3);
    const QByteArray expected = window->XMLProject->ToBytes();
    crash(window);
    {
        // Filtered by the real file's path: the record keeps the link path it was opened by, and
        // the target's canonical path, through which the real name finds it.
        const QList<RecoveryRecord> records = UnclaimedRecords(m_obstgarten);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.constFirst().projectPath, link);
        QCOMPARE(records.constFirst().canonicalPath, QFileInfo(m_obstgarten).canonicalFilePath());
    }

    // Opened by its real name, the project finds its changes.
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    window = open(m_obstgarten);
    QVERIFY(window);
    QCOMPARE(window->XMLProject->ToBytes(), expected);
    QCOMPARE(TestSupport::readFile(m_obstgarten), Obstgarten);
}

void TestRecovery::twoProgramsKeepARecordEach()
{
    frmProject *first = open(m_obstgarten);
    frmProject *second = open(m_obstgarten);
    QVERIFY(first && second);
    tick(first, 0);
    tick(second, 1);
    first->Recovery().waitUntilWritten();
    second->Recovery().waitUntilWritten();
    // Two files for each window with unsaved changes.
    QCOMPARE(recordFiles().size(), 4);
    // A record in use is not offered: its program still has it.
    QCOMPARE(UnclaimedRecords().size(), 0);
    const QByteArray secondExpected = second->XMLProject->ToBytes();
    crash(second);
    // Only the crashed window's record is free; the first window still holds its own.
    QCOMPARE(UnclaimedRecords().size(), 1);

    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    frmProject *third = open(m_obstgarten);
    QVERIFY(third);
    // The third window gets the crashed second window's document, not the first's.
    QCOMPARE(third->XMLProject->ToBytes(), secondExpected);
    QCOMPARE(answerer.titles().size(), 1);
}

void TestRecovery::everyChangeIsRecordedByItsSteps_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::newRow("two adds undone") << QStringList{"tick", "add", "add", "undo", "undo"};
    QTest::newRow("add undone to clean, then a tick") << QStringList{"add", "undo", "tick"};
    QTest::newRow("moves and their undo") << QStringList{"up", "top", "undo", "bottom", "up"};
    QTest::newRow("paste, undone and redone") << QStringList{"paste", "undo", "redo", "top"};
    QTest::newRow("paste undone, then an add") << QStringList{"paste", "undo", "add"};
    QTest::newRow("several ticked, done removed") << QStringList{"tick several", "remove done", "undo", "remove done"};
}

// Each change reaches the record as its own steps, never as a new snapshot
// of the whole project, and a crash brings back the document exactly.
void TestRecovery::everyChangeIsRecordedByItsSteps()
{
    QFETCH(QStringList, actions);
    // More Yes answers than any row needs; only the reopen after the crash should ask.
    WindowSupport::MessageBoxAnswerer answerer(QList<QMessageBox::StandardButton>(10, QMessageBox::Yes));
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    QByteArray snapshot;
    for (const QString &action : actions) {
        act(window, action);
        window->Recovery().waitUntilWritten();
        // Each step must leave at most one snapshot.
        const QStringList snapshots = QDir(RecoveryFolder()).entryList({QStringLiteral("*.snapshot")}, QDir::Files);
        QVERIFY2(snapshots.size() <= 1, qPrintable(snapshots.join(u' ')));
        // Back at the file, the record goes; the next change starts one anew.
        const QByteArray now = snapshots.isEmpty() ? QByteArray()
                                                   : TestSupport::readFile(RecoveryFolder() + QLatin1Char('/') + snapshots.front());
        // The first snapshot seen becomes the reference. When the record goes, the reference is
        // cleared, and the next record's snapshot takes its place. In "add undone to clean, then a
        // tick", the add writes S1 and the undo removes it; the tick then writes S2, accepted as
        // new.
        if (snapshot.isEmpty() || now.isEmpty())
            snapshot = now;
        // Any other change must leave the snapshot bytes as they were, so the step went to the
        // journal.
        QVERIFY2(now == snapshot, qPrintable(action));
    }
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    const QByteArray expected = window->XMLProject->ToBytes();
    const QStringList rows = rowsOf(window);
    crash(window);

    window = open(m_obstgarten);
    QVERIFY(window);
    QCOMPARE(answerer.titles().count(QStringLiteral("Recover Unsaved Changes?")), 1);
    QCOMPARE(window->XMLProject->ToBytes(), expected);
    QCOMPARE(rowsOf(window), rows);
    // An empty text means the replayed document's task index shows no problem.
    QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
}

void TestRecovery::recordOutlivesAnOpenThatLeavesTheProject_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::newRow("cancelled") << QString();
    QTest::newRow("refused") << QStringLiteral("Kaputt — 壊れた.tlx");
}

// No at "Save Changes?" drops the changes only once another project takes
// their place: an Open that is cancelled or refused keeps them, and their record.
void TestRecovery::recordOutlivesAnOpenThatLeavesTheProject()
{
    QFETCH(QString, chosen);
    // In the refused row the dialog gets a file whose root element is not the project element this
    // program writes; in the cancelled row it gets an empty path.
    const QString chosenPath = chosen.isEmpty() ? QString() : m_program->project(chosen);
    if (!chosen.isEmpty())
        QVERIFY(TestSupport::writeFile(chosenPath, "<P NextTaskID=\"1\"><Task TaskID=\"1\"/></P>"));
    // Captures chosenPath by reference; cleanup removes the handler before that local is gone.
    Prompts::answerFileDialogsWith([&chosenPath](const Prompts::FileRequest &) { return chosenPath; });
    frmProject *window = open(m_obstgarten);
    QVERIFY(window);
    tick(window, 0);
    tick(window, 2);
    window->Recovery().waitUntilWritten();
    QCOMPARE(recordFiles().size(), 2);
    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
        QApplication::setActiveWindow(window);
        QVERIFY(WindowSupport::waitUntilActive(window));
        // Ctrl+O asks Save Changes? first, and No is answered, but no other project takes the
        // window.
        QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(answerer.titles().constFirst(), QStringLiteral("Save Changes?"));
    }
    window->Recovery().waitUntilWritten();
    // The record and the unsaved state both survive the Open that did not happen.
    QCOMPARE(recordFiles().size(), 2);
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    // Changes made after the Open join the same record.
    tick(window, 3);
    const QByteArray expected = window->XMLProject->ToBytes();
    crash(window);

    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
        window = open(m_obstgarten);
        QVERIFY(window);
        QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Recover Unsaved Changes?")});
    }
    QCOMPARE(window->XMLProject->ToBytes(), expected);

    // Another project loaded in its place: now the changes, and the record, go.
    Prompts::answerFileDialogsWith([this](const Prompts::FileRequest &) { return m_dacha; });
    WindowSupport::MessageBoxAnswerer no({QMessageBox::No});
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(no.titles(), QStringList{QStringLiteral("Save Changes?")});
    QCOMPARE(window->ProjectFileName, m_dacha);
    window->Recovery().waitUntilWritten();
    // Loading Dacha into the window removed the Obstgarten record, and Dacha itself has no changes
    // to record.
    QCOMPARE(recordFiles(), QStringList());
    QCOMPARE(UnclaimedRecords().size(), 0);
}

// Creates the QApplication the windows need and runs the slots in declaration order, so the first
// test runs first.
QTEST_MAIN(TestRecovery)
#include "tst_recovery.moc"
