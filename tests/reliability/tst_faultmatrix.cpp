/*
 * Checks that when the file system refuses a write, saving or creating a project leaves the files
 * on disk and the open document unchanged, and shows a message that names the file and the reason.
 * Scene points the program at a root folder, which is the sandbox's small disk for a full disk and
 * a temporary folder otherwise. Its apply() switches one fault on, undo() switches it off, and the
 * destructor undoes it and resets the program folder. The fault tests take a snapshot of the root
 * after the fault is on, drive the windows or document calls while MessageBoxAnswerer records each
 * box, and then compare the root with that snapshot. A test whose fault cannot be produced on this
 * machine is skipped with the reason from whyImpossible, and two more tests cover a projects
 * folder that cannot be listed and a read-only folder beside the program.
 */
#include "ReliabilitySupport.h"
#include "Sandbox.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTableView>

#include <sys/stat.h>

using namespace ReliabilitySupport;
using WindowSupport::MessageBoxAnswerer;
using WindowSupport::windowsOf;

namespace {

// The ways a write can be refused. faults() gives each one a row with the text its error message
// must contain.
enum class Fault { FullDisk, ReadOnlyFolder, ReadOnlyFile, BecameFolder, FolderDeleted };

// Room left on a full disk, measured against the size of the save.
enum class Room { None, Half, AllButLastBlock };

const QString ProjectName = QStringLiteral("Plan");

// A program folder with one way for the file system to refuse a write into
// its projects folder, which can be switched on and off again.
class Scene final
{
public:
    explicit Scene(Fault fault) : m_fault(fault)
    {
        // A full disk needs the sandbox's small file system, which is not a temporary folder, so
        // the destructor must delete the projects folder there itself. Every other fault works
        // inside m_temp, which removes itself.
        m_root = fault == Fault::FullDisk ? Sandbox::state().smallDisk : m_temp.path();
        UseAppFolderForTesting(m_root);
        EnsureProjectsFolder();
    }
    ~Scene()
    {
        // Undo runs first, so permissions are back and the filler is gone before the folders are
        // removed and the program folder is reset.
        undo();
        if (m_fault == Fault::FullDisk)
            QDir(ProjectsFolder()).removeRecursively();
        UseAppFolderForTesting(QString());
    }
    Scene(const Scene &) = delete;
    Scene &operator=(const Scene &) = delete;

    // Where a failed command must leave no trace.
    QString root() const { return m_root; }
    QString project() const { return ProjectFilePath(ProjectName); }

    bool apply()
    {
        // Set before the attempt, so undo() also runs for a fault that was only partly applied.
        m_applied = true;
        const QByteArray projects = QFile::encodeName(ProjectsFolder());
        const QByteArray file = QFile::encodeName(project());
        switch (m_fault) {
        case Fault::FullDisk:
            return Sandbox::fillDisk(filler());
        case Fault::ReadOnlyFolder:
            // Mode 0555 keeps listing and entry but takes away write, so no file can be created,
            // renamed or removed in the folder.
            return ::chmod(projects.constData(), 0555) == 0;
        case Fault::ReadOnlyFile:
            // Mode 0444 makes the project file readable by everyone and writable by no one.
            return ::chmod(file.constData(), 0444) == 0;
        case Fault::BecameFolder:
            // The project file is replaced by an empty folder of the same path, so any write to
            // that path must fail.
            QFile::remove(project());
            return QDir().mkdir(project());
        case Fault::FolderDeleted:
            return QDir(ProjectsFolder()).removeRecursively();
        }
        // No enumerator reaches this line. It keeps the compiler from warning about a path with no
        // return value.
        return false;
    }

