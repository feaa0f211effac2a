/*
 * Runs the built program as a child process in a controlled environment and checks what it does at
 * start-up. Two tests strip every display variable and expect answers on the terminal only: a
 * fixed advice message with exit code 1 when nothing is asked for, and version, help or an
 * unknown-option error with exit code 0 or 2. The third copies the program into a folder whose
 * name is given as raw bytes and starts it through a symbolic link from an empty working folder
 * under the offscreen platform. It then checks that a projects folder appears beside the program
 * only when that folder's name decodes as text.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <unistd.h>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplaySaysHowToStart();
    void answersInTheTerminalWithoutDisplay_data();
    void answersInTheTerminalWithoutDisplay();
    void programFolderMustBeNameable_data();
    void programFolderMustBeNameable();
};

void TestStartup::withoutDisplaySaysHowToStart()
{
    // The program as built, started by its full path; the same path must appear in the advice
    // compared below.
    const QString program = QStringLiteral(TASKMERE_BIN_DIR "/taskmere");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With none of these three variables set, the platform plugin has no display to open and no
    // platform forced on it, which is the case under test.
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    QProcess taskmere;
    taskmere.setProcessEnvironment(environment);
    taskmere.start(program, {});
    // waitForFinished uses QProcess's default of 30 seconds, so a program that waited for a
    // display fails here instead of hanging the run.
    QVERIFY(taskmere.waitForFinished());

    QCOMPARE(taskmere.exitStatus(), QProcess::NormalExit);
    // Exit code 1 marks the missing display; option errors below use 2, and version or help use 0.
    QCOMPARE(taskmere.exitCode(), 1);
    // The advice repeats the path the program was started with, so the suggested command can be
    // pasted back into a terminal as it stands.
    QCOMPARE(QString::fromUtf8(taskmere.readAllStandardError()),
             "taskmere: no display found. Taskmere is a desktop program; start it from a desktop session, "
             "or under a virtual display with:  xvfb-run -a "
                 + program + "\n");
    // All of the advice goes to standard error; standard output stays empty.
    QCOMPARE(taskmere.readAllStandardOutput(), QByteArray());
}

void TestStartup::answersInTheTerminalWithoutDisplay_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("error"); // the first line; the usage follows
    QTest::newRow("--version") << QStringList{"--version"} << 0 << "Taskmere 1.0\n" << "";
    // An option after a file name still counts: the version is printed and the exit code is 0.
    QTest::newRow("-v with a file") << QStringList{"Küche.tlx", "-v"} << 0 << "Taskmere 1.0\n" << "";
    QTest::newRow("--help") << QStringList{"--help"} << 0 << "Usage: taskmere [OPTION]... [FILE.tlx]...\n" << "";
    // Refusals exit with 2 and print nothing on standard output.
    QTest::newRow("bad option") << QStringList{"--bogus"} << 2 << "" << "taskmere: Unknown option 'bogus'.";
    // -platform offscreen is a Qt option and is accepted, so only the letter q is reported, and
    // the run still ends without a display.
    QTest::newRow("bad letter") << QStringList{"-platform", "offscreen", "-q"} << 2 << "" << "taskmere: Unknown option 'q'.";
}

// Usage, version and refusals need no display and start no window.
void TestStartup::answersInTheTerminalWithoutDisplay()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, error);

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    QProcess taskmere;
    taskmere.setProcessEnvironment(environment);
    taskmere.start(QStringLiteral(TASKMERE_BIN_DIR "/taskmere"), arguments);
    QVERIFY(taskmere.waitForFinished());
    QCOMPARE(taskmere.exitStatus(), QProcess::NormalExit);
    QCOMPARE(taskmere.exitCode(), status);
    const QString printed = QString::fromUtf8(taskmere.readAllStandardOutput());
    const QString said = QString::fromUtf8(taskmere.readAllStandardError());
    // An empty error column marks a success row: standard error must stay empty and only standard
    // output is checked.
    if (error.isEmpty()) {
        QVERIFY2(printed.startsWith(out), qPrintable(printed));
        QCOMPARE(said, QString());
        // Help text runs over many lines, so only its start and the presence of the version option
        // are checked; version rows must match exactly.
        if (out.startsWith(QStringLiteral("Usage")))
            QVERIFY(printed.contains(QStringLiteral("-v, --version")));
        else
            QCOMPARE(printed, out);
    } else {
        QCOMPARE(printed, QString());
        // One line naming the fault, then the usage.
        QCOMPARE(said.section(QLatin1Char('\n'), 0, 0), error);
        // section with 1, 1 is the second line when split at newlines; the usage must begin right
        // after the single error line.
        QVERIFY2(said.section(QLatin1Char('\n'), 1, 1).startsWith(QStringLiteral("Usage: taskmere")), qPrintable(said));
    }
}

void TestStartup::programFolderMustBeNameable_data()
{
    // The folder's name as bytes on disk.
    QTest::addColumn<QByteArray>("folderName");
    QTest::addColumn<bool>("starts");
    QTest::addColumn<QString>("said"); // on standard error
    // The first two rows hold byte sequences that are not valid UTF-8 and must stop start-up; the
    // last two are valid UTF-8 and must start.
    QTest::newRow("Latin-1 bytes") << QByteArray("Programme f\xFCr G\xE4rten") << false
                                   << "The path of the folder that holds Taskmere is not valid text:";
    // For a name cut in the middle of a character, the message shows the leftover byte written as
    // an escape, followed by the path separator.
    QTest::newRow("cut UTF-8") << QByteArray("Jard\xC3") << false << "Jard\\xC3/";
    QTest::newRow("UTF-8 letters") << QByteArray("Programme f\xC3\xBCr G\xC3\xA4rten") << true << "";
    QTest::newRow("CJK") << QByteArray("\xE8\x8A\xB1\xE5\x9B\xAD") << true << "";
}

// Projects go beside the program; a folder that no text can name must stop
// start-up with a reason, never send them to the file system's root.
void TestStartup::programFolderMustBeNameable()
{
    QFETCH(QByteArray, folderName);
    QFETCH(bool, starts);
    QFETCH(QString, said);

    QTemporaryDir root;
    // The folder's name is appended as raw bytes with no conversion through QString, so the bytes
    // on disk are exactly those of the row.
    const std::filesystem::path folder = std::filesystem::path(QFile::encodeName(root.path()).toStdString()) / folderName.toStdString();
    std::filesystem::create_directory(folder);
    std::filesystem::copy_file(QFile::encodeName(QStringLiteral(TASKMERE_BIN_DIR "/taskmere")).toStdString(),
                               folder / "taskmere");
    // The test starts it through a link with a plain name; the program still
    // finds its real folder.
    const QString link = root.filePath(QStringLiteral("start-taskmere"));
    // ::symlink returns 0 on success; its target is the copy inside the byte-named folder.
    QVERIFY(::symlink((folder / "taskmere").c_str(), QFile::encodeName(link).constData()) == 0);
    // An empty working folder, checked again at the end, shows that nothing was created relative
    // to it.
    const QString workingFolder = root.filePath(QStringLiteral("cwd"));
    QVERIFY(QDir().mkdir(workingFolder));

    QProcess taskmere;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the window be created without any display server.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TASKMERE_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    taskmere.setProcessEnvironment(environment);
    taskmere.setWorkingDirectory(workingFolder);
    taskmere.start(link, {});
    // Allows 60 seconds, twice QProcess's default, for a complete start-up.
    QVERIFY(taskmere.waitForFinished(60000));
    const QString error = QString::fromUtf8(taskmere.readAllStandardError());

    QCOMPARE(taskmere.exitStatus(), QProcess::NormalExit);
    // A start-up that succeeds exits with 0; a folder that cannot be named exits with 1, the same
    // code as a missing display.
    QCOMPARE(taskmere.exitCode(), starts ? 0 : 1);
    // The projects folder must exist inside the byte-named folder exactly when start-up succeeds.
    QCOMPARE(std::filesystem::is_directory(folder / "Projects"), starts);
    QVERIFY2(error.contains(said), qPrintable(error));
    // Never anywhere else: not the working folder, not the program's parent.
    QCOMPARE(QDir(workingFolder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("Projects"))));
    // std::filesystem works on the name's bytes, so it can delete a folder whose name is not valid
    // text before QTemporaryDir clears the root.
    std::filesystem::remove_all(folder);
}

// QTEST_GUILESS_MAIN builds a QCoreApplication; these tests only start processes and need no
// display of their own.
QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
