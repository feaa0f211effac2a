/*
 * Qt Test cases for the shell's path helpers: file-name splitting, the application and projects
 * folders, listing project files with FindFiles, EnsureProjectsFolder, and the guide's footer
 * checked against CommandLine::usage. Each FindFiles case builds its own files in a fresh
 * QTemporaryDir, so no case sees another's files. The folder case overrides the application folder
 * through UseAppFolderForTesting and clears it with an empty string at its end, so later cases see
 * the default folder again.
 */
#include "FileSystemNodes.h"
#include "TestSupport.h"
#include "shell/AppPaths.h"
#include "shell/CommandLine.h"

#include <QRegularExpression>
#include <QTest>

class TestAppPaths : public QObject
{
    Q_OBJECT

private slots:
    void fileNameOf_data();
    void fileNameOf();
    void appFolderEndsInOneSeparator_data();
    void appFolderEndsInOneSeparator();
    void findFilesListsProjectFilesSortedWithoutRegardToCase();
    void findFilesWithAndWithoutTrailingSeparator();
    void findFilesOnEmptyAndMissingFolders();
    void findFilesListsOnlyWhatLeadsToARegularFile();
    void ensureProjectsFolderKeepsExistingContent();
    void guideFooterNamesTheCommandLine();
};

// Paths are written with "/" and turned into the host's separator.
static QString hostPath(QString path)
{
    // Taking the path by value lets replace change the copy; where the separator is already '/'
    // the string comes back unchanged.
    return path.replace(QLatin1Char('/'), QDir::separator());
}

void TestAppPaths::fileNameOf_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("bare name") << "Plan.tlx" << "Plan.tlx";
    // A path whose only separator is the leading one comes back whole, while "/work/Plan.tlx"
    // gives "Plan.tlx"; the rows pin both.
    QTest::newRow("only leading separator") << hostPath("/Plan.tlx") << hostPath("/Plan.tlx");
    QTest::newRow("full path") << hostPath("/work/Plan.tlx") << "Plan.tlx";
    // A path ending in a separator has no file name, so the result is empty rather than the
    // folder's name.
    QTest::newRow("ends in separator") << hostPath("/work/") << QString();
    // Only the last separator splits; dots inside the name play no part.
    QTest::newRow("two dots in name") << hostPath("/a/b.tlx.c.tlx") << "b.tlx.c.tlx";
#ifndef Q_OS_WIN
    // Only the host's separator splits; a backslash is an ordinary character here.
    QTest::newRow("foreign separator") << "C:\\Work\\Plan.tlx" << "C:\\Work\\Plan.tlx";
#endif
}

void TestAppPaths::fileNameOf()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(FileNameOf(path), expected);
}

void TestAppPaths::appFolderEndsInOneSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("appFolder");
    QTest::addColumn<QString>("projectsFolder");
    // The root keeps its single separator instead of gaining a second one, and "Projects/" is
    // appended directly to it.
    QTest::newRow("root") << hostPath("/") << hostPath("/") << hostPath("/Projects/");
    QTest::newRow("plain folder") << hostPath("/opt/taskmere") << hostPath("/opt/taskmere/") << hostPath("/opt/taskmere/Projects/");
    QTest::newRow("trailing separator") << hostPath("/opt/taskmere/") << hostPath("/opt/taskmere/")
                                        << hostPath("/opt/taskmere/Projects/");
}

void TestAppPaths::appFolderEndsInOneSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, appFolder);
    QFETCH(QString, projectsFolder);
    UseAppFolderForTesting(folder);
    QCOMPARE(AppFolder(), appFolder);
    QCOMPARE(ProjectsFolder(), projectsFolder);
    // The guide must sit directly in the application folder; only its base name is checked, so any
    // extension passes.
    QVERIFY(HelpFilePath().startsWith(appFolder + QStringLiteral("TaskmereGuide.")));
    // An empty string drops the override, and the default folder must also end in exactly one
    // separator.
    UseAppFolderForTesting(QString());
    QVERIFY(AppFolder().endsWith(QDir::separator()));
    QVERIFY(!AppFolder().endsWith(QString(QDir::separator()) + QDir::separator()));
}

