#include <QProcess>
#include <QTest>

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void withoutDisplaySaysHowToStart();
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

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
