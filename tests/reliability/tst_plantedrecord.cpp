/*
 * Checks what the recovery record does when files, links, permissions or environment values are
 * planted where it lives. Before each test, init points HOME and XDG_STATE_HOME into a fresh
 * temporary root and writes two projects. Each data row then plants its case, opens both projects
 * and ticks a task in each, and compares the message boxes shown with the row. It then deletes the
 * windows as a crash would and counts the unclaimed records. Snapshots of the watched folders,
 * taken with the record's folder left out where the row allows, must match before and after, and
 * cleanup puts the environment back.
 */
#include "ReliabilitySupport.h"
#include "Sandbox.h"
#include "WindowSupport.h"
#include "document/ProjectDocument.h"
#include "recovery/RecoveryRecord.h"
#include "ui/controls/ListControl.h"
#include "ui/project/ProjectRecovery.h"

#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace ReliabilitySupport;

namespace {

// Written to disk by init and compared byte for byte at the end, so any write into the project
// file itself is caught.
const QByteArray Garten = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="4" ProjectName="Garten">
	<Task Description="Rosen schneiden — 剪定" Details="" Done="0" TaskID="1" />
	<Task Description="Laub rechen" Details="Zeile&#13;&#10;Строка" Done="1" TaskID="2" />
	<Task Description="Zaun streichen 🎨" Details="" Done="0" TaskID="3" />
</TaskmereProject>
)";
// A second project, so two records are kept or refused at the same time and each can fail on its
// own.
const QByteArray Dacha = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="3" ProjectName="Дача">
	<Task Description="Полить огурцы" Details="" Done="0" TaskID="1" />
	<Task Description="Купить семена" Details="" Done="1" TaskID="2" />
</TaskmereProject>
)";

// Not a user of this machine, as far as the sandbox can tell.
constexpr uid_t OtherUser = 12345;

// A recovery folder of another user, made before the sandbox takes the right
// to give files away; in the suite's own user folder, which the sandbox's
// private temporary folder does not hide.
struct ForeignState
{
    // Stays empty when no foreign folder could be made; the foreign-folder row skips on that.
    QString stateHome;
    // The reason QSKIP reports when stateHome is empty.
    QString whyNone;
};

// A function-local static, so the value filled in initMain, before any test object or application
// exists, is seen by every later test row.
ForeignState &foreignState()
{
    static ForeignState state;
    return state;
}

// Each failure sets whyNone and returns with stateHome still empty, so the only effect of a
// failure is a skipped row.
void makeForeignState()
{
    ForeignState &state = foreignState();
    if (::geteuid() != 0) {
        state.whyNone = QStringLiteral("Only root can make a folder of another user, and this suite runs as user %1").arg(::geteuid());
        return;
    }
    // Read at initMain time, so this is the suite's own state folder, not the temporary one init
    // sets later.
    const QString home = QFile::decodeName(qgetenv("XDG_STATE_HOME")) + QStringLiteral("/foreign");
    // Only root outside the sandbox can give a folder away, and the sandbox's
    // private temporary folder would hide one made under the real one.
    if (home.startsWith(QDir::tempPath() + QLatin1Char('/'))) {
        state.whyNone = QStringLiteral("The suite's folders are under %1, which the sandbox replaces").arg(QDir::tempPath());
        return;
    }
    const QString recovery = home + QStringLiteral("/Taskmere/recovery");
    // mkpath makes the whole chain, but only the last folder is given to OtherUser, as both owner
    // and group.
    if (!QDir().mkpath(recovery) || ::chown(QFile::encodeName(recovery).constData(), OtherUser, OtherUser) != 0) {
        state.whyNone = QStringLiteral("No folder of another user could be made at %1").arg(recovery);
        return;
    }
    // Set last, so a non-empty stateHome means every check above passed.
    state.stateHome = home;
}

