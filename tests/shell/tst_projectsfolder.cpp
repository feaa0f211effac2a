/*
 * Tests how EnsureProjectsFolder picks the folder that projects go in, and the message it gives
 * when no folder works. Each case calls prepare to build a program folder and a home under a
 * temporary root, set HOME and XDG_DATA_HOME, and set permissions. It then checks the chosen
 * folder, or the problem text, against expectedFolder or a reason template. initTestCase records
 * the environment, the current folder and whether the root data folder already exists. init moves
 * into a fresh current folder, and cleanup restores the environment, makes the folders writable
 * again and empties the root, so no case sees another's folders.
 */
#include "TestSupport.h"
#include "reliability/Sandbox.h"
#include "shell/AppPaths.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

// Where the program keeps its projects: beside itself when it may, else in
// the user's own data folder, never in the root or the current folder. The
// process drops its capabilities first so that read-only folders bind even
// when the tests run as root.
class TestProjectsFolder : public QObject
{
    Q_OBJECT

public:
    // QTest calls initMain before it builds the application object, so the sandbox is entered
    // before anything else in the process runs.
    static void initMain() { Sandbox::enter(); }

    // Each value is turned into a layout of the program folder by prepare;
    // ProjectsWritableInReadOnly is a writable Projects folder inside a program folder that cannot
    // be written.
    enum class Program { Writable, ReadOnly, ProjectsReadOnly, ProjectsWritableInReadOnly, ProjectsIsAFile };
    // Relative puts a path without a leading slash in XDG_DATA_HOME, which would resolve against
    // the current folder.
    enum class DataHome { Set, Unset, Relative };
    enum class Home { Writable, ReadOnly, Unset, Relative };

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void choosesTheFolder_data();
    void choosesTheFolder();
    void installedProgramNeverKeepsProjectsBesideItself();
    void keepsProjectsAlreadyInTheChosenFolder_data();
    void keepsProjectsAlreadyInTheChosenFolder();
    void saysWhyWhenNoFolderCanBeUsed_data();
    void saysWhyWhenNoFolderCanBeUsed();

private:
    void prepare(Program program, DataHome dataHome, Home home);
    // Non-ASCII names make every path go through QFile::encodeName and the encoding of environment
    // variables.
    QString programPath() const { return m_root.path() + QStringLiteral("/Program Åsa"); }
    QString dataHomePath() const { return m_root.path() + QStringLiteral("/données"); }
    QString homePath() const { return m_root.path() + QStringLiteral("/home/Łukasz"); }
    QString expectedFolder(const QString &where) const;
    static void makeReadOnly(const QString &path) { ::chmod(QFile::encodeName(path).constData(), 0555); }

    // It lives for the whole run; cleanup empties it between cases rather than making a new one.
    QTemporaryDir m_root;
    QByteArray m_savedHome;
    QByteArray m_savedDataHome;
    // qgetenv returns an empty array for both an unset and an empty variable, so this flag alone
    // tells cleanup whether to unset XDG_DATA_HOME or restore it.
    bool m_hadDataHome = false;
    QString m_savedCurrent;
    bool m_rootHadDataFolder = false;
};

// QTest::addColumn needs a registered metatype for each enum used as a data column.
Q_DECLARE_METATYPE(TestProjectsFolder::Program)
Q_DECLARE_METATYPE(TestProjectsFolder::DataHome)
Q_DECLARE_METATYPE(TestProjectsFolder::Home)

void TestProjectsFolder::initTestCase()
{
    m_savedHome = qgetenv("HOME");
    m_hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    m_savedCurrent = QDir::currentPath();
    // The cases compare against this rather than demanding absence, so a machine that already has
    // that folder does not fail them.
    m_rootHadDataFolder = QFileInfo::exists(QStringLiteral("/.local/share/Taskmere"));
}

void TestProjectsFolder::init()
{
    // Without this check the read-only cases would pass or fail for reasons that have nothing to
    // do with the code under test.
    if (!Sandbox::state().permissionsHold)
        QSKIP(qPrintable(QStringLiteral("File permissions do not bind this process (%1).")
                             .arg(Sandbox::state().whyPermissionsDoNotHold)));
    QVERIFY(m_root.isValid());
    // The current folder is a writable one, so a folder made there would show.
    QVERIFY(QDir().mkpath(m_root.path() + QStringLiteral("/current")));
    QVERIFY(QDir::setCurrent(m_root.path() + QStringLiteral("/current")));
}