    void undo()
    {
        if (!m_applied)
            return;
        // Cleared first, so the destructor's undo() after an explicit one does nothing.
        m_applied = false;
        switch (m_fault) {
        case Fault::FullDisk:
            QFile::remove(filler());
            break;
        case Fault::ReadOnlyFolder:
            ::chmod(QFile::encodeName(ProjectsFolder()).constData(), 0755);
            break;
        case Fault::ReadOnlyFile:
            ::chmod(QFile::encodeName(project()).constData(), 0644);
            break;
        case Fault::BecameFolder:
            // Only the folder is removed and the old file is not put back, so the next successful
            // save creates the file anew.
            QDir().rmdir(project());
            break;
        case Fault::FolderDeleted:
            // The projects folder comes back empty.
            EnsureProjectsFolder();
            break;
        }
    }

    // The full disk with some room left, for a save that gets part way.
    bool fillDiskLeaving(qint64 room)
    {
        // Marked as applied so that undo() and the destructor remove the filler again.
        m_applied = true;
        return Sandbox::fillDisk(filler(), room);
    }

private:
    // The filler lies beside the projects folder, so that folder's listing
    // shows only what the program wrote.
    QString filler() const { return m_root + QStringLiteral("/filler"); }

    Fault m_fault;
    QTemporaryDir m_temp;
    QString m_root;
    bool m_applied = false;
};

// Opens a project window that deletes itself on close. When the window does not become active
// within the wait, LoadProject is called directly, so the returned window has always had a load
// attempted.
frmProject *openProjectWindow(const QString &path)
{
    auto *window = new frmProject;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->ProjectFileName = path;
    window->show();
    if (!QTest::qWaitForWindowActive(window))
        window->LoadProject();
    return window;
}

void tickFirstTask(frmProject *window)
{
    // Selects the first row, second column of the table inside the task list and presses Space, so
    // the first task changes and the document becomes dirty.
    auto *tree = window->lstProjects->findChild<QTableView *>();
    tree->setCurrentIndex(tree->model()->index(0, 1));
    QTest::keyClick(tree, Qt::Key_Space);
}

} // namespace

// Both enums are used as data columns and read with QFETCH, so they must be registered with the
// meta-type system.
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Room)

// Saving and creating projects where the file system refuses the write: the
// user is told which file and why, and nothing on disk or in memory is lost.
class TestFaultMatrix : public QObject
{
    Q_OBJECT

public:
    // Runs before the application object, while the process has one thread.
    static void initMain() { Sandbox::enter(); }

private slots:
    void cleanup();
    void failedSaveKeepsEverything_data();
    void failedSaveKeepsEverything();
    void failedCreateKeepsTheWelcomeWindow_data();
    void failedCreateKeepsTheWelcomeWindow();
    void saveThatRunsOutOfRoomLeavesTheFile_data();
    void saveThatRunsOutOfRoomLeavesTheFile();
    void createInAFolderThatCannotBeListed_data();
    void createInAFolderThatCannotBeListed();
    void projectsBesideAReadOnlyProgramAreNamed_data();
    void projectsBesideAReadOnlyProgramAreNamed();

private:
    void faults();
    static QString whyImpossible(Fault fault);
    void verifyProblemBox(const WindowSupport::ShownBox &box, const QString &title, const QString &path,
                          const QString &reason);
};

void TestFaultMatrix::cleanup()
{
    // deleteAllWindows returns a list, and any entry in it fails the test. Every test must
    // therefore leave no window open for the next one.
    QCOMPARE(WindowSupport::deleteAllWindows(), QStringList());
}

void TestFaultMatrix::faults()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("reason");
    // Each reason is matched as a substring of the message, so the last row checks only the
    // fragment "does not exist".
    QTest::newRow("full disk") << Fault::FullDisk << "No space left on device";
    QTest::newRow("read-only folder") << Fault::ReadOnlyFolder << "Permission denied";
    QTest::newRow("read-only file") << Fault::ReadOnlyFile << "The file is read-only";
    QTest::newRow("path became a folder") << Fault::BecameFolder << "A folder of that name is in the way";
    QTest::newRow("projects folder deleted") << Fault::FolderDeleted << "does not exist";
}