// Joins the names with line breaks, so one search covers all of them.
QString listed(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// Files and folders planted where the recovery record lives, and places it
// cannot live: what the user is told, and that nothing outside the record's
// own folder changes. The suite enters a sandbox of its own, so permissions
// hold even for root and a tiny disk can be filled.
class TestPlantedRecord : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object, while the process has one thread.
    static void initMain()
    {
        // Failures are stored, not reported, so only the rows that need this folder skip.
        makeForeignState();
        Sandbox::enter();
    }

private slots:
    void init();
    void cleanup();
    void plantedCasesAreToldAndContained_data();
    void plantedCasesAreToldAndContained();
    void recordThatFailedGoesWithTheNextSave();

private:
    frmProject *open(const QString &path);
    // Presses Space on column 1 of the given row, then waits until the record is written, so
    // callers see the record files on disk.
    void tick(frmProject *window, int row);
    // A record of unsaved changes to Garten, left by a crash.
    void leaveRecord();
    // Names a file of the first slot of Garten's record; the suffix picks the file.
    QString slotPath(const QString &suffix) const;

    // Made again for every test row in init and dropped in cleanup, so no row sees another's
    // files.
    std::unique_ptr<QTemporaryDir> m_root;
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    QString m_garten;
    QString m_dacha;
    // The values HOME and XDG_STATE_HOME had before init, so cleanup can put them back.
    QByteArray m_home;
    QByteArray m_stateHome;
};

void TestPlantedRecord::init()
{
    // Saved before being replaced; cleanup restores them.
    m_home = qgetenv("HOME");
    m_stateHome = qgetenv("XDG_STATE_HOME");
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_root->filePath(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(m_root->filePath(QStringLiteral("home"))));
    // HOME names a folder made above, while this state folder is not made here.
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_root->filePath(QStringLiteral("state"))));
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_garten = m_program->project(QStringLiteral("Garten — 庭.tlx"));
    m_dacha = m_program->project(QStringLiteral("Дача.tlx"));
    QVERIFY(TestSupport::writeFile(m_garten, Garten));
    QVERIFY(TestSupport::writeFile(m_dacha, Dacha));
}

// The windows go first and the comparison comes last, because a failing QCOMPARE returns at once
// and would otherwise skip restoring the environment and removing the folders.
void TestPlantedRecord::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    qputenv("HOME", m_home);
    qputenv("XDG_STATE_HOME", m_stateHome);
    m_program.reset();
    m_root.reset();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestPlantedRecord::open(const QString &path)
{
    return WindowSupport::openProjectWindow(path);
}

void TestPlantedRecord::tick(frmProject *window, int row)
{
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    auto *table = window->lstProjects->findChild<QTableView *>();
    // Column 1 of the row gets the Space key, the way the user changes the task.
    table->setCurrentIndex(table->model()->index(row, 1));
    QTest::keyClick(table, Qt::Key_Space);
    // Without this wait the record might not yet be on disk when the caller plants files over it.
    window->Recovery().waitUntilWritten();
}

void TestPlantedRecord::leaveRecord()
{
    frmProject *window = open(m_garten);
    QVERIFY(window);
    // Row 0 changed, then the window deleted without saving, leaves a record with unsaved changes.
    tick(window, 0);
    // A crash, as far as the record can tell.
    delete window;
    QVERIFY(QFileInfo::exists(slotPath(QStringLiteral(".snapshot"))));
}

QString TestPlantedRecord::slotPath(const QString &suffix) const
{
    // Built from the canonical project path, so the files named match those the program makes for
    // Garten.
    return RecordBasePath(CanonicalProjectPath(m_garten), 0) + suffix;
}

