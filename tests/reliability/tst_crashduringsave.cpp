#include "SaveLoop.h"
#include "TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <thread>

namespace {

const QString Helper = QStringLiteral(TASKMERE_BIN_DIR "/reliability_savehelper");
constexpr int TaskCount = 100000;
constexpr int Kills = 200;

// Large enough that every save takes a while, with the kinds of values the
// program writes: escapes and CR LF pairs among them.
bool writeLargeProject(const QString &path)
{
    ProjectDocument document;
    document.SetRootLabel(QLatin1String(ProjectFormat::RootLabel));
    TaskElement root = document.Root();
    root.AddAttribute(ProjectFormat::ProjectName, QStringLiteral("Large"));
    root.AddAttribute(ProjectFormat::NextTaskID, QString::number(TaskCount + 1));
    for (int id = 1; id <= TaskCount; ++id) {
        TaskElement task = document.NewChild(ProjectFormat::TaskTag, QString());
        task.AddAttribute(ProjectFormat::Description, QStringLiteral("Task %1 & <more>").arg(id));
        task.AddAttribute(ProjectFormat::Details, id % 10 == 0 ? QStringLiteral("first line\r\nsecond line") : QString());
        task.AddAttribute(ProjectFormat::Done, QString::number(id % 3 == 0 ? 1 : 0));
        task.AddAttribute(ProjectFormat::TaskID, QString::number(id));
    }
    return bool(document.SaveToFile(path));
}

QByteArray readLine(QProcess &process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(30000))
            return QByteArray();
    }
    return process.readLine().trimmed();
}

// Starts the helper on the project and waits until it has loaded it.
bool startHelper(QProcess &helper, const QStringList &arguments)
{
    helper.start(Helper, arguments);
    return helper.waitForStarted(30000) && readLine(helper) == "ready";
}

} // namespace

// A save killed at any moment leaves the project file either as it was or as
// the save meant it to be, never anything in between, and no half-written
// file is ever listed as a project.
class TestCrashDuringSave : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void killedSaveLeavesOldOrNewFile();

private:
    TestSupport::ProgramFolder m_program;
    QString m_project;
    // Every complete version the helper's saves can leave.
    QList<QByteArray> m_versions;
    qint64 m_saveMicroseconds = 0;
};

void TestCrashDuringSave::initTestCase()
{
    m_project = ProjectsFolder() + QStringLiteral("Large.tlx");
    QVERIFY(writeLargeProject(m_project));

    // The original, the first save's flip, and the flip back, which lists the
    // Done mark last and so differs from the original.
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(m_project));
    m_versions << TestSupport::readFile(m_project);
    flipMiddleTask(document);
    m_versions << document.ToBytes();
    flipMiddleTask(document);
    m_versions << document.ToBytes();
    QCOMPARE(m_versions.size(), 3);
    QVERIFY(m_versions.at(0) != m_versions.at(1) && m_versions.at(1) != m_versions.at(2));

    // How long one save takes on this machine, so the kills land inside saves.
    QProcess timing;
    QVERIFY2(startHelper(timing, {m_project, QStringLiteral("--time"), QStringLiteral("4")}),
             qPrintable(timing.readAllStandardError()));
    QVERIFY(timing.waitForFinished(120000));
    QCOMPARE(timing.exitCode(), 0);
    m_saveMicroseconds = timing.readAllStandardOutput().trimmed().toLongLong();
    QVERIFY(m_saveMicroseconds > 0);
}

void TestCrashDuringSave::killedSaveLeavesOldOrNewFile()
{
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("one save takes about %lld us; kill moments drawn with seed %u", m_saveMicroseconds, seed);
    QRandomGenerator random(seed);
    int unchanged = 0;
    int replaced = 0;
    QProcess helper;
    QVERIFY2(startHelper(helper, {m_project}), qPrintable(helper.readAllStandardError()));
    for (int kill = 0; kill < Kills; ++kill) {
        const QByteArray before = TestSupport::readFile(m_project);
        helper.write("save\n");
        const pid_t saver = pid_t(readLine(helper).toInt());
        QVERIFY2(saver > 0, qPrintable(helper.readAllStandardError()));
        // Anywhere across the first three saves: before, inside and between them.
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(3 * m_saveMicroseconds)));
        QCOMPARE(::kill(saver, SIGKILL), 0);
        QCOMPARE(readLine(helper), QByteArray("reaped ") + QByteArray::number(SIGKILL));

        const QByteArray after = TestSupport::readFile(m_project);
        QVERIFY2(m_versions.contains(after), qPrintable(QStringLiteral("kill %1: the file holds %2 bytes, no complete version")
                                                            .arg(kill)
                                                            .arg(after.size())));
        (after == before ? unchanged : replaced)++;
        QCOMPARE(FindFiles(ProjectsFolder(), QStringLiteral("*.tlx")), QStringList{m_project});
    }
    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished(30000));
    // Temporary files of killed saves may stay on file systems without unnamed
    // temporary files; they must only never pass for projects (checked above).
    const QStringList everything = QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    qInfo("%d kills: %d left the file as it was, %d after a completed save; %lld temporary files left",
          Kills, unchanged, replaced, everything.size() - 1);
    // Both outcomes occurred, so the kills really fell on both sides of saves.
    QVERIFY(unchanged > 0);
    QVERIFY(replaced > 0);
    ProjectDocument reloaded;
    QVERIFY(reloaded.LoadFromFile(m_project));
    QCOMPARE(reloaded.ChildCount(), TaskCount);
}

QTEST_GUILESS_MAIN(TestCrashDuringSave)
#include "tst_crashduringsave.moc"