void TestAppPaths::findFilesListsProjectFilesSortedWithoutRegardToCase()
{
    QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    // The names mix cases in the extension, a hidden file, a literal '?', another extension, and a
    // bare "tlx" with no dot; a directory named like a project follows.
    for (const char *name : {"beta.tlx", "PLAN.TLX", ".hidden.tlx", "Alpha.Tlx", "notes.txt", "a?b.tlx", "tlx"})
        QVERIFY(TestSupport::writeFile(folder + QLatin1String(name), "x"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.tlx")));

    // Sorted without regard to case: '.' sorts before letters and '?' before 'l', so ".hidden.tlx"
    // and "a?b.tlx" come first. The hidden file is listed; "notes.txt", "tlx" and the directory
    // are not.
    const QStringList expected = {folder + ".hidden.tlx", folder + "a?b.tlx", folder + "Alpha.Tlx", folder + "beta.tlx",
                                  folder + "PLAN.TLX"};
    QCOMPARE(FindFiles(folder, QStringLiteral("*.tlx")), expected);
}

void TestAppPaths::findFilesWithAndWithoutTrailingSeparator()
{
    QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.path());
    QVERIFY(TestSupport::writeFile(folder + QDir::separator() + "One.tlx", "x"));
    const QStringList without = FindFiles(folder, QStringLiteral("*.tlx"));
    // With and without a trailing separator the folder gives the same list, and each entry joins
    // folder and name with exactly one separator.
    QCOMPARE(without, FindFiles(folder + QDir::separator(), QStringLiteral("*.tlx")));
    QCOMPARE(without, QStringList{folder + QDir::separator() + "One.tlx"});
}

void TestAppPaths::findFilesOnEmptyAndMissingFolders()
{
    QTemporaryDir dir;
    // An empty folder and one that does not exist both give an empty list rather than an error.
    QVERIFY(FindFiles(dir.path(), QStringLiteral("*.tlx")).isEmpty());
    QVERIFY(FindFiles(dir.path() + QStringLiteral("/missing"), QStringLiteral("*.tlx")).isEmpty());
}

void TestAppPaths::findFilesListsOnlyWhatLeadsToARegularFile()
{
    QTemporaryDir dir;
    const QString folder = QDir::toNativeSeparators(dir.path()) + QDir::separator();
    // Of all these nodes, only the plain file with a name outside ASCII and the link to a regular
    // file are listed. FIFOs, sockets, links to devices, FIFOs, sockets or a directory, and a
    // dangling link all match "*.tlx" but are left out.
    QVERIFY(TestSupport::writeFile(folder + "Gärten.tlx", "x"));
    QVERIFY(TestSupport::writeFile(folder + "target.xml", "x"));
    QVERIFY(QDir(dir.path()).mkdir("Ordner"));
    QVERIFY(FileSystemNodes::makeLink(folder + "target.xml", folder + "Link to file.tlx"));
    QVERIFY(FileSystemNodes::makeFifo(folder + "Pipe.tlx"));
    QVERIFY(FileSystemNodes::makeFifo(folder + "pipe"));
    QVERIFY(FileSystemNodes::makeLink(folder + "pipe", folder + "Beta.tlx"));
    QVERIFY(FileSystemNodes::makeLink("/dev/zero", folder + "Zero.tlx"));
    QVERIFY(FileSystemNodes::makeLink("/dev/urandom", folder + "Zufall.tlx"));
    QVERIFY(FileSystemNodes::makeSocket(folder + "Socket.tlx"));
    QVERIFY(FileSystemNodes::makeSocket(folder + "sock"));
    QVERIFY(FileSystemNodes::makeLink(folder + "sock", folder + "Sockel.tlx"));
    QVERIFY(FileSystemNodes::makeLink(folder + "Ordner", folder + "Ordner.tlx"));
    QVERIFY(FileSystemNodes::makeLink(folder + "missing", folder + "Dangling.tlx"));

    const QStringList expected = {folder + "Gärten.tlx", folder + "Link to file.tlx"};
    QCOMPARE(FindFiles(folder, QStringLiteral("*.tlx")), expected);
}

void TestAppPaths::ensureProjectsFolderKeepsExistingContent()
{
    TestSupport::ProgramFolder program;
    // While `program` lives, the projects folder already exists as a directory.
    QVERIFY(QFileInfo(ProjectsFolder()).isDir());
    QVERIFY(TestSupport::writeFile(ProjectsFolder() + "Kept.tlx", "content"));
    // Running it again on an existing folder must leave the files in it untouched.
    EnsureProjectsFolder();
    QCOMPARE(TestSupport::readFile(ProjectsFolder() + "Kept.tlx"), QByteArray("content"));
}

// The guide's last words on what the program reads: every option the
// command line's usage lists, and files.
void TestAppPaths::guideFooterNamesTheCommandLine()
{
    // Reads the guide as built into the binary folder, not a source copy.
    const QString guide = QString::fromUtf8(TestSupport::readFile(QStringLiteral(TASKMERE_BIN_DIR "/TaskmereGuide.html")));
    const qsizetype from = guide.indexOf(QStringLiteral("<footer>"));
    QVERIFY(from >= 0);
    // The length runs up to the closing tag; simplified collapses whitespace and line breaks, so
    // phrases wrapped across lines in the HTML still match.
    const QString footer = guide.mid(from, guide.indexOf(QStringLiteral("</footer>"), from) - from).simplified();
    QVERIFY2(!footer.contains(QStringLiteral("no command-line")), qPrintable(footer));
    QVERIFY2(footer.contains(QStringLiteral("project files to open")), qPrintable(footer));
    // Picks up every double-dash word in the usage text, "--merge" included; single-dash options
    // such as "-platform" are not required in the footer.
    static const QRegularExpression longOption(QStringLiteral("--[a-z][a-z-]*"));
    QStringList options;
    for (const QRegularExpressionMatch &match : longOption.globalMatch(CommandLine::usage()))
        options.append(match.captured());
    // Ensures the pattern really found options, so the loop below cannot pass on an empty list.
    QVERIFY(options.contains(QStringLiteral("--help")) && options.contains(QStringLiteral("--version")));
    for (const QString &option : std::as_const(options))
        QVERIFY2(footer.contains(QStringLiteral("<code>%1</code>").arg(option)), qPrintable(option + QStringLiteral(": ") + footer));
}

QTEST_GUILESS_MAIN(TestAppPaths)
#include "tst_apppaths.moc"