QString TestFaultMatrix::whyImpossible(Fault fault)
{
    // An empty return means the fault can be produced here; otherwise the text becomes the skip
    // message.
    const Sandbox::State &sandbox = Sandbox::state();
    if (fault == Fault::FullDisk && sandbox.smallDisk.isEmpty())
        return QStringLiteral("No small file system can be mounted here (%1).").arg(sandbox.whyNoSmallDisk);
    if ((fault == Fault::ReadOnlyFolder || fault == Fault::ReadOnlyFile) && !sandbox.permissionsHold)
        return QStringLiteral("File permissions do not bind this process (%1).").arg(sandbox.whyPermissionsDoNotHold);
    return QString();
}

void TestFaultMatrix::verifyProblemBox(const WindowSupport::ShownBox &box, const QString &title, const QString &path,
                                       const QString &reason)
{
    QCOMPARE(box.title, title);
    QCOMPARE(box.icon, QMessageBox::Critical);
    // The path is compared in native separators, the form the message shows it in.
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(path)), qPrintable(box.text));
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
}

void TestFaultMatrix::failedSaveKeepsEverything_data()
{
    faults();
}

void TestFaultMatrix::failedSaveKeepsEverything()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    if (const QString why = whyImpossible(fault); !why.isEmpty())
        QSKIP(qPrintable(why));

    Scene scene(fault);
    // The project exists before any fault is on, so only the save is refused, never the creation.
    QVERIFY(CreateProject(ProjectName, true));
    // A file is read-only from the start (a permission change later would
    // count as a change by another program); the others fail while it is open.
    if (fault == Fault::ReadOnlyFile)
        QVERIFY(scene.apply());
    frmProject *window = openProjectWindow(scene.project());
    QVERIFY(window->XMLProject);
    tickFirstTask(window);
    QVERIFY(window->IsProjectDirty());
    const QString dirtyCaption = window->windowTitle();
    QVERIFY(dirtyCaption.endsWith(QLatin1Char('*')));
    // The document bytes before the failed save, compared after each attempt to show that no
    // change was dropped or altered.
    const QByteArray inMemory = window->XMLProject->ToBytes();
    QAction *save = actionNamed(window, QStringLiteral("&Save Project"));
    QVERIFY(save);

    // For the other faults the file opened normally, and the fault appears while it is open, just
    // before saving.
    if (fault != Fault::ReadOnlyFile)
        QVERIFY(scene.apply());
    // The snapshot is taken after apply(), so the fault's own changes, such as the filler or the
    // missing folder, belong to the baseline and only the program's writes can differ.
    const auto onDisk = snapshot(scene.root());

    // Save: one box naming the file and the reason; nothing else changes.
    {
        MessageBoxAnswerer answerer;
        save->trigger();
        VERIFY_UNCHANGED(onDisk, snapshot(scene.root()));
        // Joining the titles checks that exactly one box was shown, not just that one of them
        // matched.
        QCOMPARE(answerer.titles().join(QStringLiteral(" | ")), QStringLiteral("Project Not Saved"));
        verifyProblemBox(answerer.shown().constFirst(), QStringLiteral("Project Not Saved"), scene.project(), reason);
    }
    QVERIFY(window->IsProjectDirty());
    QCOMPARE(window->windowTitle(), dirtyCaption);
    QCOMPARE(window->XMLProject->ToBytes(), inMemory);

    // Closing, answered Yes at "Save Changes?": the save fails again, so the
    // window must stay open with the changes.
    {
        // The first box, "Save Changes?", gets Yes. The save it starts fails and shows the second
        // box.
        MessageBoxAnswerer answerer({QMessageBox::Yes});
        // close() returns false when the close is refused, which is what keeps the unsaved changes
        // in the window.
        QVERIFY(!window->close());
        QCOMPARE(answerer.titles().join(QStringLiteral(" | ")), QStringLiteral("Save Changes? | Project Not Saved"));
        verifyProblemBox(answerer.shown().at(1), QStringLiteral("Project Not Saved"), scene.project(), reason);
    }
    // The failed close neither destroyed this window nor opened another one.
    QCOMPARE(windowsOf<frmProject>(), QList<frmProject *>{window});
    QVERIFY(window->isVisible());
    VERIFY_UNCHANGED(onDisk, snapshot(scene.root()));
    QVERIFY(window->IsProjectDirty());
    QCOMPARE(window->windowTitle(), dirtyCaption);
    QCOMPARE(window->XMLProject->ToBytes(), inMemory);

    // Once the file system lets it, the same document is saved whole. Making
    // the file writable again changes its stamp, not its tasks: the merge
    // before the save finds nothing to bring in, and nothing to ask.
    scene.undo();
    {
        MessageBoxAnswerer answerer;
        save->trigger();
        // An empty joined title list means no box at all, neither an error nor a question about
        // changes on disk.
        QCOMPARE(answerer.titles().join(QStringLiteral(" | ")), QString());
    }
    QCOMPARE(TestSupport::readFile(scene.project()), inMemory);
    QVERIFY(!window->IsProjectDirty());
    QVERIFY(!window->windowTitle().endsWith(QLatin1Char('*')));
    // Only the project file is in the folder, so the failed and successful saves left no side
    // files behind.
    QCOMPARE(FindFiles(ProjectsFolder(), QStringLiteral("*")), QStringList{scene.project()});
}