void TestProjectsFolder::cleanup()
{
    // An empty path replaces the program folder that prepare set, before the folders under the
    // root are removed.
    UseAppFolderForTesting(QString());
    QDir::setCurrent(m_savedCurrent);
    qputenv("HOME", m_savedHome);
    if (m_hadDataHome)
        qputenv("XDG_DATA_HOME", m_savedDataHome);
    else
        qunsetenv("XDG_DATA_HOME");
    // Read-only folders must be writable again before the next case removes them.
    for (const QString &path : {programPath(), programPath() + QStringLiteral("/Projects"), homePath()})
        ::chmod(QFile::encodeName(path).constData(), 0755);
    // Only folders directly under the root are listed, and the root itself stays for the next
    // case.
    for (const QString &name : QDir(m_root.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QDir(m_root.path() + QLatin1Char('/') + name).removeRecursively();
}

// Builds one case's surroundings. The program folder and the home folder always exist, and the
// program folder is made the one under test before its permissions are set, so permission changes
// apply to the folder the code inspects.
void TestProjectsFolder::prepare(Program program, DataHome dataHome, Home home)
{
    QVERIFY(QDir().mkpath(programPath()));
    QVERIFY(QDir().mkpath(homePath()));
    UseAppFolderForTesting(programPath());
    const QString projects = programPath() + QStringLiteral("/Projects");
    switch (program) {
    case Program::Writable:
        break;
    // No Projects folder exists, and the read-only program folder cannot take a new one.
    case Program::ReadOnly:
        makeReadOnly(programPath());
        break;
    // Projects exists but cannot be written, while the program folder around it stays writable.
    case Program::ProjectsReadOnly:
        QVERIFY(QDir().mkdir(projects));
        makeReadOnly(projects);
        break;
    // Projects can be written even though its parent cannot; choosesTheFolder expects "beside" for
    // this layout.
    case Program::ProjectsWritableInReadOnly:
        QVERIFY(QDir().mkdir(projects));
        makeReadOnly(programPath());
        break;
    // A plain file takes the name Projects, so a folder of that name cannot be made beside the
    // program.
    case Program::ProjectsIsAFile:
        QVERIFY(TestSupport::writeFile(projects, "not a folder"));
        break;
    }

    switch (dataHome) {
    case DataHome::Set:
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHomePath()));
        break;
    case DataHome::Unset:
        qunsetenv("XDG_DATA_HOME");
        break;
    case DataHome::Relative:
        // This relative path points under the current folder set in init; the cases expect it to
        // be passed over and nothing to be made there.
        qputenv("XDG_DATA_HOME", "données");
        break;
    }

    switch (home) {
    case Home::Writable:
        qputenv("HOME", QFile::encodeName(homePath()));
        break;
    case Home::ReadOnly:
        qputenv("HOME", QFile::encodeName(homePath()));
        makeReadOnly(homePath());
        break;
    case Home::Unset:
        qunsetenv("HOME");
        break;
    case Home::Relative:
        qputenv("HOME", "home");
        break;
    }
}

// Maps a "where" value from the data tables to a full path with a trailing slash; for example
// "home" gives the home path plus "/.local/share/Taskmere/Projects/". Any other value gives an
// empty string.
QString TestProjectsFolder::expectedFolder(const QString &where) const
{
    if (where == QLatin1String("beside"))
        return programPath() + QStringLiteral("/Projects/");
    if (where == QLatin1String("data home"))
        return dataHomePath() + QStringLiteral("/Taskmere/Projects/");
    if (where == QLatin1String("home"))
        return homePath() + QStringLiteral("/.local/share/Taskmere/Projects/");
    return QString();
}

void TestProjectsFolder::choosesTheFolder_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<DataHome>("dataHome");
    QTest::addColumn<Home>("home");
    QTest::addColumn<QString>("where");

    // Short aliases keep each data row on one line.
    const auto set = DataHome::Set, unset = DataHome::Unset, relative = DataHome::Relative;
    const auto writable = Home::Writable, readOnly = Home::ReadOnly, noHome = Home::Unset;
    QTest::newRow("writable program folder") << Program::Writable << set << writable << "beside";
    QTest::newRow("writable, home read-only") << Program::Writable << unset << readOnly << "beside";
    QTest::newRow("writable, no home") << Program::Writable << unset << noHome << "beside";
    QTest::newRow("projects writable, program read-only") << Program::ProjectsWritableInReadOnly << set << writable
                                                          << "beside";
    // From here on the program folder cannot be used, so the data home wins when it is set to a
    // full path; otherwise the folder under HOME is used.
    QTest::newRow("read-only, data home set") << Program::ReadOnly << set << writable << "data home";
    QTest::newRow("read-only, data home set, home read-only") << Program::ReadOnly << set << readOnly << "data home";
    QTest::newRow("read-only, data home set, no home") << Program::ReadOnly << set << noHome << "data home";
    QTest::newRow("read-only, data home unset") << Program::ReadOnly << unset << writable << "home";
    QTest::newRow("read-only, data home relative") << Program::ReadOnly << relative << writable << "home";
    QTest::newRow("projects read-only, data home set") << Program::ProjectsReadOnly << set << writable << "data home";
    QTest::newRow("projects read-only, data home unset") << Program::ProjectsReadOnly << unset << writable << "home";
    QTest::newRow("projects is a file") << Program::ProjectsIsAFile << unset << writable << "home";
}

