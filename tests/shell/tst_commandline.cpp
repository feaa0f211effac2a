/*
 * Qt Test cases that read the command line without any window: CommandLine::read, namesPlatform,
 * versionText and usage. Each readsTheRequest row puts its words after a fixed program path. It
 * reads them either with Qt's own options still present, as before the application has taken them,
 * or with them removed. It then checks the chosen action, the project files, and the problem text.
 * Expected files are made absolute against the working folder and cleaned the same way at test
 * time, so the rows can stay relative.
 */
#include "shell/CommandLine.h"

#include <QDir>
#include <QTest>

using CommandLine::Action;
using CommandLine::QtOptions;

// Registering both enums lets them serve as QTest data columns and be fetched with QFETCH.
Q_DECLARE_METATYPE(CommandLine::Action)
Q_DECLARE_METATYPE(CommandLine::QtOptions)

// The command line read without any window: options, files, Qt's own options.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void readsTheRequest_data();
    void readsTheRequest();
    void platformNeedsNoDisplay_data();
    void platformNeedsNoDisplay();
    void versionAndUsage();
};

void TestCommandLine::readsTheRequest_data()
{
    QTest::addColumn<QStringList>("arguments"); // after the program's name
    QTest::addColumn<QtOptions>("qtOptions");
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("files");     // relative to the working folder unless absolute
    QTest::addColumn<QString>("problem");

    const QtOptions before = QtOptions::StillPresent;
    const QtOptions after = QtOptions::Removed;
    QTest::newRow("nothing") << QStringList() << after << Action::Run << QStringList() << "";
    QTest::newRow("one file") << QStringList{"Garden Plan.tlx"} << after << Action::Run << QStringList{"Garden Plan.tlx"} << "";
    QTest::newRow("names outside ASCII")
        << QStringList{"Baustelle Küche Ærø.tlx", "/srv/Смета/庭の計画.tlx"} << after << Action::Run
        << QStringList{"Baustelle Küche Ærø.tlx", "/srv/Смета/庭の計画.tlx"} << "";
    // "./a/../Plan.tlx" cleans to "Plan.tlx", which the test then makes absolute in the working
    // folder.
    QTest::newRow("path cleaned") << QStringList{"./a/../Plan.tlx"} << after << Action::Run << QStringList{"Plan.tlx"} << "";
    // Percent escapes are decoded as UTF-8, so "R%C3%A9novation" becomes "Rénovation" and "%20" a
    // space.
    QTest::newRow("file address") << QStringList{"file:///home/u/Mes%20projets/R%C3%A9novation.tlx"} << after << Action::Run
                                  << QStringList{"/home/u/Mes projets/Rénovation.tlx"} << "";
    QTest::newRow("dash names after --") << QStringList{"--", "-x.tlx", "--help"} << after << Action::Run
                                         << QStringList{"-x.tlx", "--help"} << "";
    // Asking for help drops any files already named, whether Qt's options are still present or
    // not.
    QTest::newRow("help") << QStringList{"Plan.tlx", "--help"} << after << Action::Help << QStringList() << "";
    QTest::newRow("-h") << QStringList{"-h"} << before << Action::Help << QStringList() << "";
    QTest::newRow("version") << QStringList{"--version"} << before << Action::Version << QStringList() << "";
    QTest::newRow("-v") << QStringList{"-v"} << after << Action::Version << QStringList() << "";
    // Order does not matter: help is chosen even when the version option comes first.
    QTest::newRow("help wins over version") << QStringList{"-v", "-h"} << before << Action::Help << QStringList() << "";
    // A refusal lists no files, and its message names the option without its dashes, after the
    // program's name.
    QTest::newRow("unknown long option") << QStringList{"--bogus", "Plan.tlx"} << before << Action::Refuse << QStringList()
                                         << "taskmere: Unknown option 'bogus'.";
    QTest::newRow("unknown letter") << QStringList{"-x"} << before << Action::Refuse << QStringList()
                                    << "taskmere: Unknown option 'x'.";
    QTest::newRow("option given a value") << QStringList{"--version=2"} << before << Action::Refuse << QStringList()
                                          << "taskmere: Unexpected value after '--version'.";
    // Before the application takes Qt's options, their words and values are
    // left alone and no file is read yet.
    QTest::newRow("Qt's options left to Qt") << QStringList{"-platform", "offscreen", "-style", "fusion", "Plan.tlx"}
                                             << before << Action::Run << QStringList() << "";
    QTest::newRow("help among Qt's options") << QStringList{"-platform", "offscreen", "--help"} << before << Action::Help
                                             << QStringList() << "";
    // git's merge driver: the three words after --merge are files, whatever
    // they look like, and it needs no display, so Qt's options are not waited for.
    const QString mergeAlone = QStringLiteral("taskmere: --merge comes alone, followed by three files: BASE OURS THEIRS.");
    QTest::newRow("merge") << QStringList{"--merge", ".merge_file_a1", "Garten 庭.tlx", "/tmp/.merge_file_b2"} << before
                           << Action::Merge << QStringList{".merge_file_a1", "Garten 庭.tlx", "/tmp/.merge_file_b2"} << "";
    // Unlike the plain run before Qt's options are taken, merge lists its files at once, even
    // names that look like options.
    QTest::newRow("merge of dashed names") << QStringList{"--merge", "-b", "--help", "-v"} << after << Action::Merge
                                           << QStringList{"-b", "--help", "-v"} << "";
    // Anything but exactly three words after --merge is refused with the same message.
    QTest::newRow("merge of two files") << QStringList{"--merge", "a.tlx", "b.tlx"} << before << Action::Refuse << QStringList()
                                        << mergeAlone;
    // --merge must be the first word; after a file it is refused.
    QTest::newRow("merge after a file") << QStringList{"Plan.tlx", "--merge", "a", "b", "c"} << after << Action::Refuse
                                        << QStringList() << mergeAlone;
    QTest::newRow("merge as a file name") << QStringList{"--", "--merge"} << after << Action::Run << QStringList{"--merge"} << "";
    // Qt takes only what it knows; a word left over is not an option of Taskmere.
    QTest::newRow("word left after Qt") << QStringList{"-bogus", "Plan.tlx"} << after << Action::Refuse << QStringList()
                                        << "taskmere: Unknown option 'bogus'.";
}