void TestFaultMatrix::failedCreateKeepsTheWelcomeWindow_data()
{
    faults();
}

void TestFaultMatrix::failedCreateKeepsTheWelcomeWindow()
{
    QFETCH(Fault, fault);
    QFETCH(QString, reason);
    if (const QString why = whyImpossible(fault); !why.isEmpty())
        QSKIP(qPrintable(why));

    Scene scene(fault);
    const QByteArray earlier = "<Earlier NextTaskID=\"1\"/>";
    // The read-only file must exist before apply() can chmod it, so an older project is written in
    // its place.
    if (fault == Fault::ReadOnlyFile)
        QVERIFY(TestSupport::writeFile(scene.project(), earlier));
    auto *welcome = new frmProjects;
    welcome->show();
    QVERIFY(scene.apply());
    const auto onDisk = snapshot(scene.root());

    // CreateProject is called directly first, so its result message can be checked apart from the
    // window that shows it.
    const Result created = CreateProject(ProjectName, true);
    VERIFY_UNCHANGED(onDisk, snapshot(scene.root()));
    QVERIFY(!created);
    QVERIFY2(created.message().contains(QDir::toNativeSeparators(scene.project())), qPrintable(created.message()));
    QVERIFY2(created.message().contains(reason), qPrintable(created.message()));

    // The same through the welcome window, which refuses an existing file
    // before it tries to write.
    {
        MessageBoxAnswerer answerer;
        welcome->findChild<QLineEdit *>(QStringLiteral("txtProjectName"))->setText(ProjectName);
        welcome->findChild<QPushButton *>(QStringLiteral("cmdNew"))->click();
        // One box only. For a read-only file the name is taken, so the window refuses before
        // writing and never reaches the write error.
        QCOMPARE(answerer.shown().size(), 1);
        if (fault == Fault::ReadOnlyFile)
            QCOMPARE(answerer.shown().constFirst().title, QStringLiteral("Project Exists"));
        else
            verifyProblemBox(answerer.shown().constFirst(), QStringLiteral("Project Not Created"), scene.project(), reason);
    }
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{welcome});
    QVERIFY(windowsOf<frmProject>().isEmpty());
    VERIFY_UNCHANGED(onDisk, snapshot(scene.root()));
    // The older file is still intact, so the refused create did not overwrite it.
    if (fault == Fault::ReadOnlyFile)
        QCOMPARE(TestSupport::readFile(scene.project()), earlier);
}