void TestProjectsFolder::choosesTheFolder()
{
    QFETCH(Program, program);
    QFETCH(DataHome, dataHome);
    QFETCH(Home, home);
    QFETCH(QString, where);
    prepare(program, dataHome, home);

    // The choice carries either a folder or a problem text, and the test expects an empty problem
    // in every row of this table.
    const ProjectsFolderChoice choice = EnsureProjectsFolder();
    QCOMPARE(choice.problem, QString());
    QCOMPARE(choice.folder, expectedFolder(where));
    // After EnsureProjectsFolder has run, ProjectsFolder must report the same path.
    QCOMPARE(ProjectsFolder(), expectedFolder(where));
    QVERIFY(QFileInfo(choice.folder).isDir());
    QVERIFY(QFileInfo(choice.folder).isWritable());

    // A project can be written there and is listed from there.
    QVERIFY(TestSupport::writeFile(ProjectsFolder() + QStringLiteral("Garden Plan.tlx"), "x"));
    QVERIFY(TestSupport::writeFile(ProjectsFolder() + QStringLiteral("Übersicht.tlx"), "y"));
    QCOMPARE(FindFiles(ProjectsFolder(), QStringLiteral("*.tlx")),
             (QStringList{ProjectsFolder() + "Garden Plan.tlx", ProjectsFolder() + "Übersicht.tlx"}));

    // The folders not chosen are left as they were, and nothing lands in the
    // current folder or under the root.
    if (program == Program::ReadOnly)
        QVERIFY(!QFileInfo::exists(programPath() + QStringLiteral("/Projects")));
    // The data home folder itself is never made by prepare, so it exists only if the code under
    // test made it.
    if (where != QLatin1String("data home"))
        QVERIFY(!QFileInfo::exists(dataHomePath()));
    if (where != QLatin1String("home"))
        QVERIFY(!QFileInfo::exists(homePath() + QStringLiteral("/.local")));
    // An empty current folder shows that neither the relative data home nor any other relative
    // path was used.
    QVERIFY(QDir::current().isEmpty());
    QCOMPARE(QFileInfo::exists(QStringLiteral("/.local/share/Taskmere")), m_rootHadDataFolder);
}

// As installed by the package, run as root too: the user's own folder, and
// nothing made under /usr.
void TestProjectsFolder::installedProgramNeverKeepsProjectsBesideItself()
{
    // The writable layout would normally be chosen, but the program folder is replaced by a path
    // under /usr/lib before the call.
    prepare(Program::Writable, DataHome::Set, Home::Writable);
    // The process id in the name keeps concurrent runs from sharing one path.
    const QString installed = QStringLiteral("/usr/lib/taskmere-test-%1").arg(QCoreApplication::applicationPid());
    UseAppFolderForTesting(installed);
    const ProjectsFolderChoice choice = EnsureProjectsFolder();
    // Existence is recorded and the folder removed before the check, because a failing QVERIFY
    // returns at once and would leave the folder under /usr.
    const bool madeUnderUsr = QFileInfo::exists(installed);
    QDir(installed).removeRecursively();
    QVERIFY(!madeUnderUsr);
    QCOMPARE(choice.problem, QString());
    QCOMPARE(choice.folder, expectedFolder(QStringLiteral("data home")));
}

void TestProjectsFolder::keepsProjectsAlreadyInTheChosenFolder_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<QString>("where");
    QTest::newRow("beside") << Program::Writable << "beside";
    QTest::newRow("own folder") << Program::ReadOnly << "data home";
}