void TestCommandLine::readsTheRequest()
{
    QFETCH(QStringList, arguments);
    QFETCH(QtOptions, qtOptions);
    QFETCH(Action, action);
    QFETCH(QStringList, files);
    QFETCH(QString, problem);

    // The first element stands for the program's path and is not read as a file.
    const CommandLine::Request request = CommandLine::read(QStringList{"/usr/bin/taskmere"} + arguments, qtOptions);
    QCOMPARE(request.action, action);
    QStringList expected;
    // Absolute rows pass through absoluteFilePath unchanged; relative ones take the working
    // folder.
    for (const QString &file : files)
        expected.append(QDir::cleanPath(QDir::current().absoluteFilePath(file)));
    QCOMPARE(request.projectFiles, expected);
    QCOMPARE(request.problem, problem);
}

void TestCommandLine::platformNeedsNoDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("names");
    QTest::newRow("none") << QStringList{"taskmere", "Plan.tlx"} << false;
    QTest::newRow("-platform") << QStringList{"taskmere", "-platform", "offscreen"} << true;
    // After "--", "-platform" is a file name, so no platform is named.
    QTest::newRow("a file of that name") << QStringList{"taskmere", "--", "-platform"} << false;
}

void TestCommandLine::platformNeedsNoDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, names);
    // Unlike read, this is given the words including the program's name.
    QCOMPARE(CommandLine::namesPlatform(arguments), names);
}

void TestCommandLine::versionAndUsage()
{
    QCOMPARE(CommandLine::versionText(), QStringLiteral("Taskmere 1.0"));
    const QString usage = CommandLine::usage();
    QVERIFY(usage.startsWith(QStringLiteral("Usage: taskmere [OPTION]... [FILE.tlx]...\n")));
    // Each option's line must appear in the usage, and the text must end in a newline.
    for (const char *option : {"-h, --help", "-v, --version", "--merge BASE OURS THEIRS", "-platform NAME"})
        QVERIFY2(usage.contains(QLatin1String(option)), option);
    QVERIFY(usage.endsWith(QLatin1Char('\n')));
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