void TestPlantedRecord::plantedCasesAreToldAndContained_data()
{
    QTest::addColumn<QString>("plant");
    QTest::addColumn<QStringList>("told");
    QTest::addColumn<QString>("says");
    // Whether the changes made afterwards are kept in a record.
    QTest::addColumn<bool>("kept");
    // Whether the record's own folder stays as it was too.
    QTest::addColumn<bool>("untouched");
    // Box titles a row expects, in the order the boxes appear.
    const QString asked = QStringLiteral("Recover Unsaved Changes?");
    const QString damaged = QStringLiteral("Recovery Record Damaged");
    const QString notKept = QStringLiteral("Unsaved Changes Not Kept Safe");
    // A lock left empty or unreadable over a crashed record still leads to the recovery question,
    // not a damage report.
    QTest::newRow("empty lock") << "empty lock" << QStringList{asked} << "Garten — 庭.tlx" << true << false;
    QTest::newRow("unreadable lock") << "unreadable lock" << QStringList{asked} << "Garten — 庭.tlx" << true << false;
    QTest::newRow("FIFO journal") << "fifo journal" << QStringList{damaged} << "its journal is not a regular file" << true << false;
    QTest::newRow("symlinked journal") << "linked journal" << QStringList{damaged} << "its journal is a symbolic link" << true
                                       << false;
    // No record is left first here, so the planted link is met by a new record and nothing is
    // shown.
    QTest::newRow("symlinked journal, new record") << "linked new journal" << QStringList() << QString() << true << false;
    QTest::newRow("link to /dev/zero") << "zero journal" << QStringList{damaged} << "its journal is a symbolic link" << true
                                       << false;
    QTest::newRow("dangling link as snapshot") << "dangling snapshot" << QStringList{damaged} << "its snapshot is a symbolic link"
                                               << true << false;
    // In these rows no record can be kept and the folder itself must stay unchanged.
    QTest::newRow("foreign-owned folder") << "foreign folder" << QStringList{notKept} << "The folder belongs to another user"
                                          << false << true;
    QTest::newRow("world-writable folder") << "open folder" << QStringList{notKept}
                                           << "Other users can write to the folder (its permissions are 0777)" << false << true;
    QTest::newRow("read-only folder") << "read-only folder" << QStringList{notKept} << "The folder is read-only" << false << true;
    // The lock a crash left there can still be taken; the snapshot cannot be made.
    QTest::newRow("read-only folder, lock left") << "read-only folder, lock left" << QStringList{notKept, notKept}
                                                 << "The folder is read-only" << false << false;
    // Each project's record fails on its own snapshot.
    QTest::newRow("full tmpfs") << "full disk" << QStringList{notKept, notKept} << "No space left on device" << false << false;
    QTest::newRow("unset HOME") << "no home" << QStringList{notKept} << "neither XDG_STATE_HOME nor HOME names a folder"
                                << false << true;
    QTest::newRow("non-UTF-8 XDG_STATE_HOME") << "not utf-8" << QStringList{notKept} << "is not valid UTF-8" << false << true;
}