// A second start finds the projects of the first.
void TestProjectsFolder::keepsProjectsAlreadyInTheChosenFolder()
{
    QFETCH(Program, program);
    QFETCH(QString, where);
    prepare(program, DataHome::Set, Home::Writable);
    QCOMPARE(EnsureProjectsFolder().folder, expectedFolder(where));
    QVERIFY(TestSupport::writeFile(ProjectsFolder() + QStringLiteral("Kept.tlx"), "kept"));
    QVERIFY(TestSupport::writeFile(ProjectsFolder() + QStringLiteral("Straße.tlx"), "also kept"));

    // Setting the same program folder again stands for a second start of the program, which must
    // find the files written after the first.
    UseAppFolderForTesting(programPath());
    QCOMPARE(EnsureProjectsFolder().folder, expectedFolder(where));
    QCOMPARE(TestSupport::readFile(ProjectsFolder() + QStringLiteral("Kept.tlx")), QByteArray("kept"));
    QCOMPARE(TestSupport::readFile(ProjectsFolder() + QStringLiteral("Straße.tlx")), QByteArray("also kept"));
}

void TestProjectsFolder::saysWhyWhenNoFolderCanBeUsed_data()
{
    QTest::addColumn<Program>("program");
    QTest::addColumn<DataHome>("dataHome");
    QTest::addColumn<Home>("home");
    QTest::addColumn<QString>("reason");

    // The placeholders {program}, {home} and {data} are replaced with this run's paths in
    // saysWhyWhenNoFolderCanBeUsed before the text is compared.
    const QString readOnlyHome = QStringLiteral(
        "Neither the folder \"{program}/Projects\" beside the program nor your own projects folder "
        "\"{home}/.local/share/Taskmere/Projects\" can be made or written: \"{home}\" cannot be written.");
    const QString noHome = QStringLiteral(
        "The folder \"{program}/Projects\" beside the program cannot be made or written, and there is no home folder to "
        "keep them in instead (HOME is not set to a full path).");
    const auto set = DataHome::Set, unset = DataHome::Unset, relative = DataHome::Relative;
    QTest::newRow("home read-only") << Program::ReadOnly << unset << (Home::ReadOnly) << readOnlyHome;
    QTest::newRow("projects read-only, home read-only")
        << Program::ProjectsReadOnly << unset << (Home::ReadOnly) << readOnlyHome;
    QTest::newRow("no home") << Program::ReadOnly << unset << (Home::Unset) << noHome;
    QTest::newRow("relative home") << Program::ReadOnly << unset << (Home::Relative) << noHome;
    QTest::newRow("relative data home, no home") << Program::ReadOnly << relative << (Home::Unset) << noHome;
    // The home is writable here, yet the expected reason names the data home; with XDG_DATA_HOME
    // set, the home is not offered in its place.
    QTest::newRow("data home is a file")
        << Program::ProjectsIsAFile << set << (Home::Writable)
        << QStringLiteral("Neither the folder \"{program}/Projects\" beside the program nor your own projects folder "
                          "\"{data}/Taskmere/Projects\" can be made or written: \"{data}\" is not a folder.");
}

void TestProjectsFolder::saysWhyWhenNoFolderCanBeUsed()
{
    QFETCH(Program, program);
    QFETCH(DataHome, dataHome);
    QFETCH(Home, home);
    QFETCH(QString, reason);
    reason.replace(QStringLiteral("{program}"), programPath())
        .replace(QStringLiteral("{home}"), homePath())
        .replace(QStringLiteral("{data}"), dataHomePath());
    prepare(program, dataHome, home);
    // Only after prepare can the data home be replaced by a file, since prepare sets the variable
    // but never makes the folder.
    if (dataHome == DataHome::Set)
        QVERIFY(TestSupport::writeFile(dataHomePath(), "not a folder"));

    const ProjectsFolderChoice choice = EnsureProjectsFolder();
    QCOMPARE(choice.folder, QString());
    // The problem text must open with this fixed heading and a blank line, followed by the reason.
    QVERIFY2(choice.problem.startsWith(QStringLiteral("Taskmere has no folder to keep your projects in.\n\n")),
             qPrintable(choice.problem));
    QVERIFY2(choice.problem.contains(reason), qPrintable(choice.problem));
    QVERIFY(QDir::current().isEmpty());
    QCOMPARE(QFileInfo::exists(QStringLiteral("/.local/share/Taskmere")), m_rootHadDataFolder);
    // Even when the home could be written, a failed choice leaves no .local folder in it.
    QVERIFY(!QFileInfo::exists(homePath() + QStringLiteral("/.local")));
}

QTEST_GUILESS_MAIN(TestProjectsFolder)
#include "tst_projectsfolder.moc"
