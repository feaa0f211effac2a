#include "TestSupport.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <thread>

namespace {

const QString Helper = QStringLiteral(TASKMERE_BIN_DIR "/reliability_recoveryhelper");
constexpr int Kills = 200;

QByteArray project()
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<TaskmereProject NextTaskID=\"21\" ProjectName=\"Сад\">\n";
    for (int id = 1; id <= 20; ++id)
        text += "\t<Task Description=\"Grüne Aufgabe " + QByteArray::number(id) + " — 庭\" Details=\"\" Done=\""
                + QByteArray::number(id % 2) + "\" TaskID=\"" + QByteArray::number(id) + "\" />\n";
    return text + "</TaskmereProject>\n";
}

QByteArray readLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return QByteArray();
    }
    return process.readLine().trimmed();
}

} // namespace

// A program killed at any moment while making changes gets back, at its next
// start, every change up to the last one the record reported on disk, and
// no change that was never made; its project file is never written.
class TestCrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killedProgramGetsItsChangesBack();
};

void TestCrashRecovery::killedProgramGetsItsChangesBack()
{
    QTemporaryDir state;
    TestSupport::ProgramFolder program;
    const QString path = program.project(QStringLiteral("Сад 庭.tlx"));
    QVERIFY(TestSupport::writeFile(path, project()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), state.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("kills drawn with seed %u", seed);
    QRandomGenerator random(seed);
    // The documents the next start may bring back: any from the last flush on.
    QList<QByteArray> allowed;
    int recovered = 0;
    int changesSeen = 0;
    for (int kill = 0; kill <= Kills; ++kill) {
        QProcess helper;
        helper.setProcessEnvironment(environment);
        helper.start(Helper, {path, QString::number(random.generate())});
        QVERIFY2(helper.waitForStarted(30000), qPrintable(helper.errorString()));
        const QList<QByteArray> opened = readLine(helper).split(' ');
        QVERIFY2(opened.size() == 3 && opened.at(0) == "opened", qPrintable(helper.readAllStandardError()));
        if (kill > 0) {
            QVERIFY2(allowed.contains(opened.at(1)),
                     qPrintable(QStringLiteral("start %1 brought back %2, none of the %3 documents from the last flush on")
                                    .arg(kill)
                                    .arg(QString::fromLatin1(opened.at(1)))
                                    .arg(allowed.size())));
            recovered += opened.at(2) == "unsaved";
        }
        if (kill == Kills) {
            helper.kill();
            helper.waitForFinished(30000);
            break;
        }
        // Killed after one to three flushes, at any moment after the last.
        const int flushes = 1 + int(random.bounded(3));
        QList<QByteArray> lines;
        for (int seen = 0; seen < flushes;) {
            const QByteArray line = readLine(helper);
            QVERIFY2(!line.isEmpty(), qPrintable(helper.readAllStandardError()));
            lines.append(line);
            seen += line == "flushed";
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(20000)));
        QCOMPARE(::kill(pid_t(helper.processId()), SIGKILL), 0);
        QVERIFY(helper.waitForFinished(30000));
        while (helper.canReadLine())
            lines.append(helper.readLine().trimmed());

        allowed = {opened.at(1)};
        for (const QByteArray &line : std::as_const(lines)) {
            if (line == "flushed")
                allowed = {allowed.constLast()};
            else if (line.startsWith("state ")) {
                allowed.append(line.mid(6));
                ++changesSeen;
            }
        }
    }
    qInfo("%d kills after %d changes; %d starts brought changes back", Kills, changesSeen, recovered);
    QVERIFY(recovered > Kills / 2);
    QCOMPARE(TestSupport::readFile(path), project());
}

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "tst_crashrecovery.moc"