void TestFaultMatrix::createInAFolderThatCannotBeListed_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refused");
    QTest::newRow("name of the project there") << "Garden Plan" << true;
    QTest::newRow("non-ASCII name of the project there") << QStringLiteral("Jardín 漢字") << true;
    QTest::newRow("new name") << QStringLiteral("Neue Beete") << false;
}

// Write and search but no read permission: the welcome window lists nothing,
// yet a project there must never be replaced by a new one of its name.
void TestFaultMatrix::createInAFolderThatCannotBeListed()
{
    QFETCH(QString, typed);
    QFETCH(bool, refused);
    if (!Sandbox::state().permissionsHold)
        QSKIP(qPrintable(Sandbox::state().whyPermissionsDoNotHold));

    QTemporaryDir program;
    UseAppFolderForTesting(program.path());
    EnsureProjectsFolder();
    const QByteArray worked = "<TaskmereProject ProjectName=\"x\" NextTaskID=\"2\"><Task Description=\"Gießen\" "
                              "Details=\"\" Done=\"1\" TaskID=\"1\"/></TaskmereProject>";
    for (const QString &name : {QStringLiteral("Garden Plan"), QStringLiteral("Jardín 漢字")})
        QVERIFY(TestSupport::writeFile(ProjectFilePath(name), worked));
    const QByteArray projects = QFile::encodeName(ProjectsFolder());
    // Mode 0300 gives the owner write and search but not read. Files can be created and opened by
    // name, but the folder cannot be listed.
    QVERIFY(::chmod(projects.constData(), 0300) == 0);

    auto *welcome = new frmProjects;
    welcome->show();
    // The list is empty because the folder cannot be read, even though two projects are in it.
    QCOMPARE(welcome->findChild<ListControl *>(QStringLiteral("lstProjects"))->RowCount(), 0);
    {
        MessageBoxAnswerer answerer;
        welcome->findChild<QLineEdit *>(QStringLiteral("txtProjectName"))->setText(typed);
        welcome->findChild<QPushButton *>(QStringLiteral("cmdNew"))->click();
        // A name already taken must be refused by checking that path directly, since the listing
        // cannot show it. A new name is created without any box.
        QCOMPARE(answerer.titles(), refused ? QStringList{"Project Exists"} : QStringList());
    }
    // A refused create keeps the welcome window and opens no project. An accepted one closes the
    // welcome window and opens the new project.
    QCOMPARE(windowsOf<frmProjects>().size(), refused ? 1 : 0);
    QCOMPARE(windowsOf<frmProject>().size(), refused ? 0 : 1);
    // Read permission comes back before the files are read and the folder is listed.
    QVERIFY(::chmod(projects.constData(), 0700) == 0);
    QCOMPARE(TestSupport::readFile(ProjectFilePath(QStringLiteral("Garden Plan"))), worked);
    QCOMPARE(TestSupport::readFile(ProjectFilePath(QStringLiteral("Jardín 漢字"))), worked);
    // Hidden files are counted too. Exactly two files after a refusal, or three after a create,
    // means nothing else was left behind.
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden).size(), refused ? 2 : 3);
    // The windows are deleted here, while the program folder still points at the temporary folder
    // that holds their project.
    QCOMPARE(WindowSupport::deleteAllWindows(), QStringList());
    UseAppFolderForTesting(QString());
}

void TestFaultMatrix::saveThatRunsOutOfRoomLeavesTheFile_data()
{
    // A save is written in pieces; the disk may fill before the first, in the
    // middle, or only at the last one.
    QTest::addColumn<int>("tasks");
    // The project is built in memory with tasks short enough that 300 of them fit the small disk
    // when it is empty.
    QTest::addColumn<Room>("room");
    QTest::newRow("small, no room") << 10 << Room::None;
    QTest::newRow("larger, room for half") << 300 << Room::Half;
    QTest::newRow("larger, room for all but the end") << 300 << Room::AllButLastBlock;
}