void TestPlantedRecord::plantedCasesAreToldAndContained()
{
    QFETCH(QString, plant);
    QFETCH(QStringList, told);
    QFETCH(QString, says);
    QFETCH(bool, kept);
    QFETCH(bool, untouched);
    const Sandbox::State &sandbox = Sandbox::state();
    // Permission rows need the sandbox to make permissions hold; otherwise root would ignore them.
    if ((plant == QLatin1String("unreadable lock") || plant.startsWith(QLatin1String("read-only"))) && !sandbox.permissionsHold)
        QSKIP(qPrintable(sandbox.whyPermissionsDoNotHold));
    if (plant == QLatin1String("full disk") && sandbox.smallDisk.isEmpty())
        QSKIP(qPrintable(sandbox.whyNoSmallDisk));
    if (plant == QLatin1String("foreign folder") && foreignState().stateHome.isEmpty())
        QSKIP(qPrintable(foreignState().whyNone));

    // Where the changes must leave no trace: the test's own folders, and
    // the record's folder too where no record can be kept.
    QStringList watched{m_root->path(), m_program->path()};
    // Every planted link points here, so a write through a link would show as a changed sentinel.
    const QString outside = m_root->filePath(QStringLiteral("outside — 外"));
    const QString sentinel = outside + QStringLiteral("/Wichtig — 大事.txt");
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(TestSupport::writeFile(sentinel, "Nicht überschreiben!"));
    // The environment changes come before RecoveryFolder below, which is worked out from them.
    if (plant == QLatin1String("full disk")) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(sandbox.smallDisk + QStringLiteral("/state")));
        watched.append(sandbox.smallDisk);
    } else if (plant == QLatin1String("foreign folder")) {
        qputenv("XDG_STATE_HOME", QFile::encodeName(foreignState().stateHome));
        watched.append(foreignState().stateHome);
    } else if (plant == QLatin1String("no home")) {
        qunsetenv("XDG_STATE_HOME");
        qunsetenv("HOME");
    } else if (plant == QLatin1String("not utf-8")) {
        // Bytes the row name calls not valid UTF-8; the last check makes sure no folder was made
        // with them replaced.
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_root->path()) + "/Zustand-\xff\xfe");
    }
    const QString recovery = RecoveryFolder();
    const QByteArray recoveryName = QFile::encodeName(recovery);
    // Runs however the test ends: 0700 gives the owner the folder back so the temporary folder can
    // be removed, and the filler is deleted so the small disk has room again.
    const auto restore = qScopeGuard([&] {
        ::chmod(recoveryName.constData(), 0700);
        QFile::remove(sandbox.smallDisk + QStringLiteral("/filler"));
        if (plant == QLatin1String("full disk"))
            QDir(sandbox.smallDisk + QStringLiteral("/state")).removeRecursively();
    });

    // These plants change files of an existing record, so a crashed record is left first; the
    // other rows get just a private folder, except the foreign one, which already exists, and the
    // rows where no folder is named.
    if (plant.endsWith(QLatin1String("lock")) || plant == QLatin1String("fifo journal")
        || plant == QLatin1String("linked journal") || plant == QLatin1String("zero journal"))
        leaveRecord();
    else if (!recovery.isEmpty() && plant != QLatin1String("foreign folder"))
        QVERIFY(MakePrivateFolder(recovery));
    const QByteArray journal = QFile::encodeName(slotPath(QStringLiteral(".journal")));
    const QByteArray lock = QFile::encodeName(slotPath(QStringLiteral(".lock")));
    if (plant == QLatin1String("empty lock")) {
        QVERIFY(TestSupport::writeFile(QFile::decodeName(lock), QByteArray()));
    } else if (plant == QLatin1String("unreadable lock")) {
        QVERIFY(TestSupport::writeFile(QFile::decodeName(lock), "1\n"));
        QCOMPARE(::chmod(lock.constData(), 0), 0);
    } else if (plant == QLatin1String("fifo journal")) {
        // The unlink has to succeed, which shows leaveRecord wrote a journal before it is
        // replaced.
        QCOMPARE(::unlink(journal.constData()), 0);
        QCOMPARE(::mkfifo(journal.constData(), 0600), 0);
    } else if (plant == QLatin1String("linked journal") || plant == QLatin1String("linked new journal")) {
        ::unlink(journal.constData());
        QVERIFY(QFile::link(sentinel, QFile::decodeName(journal)));
    } else if (plant == QLatin1String("zero journal")) {
        QCOMPARE(::unlink(journal.constData()), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), QFile::decodeName(journal)));
    } else if (plant == QLatin1String("dangling snapshot")) {
        // The link's target does not exist, so the snapshot name leads nowhere.
        QVERIFY(QFile::link(outside + QStringLiteral("/nirgends.tlx"), slotPath(QStringLiteral(".snapshot"))));
    } else if (plant == QLatin1String("open folder")) {
        QCOMPARE(::chmod(recoveryName.constData(), 0777), 0);
    } else if (plant.startsWith(QLatin1String("read-only"))) {
        if (plant.endsWith(QLatin1String("lock left")))
            QVERIFY(TestSupport::writeFile(QFile::decodeName(lock), QByteArray()));
        // Owner may read and enter but not write.
        QCOMPARE(::chmod(recoveryName.constData(), 0500), 0);
    } else if (plant == QLatin1String("full disk")) {
        QVERIFY(Sandbox::fillDisk(sandbox.smallDisk + QStringLiteral("/filler")));
    }
    // Where a state folder would be placed if it were built from an empty HOME; checked afterwards
    // only when it was absent before.
    const bool rootHadState = QFileInfo::exists(QStringLiteral("/.local/state/Taskmere"));
    // The program changes the record's own folder and nothing else; a folder
    // it refuses, not even that.
    const auto outsideRecords = [&] {
        QMap<QString, QByteArray> entries;
        for (const QString &folder : std::as_const(watched)) {
            const QMap<QString, QByteArray> found = snapshot(folder);
            for (auto it = found.cbegin(); it != found.cend(); ++it) {
                if (untouched || recovery.isEmpty() || !it.key().startsWith(recovery))
                    entries.insert(it.key(), it.value());
            }
        }
        return entries;
    };
    const auto before = outsideRecords();

    // Yes for up to two boxes, which accepts a recovery question.
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes, QMessageBox::Yes});
    frmProject *garten = open(m_garten);
    QVERIFY(garten);
    tick(garten, 1);
    frmProject *dacha = open(m_dacha);
    QVERIFY(dacha);
    tick(dacha, 0);
    // Waits until as many boxes as expected have been shown; the short wait after gives one more
    // box the time to appear, so the exact comparison can catch it.
    QTRY_COMPARE(answerer.titles().size(), told.size());
    QTest::qWait(50);
    QCOMPARE(answerer.titles(), told);
    for (const WindowSupport::ShownBox &box : answerer.shown())
        QVERIFY2(box.text.contains(says), qPrintable(box.text));
    // A recovery that was accepted loads the changes, so the window is marked unsaved.
    if (told.contains(QStringLiteral("Recover Unsaved Changes?")))
        QVERIFY(garten->windowTitle().endsWith(QLatin1Char('*')));

    // Crashed now, both projects' changes come back where a record is kept.
    const QByteArray expected[] = {garten->XMLProject->ToBytes(), dacha->XMLProject->ToBytes()};
    delete garten;
    delete dacha;
    // Both windows are gone, so records left are unclaimed; kept rows expect one per project, and
    // each must match one of the two.
    const QList<RecoveryRecord> records = UnclaimedRecords();
    QCOMPARE(records.size(), kept ? 2 : 0);
    for (const RecoveryRecord &record : records) {
        ProjectDocument recovered;
        QVERIFY2(ReadRecord(record, recovered).result, qPrintable(record.problem));
        QVERIFY(recovered.ToBytes() == expected[0] || recovered.ToBytes() == expected[1]);
    }
    VERIFY_UNCHANGED(before, outsideRecords());
    QCOMPARE(TestSupport::readFile(sentinel), QByteArray("Nicht überschreiben!"));
    QCOMPARE(TestSupport::readFile(m_garten), Garten);
    if (!rootHadState)
        QVERIFY(!QFileInfo::exists(QStringLiteral("/.local/state/Taskmere")));
    // U+FFFD in a name would show that the non-UTF-8 state folder was made under a converted name.
    QVERIFY2(listed(QDir(m_root->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)).indexOf(QChar(0xFFFD)) < 0,
             "a folder named with U+FFFD was made");
}

