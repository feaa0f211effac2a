#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplaySaysHowToStart();
    void welcomeWindowShowsWithoutImagePlugins();
};

void TestStartup::withoutDisplaySaysHowToStart()
{
    const QString program = QStringLiteral(TASKMERE_BIN_DIR "/taskmere");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(variable));
    QProcess taskmere;
    taskmere.setProcessEnvironment(environment);
    taskmere.start(program, {});
    QVERIFY(taskmere.waitForFinished());

    QCOMPARE(taskmere.exitStatus(), QProcess::NormalExit);
    QCOMPARE(taskmere.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(taskmere.readAllStandardError()),
             "taskmere: no display found. Taskmere is a desktop program; start it from a desktop session, "
             "or under a virtual display with:  xvfb-run -a "
                 + program + "\n");
    QCOMPARE(taskmere.readAllStandardOutput(), QByteArray());
}

// Image plugins (and the libraries they pull in) cost more to load than the
// welcome window costs to draw: its icons and frames come from PNGs read by
// Qt's own decoder.
void TestStartup::welcomeWindowShowsWithoutImagePlugins()
{
    // A copy of its own, since the program makes its projects folder beside itself.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("taskmere"));
    QVERIFY(QFile::copy(QStringLiteral(TASKMERE_BIN_DIR "/taskmere"), program));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TASKMERE_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    QProcess taskmere;
    taskmere.setProcessEnvironment(environment);
    taskmere.setWorkingDirectory(folder.path());
    taskmere.start(program, {});
    QVERIFY(taskmere.waitForFinished());
    QCOMPARE(taskmere.exitStatus(), QProcess::NormalExit);
    QCOMPARE(taskmere.exitCode(), 0);

    const QString log = QString::fromUtf8(taskmere.readAllStandardError());
    const QRegularExpression loaded(QStringLiteral("\"([^\"]*)\" loaded library"));
    QStringList loadedPlugins;
    for (const QRegularExpressionMatch &match : loaded.globalMatch(log))
        loadedPlugins.append(match.captured(1));
    // The log does report loads: the platform plugin is always one.
    QVERIFY2(loadedPlugins.filter(QStringLiteral("/platforms/")).size() == 1, qPrintable(log));
    QCOMPARE(loadedPlugins.filter(QStringLiteral("/imageformats/")), QStringList());
    QCOMPARE(loadedPlugins.filter(QStringLiteral("/iconengines/")), QStringList());
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("Projects"))).isDir());
}

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