void TestFaultMatrix::saveThatRunsOutOfRoomLeavesTheFile()
{
    QFETCH(int, tasks);
    QFETCH(Room, room);
    if (const QString why = whyImpossible(Fault::FullDisk); !why.isEmpty())
        QSKIP(qPrintable(why));

    Scene scene(Fault::FullDisk);
    QVERIFY(CreateProject(ProjectName, false));
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(scene.project()));
    for (int id = 1; id <= tasks; ++id) {
        TaskElement task = document.NewChild(ProjectFormat::TaskTag, QString());
        task.AddAttribute(ProjectFormat::Description, QStringLiteral("A task with a description of some length"));
        task.AddAttribute(ProjectFormat::Details, QString());
        task.AddAttribute(ProjectFormat::Done, QStringLiteral("0"));
        task.AddAttribute(ProjectFormat::TaskID, QString::number(id));
    }
    document.Root().RemoveAttribute(ProjectFormat::NextTaskID);
    // NextTaskID is set to one past the last task, for example 301 for 300 tasks, so the document
    // stays consistent.
    document.Root().AddAttribute(ProjectFormat::NextTaskID, QString::number(tasks + 1));
    const qint64 size = document.ToBytes().size();
    QVERIFY2(size < 48 * 1024, "the project must fit the small disk when it is empty");
    constexpr qint64 Block = 4096;
    // For a document of 30000 bytes: Half leaves 15000, and AllButLastBlock leaves 29999 / 4096 *
    // 4096 = 28672, which is all the full blocks but not the last partial one. At exactly 8192
    // bytes, subtracting one first gives 4096, so the room is still less than the size.
    const qint64 left = room == Room::None ? 0 : room == Room::Half ? size / 2 : (size - 1) / Block * Block;
    QVERIFY(scene.fillDiskLeaving(left));
    // Taken after the disk is full, so only the save's own writes would show up as differences.
    const auto onDisk = snapshot(scene.root());

    // Saved through the document, without a window, so the result and its message come straight
    // from the write.
    const Result saved = document.SaveToFile(scene.project());
    // Unchanged means the old file is still whole and no partly written file or temporary file is
    // left on the small disk.
    VERIFY_UNCHANGED(onDisk, snapshot(scene.root()));
    QVERIFY(!saved);
    QVERIFY2(saved.message().contains(QStringLiteral("No space left on device")), qPrintable(saved.message()));
}

void TestFaultMatrix::projectsBesideAReadOnlyProgramAreNamed_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("holdsProjects");
    QTest::newRow("read-only, holding projects") << true << true;
    QTest::newRow("read-only, empty") << true << false;
    QTest::newRow("writable, holding projects") << false << true;
}