// A record the full disk stopped is still this program's while it runs, and
// the next successful save removes it: it never comes back with the state
// from before the save.
void TestPlantedRecord::recordThatFailedGoesWithTheNextSave()
{
    const Sandbox::State &sandbox = Sandbox::state();
    if (sandbox.smallDisk.isEmpty())
        QSKIP(qPrintable(sandbox.whyNoSmallDisk));
    const QString filler = sandbox.smallDisk + QStringLiteral("/filler");
    // Set before the window opens, so its record is made on the small disk.
    qputenv("XDG_STATE_HOME", QFile::encodeName(sandbox.smallDisk + QStringLiteral("/state")));
    const auto restore = qScopeGuard([&] {
        QFile::remove(filler);
        QDir(sandbox.smallDisk + QStringLiteral("/state")).removeRecursively();
    });

    WindowSupport::MessageBoxAnswerer answerer;
    frmProject *garten = open(m_garten);
    QVERIFY(garten);
    tick(garten, 0);
    // The open window's own record is not offered as unclaimed.
    QCOMPARE(UnclaimedRecords().size(), 0);
    QVERIFY(QFileInfo::exists(slotPath(QStringLiteral(".snapshot"))));
    QVERIFY(Sandbox::fillDisk(filler));
    // The journal's last block has room for a few changes yet.
    for (int i = 0; i < 1000 && answerer.titles().isEmpty(); ++i) {
        // Rows 0, 1 and 2 in turn; the loop stops at the first box, or after 1000 ticks.
        tick(garten, i % 3);
        QCoreApplication::processEvents();
    }
    QCOMPARE(answerer.titles(), QStringList{QStringLiteral("Unsaved Changes Not Kept Safe")});
    QVERIFY2(answerer.shown().constFirst().text.contains(QStringLiteral("No space left on device")),
             qPrintable(answerer.shown().constFirst().text));
    // Still this program's: another copy is not offered it.
    QCOMPARE(UnclaimedRecords().size(), 0);

    QAction *save = actionNamed(garten, QStringLiteral("&Save Project"));
    QVERIFY(save);
    save->trigger();
    // The save writes the document as it stands, even though its record failed.
    QCOMPARE(TestSupport::readFile(m_garten), garten->XMLProject->ToBytes());
    garten->Recovery().waitUntilWritten();
    // The save removes the failed record, so a later recovery cannot bring back the state from
    // before the save.
    QVERIFY(!QFileInfo::exists(slotPath(QStringLiteral(".snapshot"))));
    QVERIFY(!QFileInfo::exists(slotPath(QStringLiteral(".journal"))));
    delete garten;
    QCOMPARE(UnclaimedRecords().size(), 0);
    // Only the box about the full disk was shown in the whole test.
    QCOMPARE(answerer.titles().size(), 1);
}

// QTEST_MAIN calls initMain before it makes the application object.
QTEST_MAIN(TestPlantedRecord)
#include "tst_plantedrecord.moc"