// Projects in a Projects folder the program cannot write do not vanish from
// sight without a word: the welcome window names both folders once, and its
// list always says which folder it lists.
void TestFaultMatrix::projectsBesideAReadOnlyProgramAreNamed()
{
    QFETCH(bool, readOnly);
    QFETCH(bool, holdsProjects);
    if (!Sandbox::state().permissionsHold)
        QSKIP(qPrintable(Sandbox::state().whyPermissionsDoNotHold));

    QTemporaryDir root;
    const QString program = root.path() + QStringLiteral("/Programm Åsa");
    const QString beside = program + QStringLiteral("/Projects");
    // The program's own projects folder under XDG_DATA_HOME, the folder used when the one beside
    // the program cannot be written.
    const QString own = root.path() + QStringLiteral("/данные/Taskmere/Projects");
    QVERIFY(QDir().mkpath(beside));
    const QByteArray project = "<TaskmereProject ProjectName=\"x\" NextTaskID=\"2\"><Task Description=\"Gießen\" "
                               "Details=\"\" Done=\"1\" TaskID=\"1\"/></TaskmereProject>";
    if (holdsProjects) {
        for (const QString &name : {QStringLiteral("Ernte.tlx"), QStringLiteral("Jardín 漢字.tlx")})
            QVERIFY(TestSupport::writeFile(beside + QLatin1Char('/') + name, project));
    }
    // The old value and whether it was set are both kept, so the guard can put the variable back
    // exactly, including unsetting it.
    const QByteArray savedDataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(root.path() + QStringLiteral("/данные")));
    // The guard runs however the test returns. It gives back write permission so QTemporaryDir can
    // remove the tree, and it restores the program folder and the environment.
    const auto restore = qScopeGuard([&] {
        ::chmod(QFile::encodeName(beside).constData(), 0755);
        ::chmod(QFile::encodeName(program).constData(), 0755);
        UseAppFolderForTesting(QString());
        if (hadDataHome)
            qputenv("XDG_DATA_HOME", savedDataHome);
        else
            qunsetenv("XDG_DATA_HOME");
    });
    if (readOnly) {
        QVERIFY(::chmod(QFile::encodeName(beside).constData(), 0555) == 0);
        // The program folder itself is made read-only as well, so Projects cannot be created or
        // written beside the program.
        QVERIFY(::chmod(QFile::encodeName(program).constData(), 0555) == 0);
    }
    UseAppFolderForTesting(program);
    const ProjectsFolderChoice choice = EnsureProjectsFolder();
    const QString listed = readOnly ? own : beside;
    // The chosen folder is reported with a trailing slash, so the expected path adds one.
    QCOMPARE(choice.folder, listed + QLatin1Char('/'));
    // The message is shown only when the program passes over a folder that actually holds
    // projects. An empty read-only folder is passed over without a word.
    const bool told = readOnly && holdsProjects;
    QCOMPARE(choice.passedOver, told ? beside + QLatin1Char('/') : QString());
    // One project in the program's own folder, so the list's row count shows which folder it
    // reads: one row here, two from the folder beside the program.
    if (readOnly)
        QVERIFY(TestSupport::writeFile(own + QStringLiteral("/Meins — 私の.tlx"), project));

    // The answerer lives to the end of the test, so it also records any box the second welcome
    // window shows.
    MessageBoxAnswerer answerer;
    auto *welcome = new frmProjects;
    welcome->show();
    auto *list = welcome->findChild<ListControl *>(QStringLiteral("lstProjects"));
    QCOMPARE(list->toolTip(), QStringLiteral("Projects in %1").arg(listed));
    QCOMPARE(list->RowCount(), readOnly ? 1 : 2);
    if (told) {
        // QTRY_COMPARE keeps polling, because the box may appear only after show() has returned.
        QTRY_COMPARE(answerer.titles(), QStringList{"Projects Folder"});
        const WindowSupport::ShownBox box = answerer.shown().constFirst();
        QCOMPARE(box.text,
                 QStringLiteral("The folder \"%1\" beside the program holds projects, but Taskmere cannot write there.\n\n"
                                "Your projects are kept in your own folder \"%2\" instead, and the list shows the "
                                "projects in it. The projects in \"%1\" stay as they are: copy them into your own "
                                "folder to open them from the list.")
                     .arg(beside, own));
        QCOMPARE(box.icon, QMessageBox::Information);
    }

    // Once only: the next welcome window, as after Return to Main Menu, says nothing.
    welcome->close();
    auto *again = new frmProjects;
    again->show();
    // The wait gives a delayed box time to appear before the boxes are counted, so "says nothing"
    // is actually tested.
    QTest::qWait(50);
    QCOMPARE(answerer.shown().size(), told ? 1 : 0);
    QCOMPARE(again->findChild<ListControl *>(QStringLiteral("lstProjects"))->toolTip(),
             QStringLiteral("Projects in %1").arg(listed));
    // Passing over the folder beside the program must leave its projects untouched.
    if (holdsProjects)
        QCOMPARE(TestSupport::readFile(beside + QStringLiteral("/Ernte.tlx")), project);
}

QTEST_MAIN(TestFaultMatrix)
#include "tst_faultmatrix.moc"
