#include "TestSupport.h"
#include "document/ProjectDocument.h"
#include "recovery/RecoveryRecord.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <thread>

namespace {

const QString Helper = QStringLiteral(TASKMERE_BIN_DIR "/reliability_recoveryhelper");
constexpr int Kills = 150;
// One start in this many runs two copies of the program on the project.
constexpr int TwoCopiesEvery = 3;

QByteArray project()
{
    QByteArray text = "<?xml version=\"1.0\"?>\n<TaskmereProject NextTaskID=\"21\" ProjectName=\"Сад\">\n";
    for (int id = 1; id <= 20; ++id)
        text += "\t<Task Description=\"Grüne Aufgabe " + QByteArray::number(id) + " — 庭\" Details=\"\" Done=\""
                + QByteArray::number(id % 2) + "\" TaskID=\"" + QByteArray::number(id) + "\" />\n";
    return text + "</TaskmereProject>\n";
}

// As the helper names a document.
QByteArray hashOf(const ProjectDocument &document)
{
    return QCryptographicHash::hash(document.ToBytes(), QCryptographicHash::Sha256).toHex().left(20);
}

// What a record on disk may hold once its program is killed: a state from
// its last flush on, none from before its last save; and whether a record
// must be there at all.
struct Pending
{
    QByteArrayList states;
    bool required = false;
    // A save under way at the kill: when the file holds it, the record goes.
    QByteArray saving;
};

// One running copy of the program and what it said.
struct Copy
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArrayList lines;
};

// Follows one copy's lines, from what it opened to its kill.
Pending follow(const QByteArrayList &opened, const QByteArrayList &lines)
{
    Pending record;
    if (opened.at(2) == "unsaved")
        record = {{opened.at(1)}, true, {}};
    bool clean = opened.at(2) == "saved";
    for (const QByteArray &line : lines) {
        const QByteArrayList words = line.split(' ');
        if (words.at(0) == "state") {
            record.states.append(words.at(1));
            clean = words.size() > 2;
            // Back at the saved state, the record is on its way out.
            record.required = record.required && !clean;
        } else if (words.at(0) == "flushed") {
            // Everything is on disk: the last state, or no record when nothing is unsaved.
            record = clean ? Pending() : Pending{{record.states.constLast()}, true, {}};
        } else if (words.at(0) == "saving") {
            record.saving = words.at(1);
        } else if (words.at(0) == "saved") {
            record = Pending();
            clean = true;
        }
    }
    return record;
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

// Programs killed at any moment while making changes and saving them, one
// or two at a time on one project: every start gets back every change up to
// the last one the record reported on disk, never a change that was never
// made, never one a save had already put in the file, and never a record
// another copy took.
class TestCrashRecovery : public QObject
{
    Q_OBJECT

private slots:
    void killedProgramGetsItsChangesBack();

private:
    // The records a start finds, each checked against what may be there.
    void checkRecords(QList<Pending> &pending, QByteArrayList &onDisk);
    QString m_path;
};

void TestCrashRecovery::checkRecords(QList<Pending> &pending, QByteArrayList &onDisk)
{
    ProjectDocument file;
    QVERIFY(file.LoadFromFile(m_path));
    const QByteArray fileState = hashOf(file);
    // A save under way that reached the file took its record's changes with
    // it; a record the window was removing just then may still be there.
    for (Pending &record : pending) {
        if (!record.saving.isEmpty() && record.saving == fileState)
            record.required = false;
    }
    onDisk.clear();
    QList<Pending> matched;
    for (const RecoveryRecord &record : UnclaimedRecords()) {
        ProjectDocument recovered;
        const RecoveredProject read = ReadRecord(record, recovered);
        QVERIFY2(read.result, qPrintable(read.result.message()));
        const QByteArray state = hashOf(recovered);
        const auto holder = std::find_if(pending.begin(), pending.end(), [&](const Pending &p) { return p.states.contains(state); });
        QVERIFY2(holder != pending.end(), qPrintable(QStringLiteral("a record holds %1, which no program left on disk "
                                                                    "after its last flush and its last save")
                                                         .arg(QString::fromLatin1(state))));
        pending.erase(holder);
        matched.append({{state}, true, {}});
        onDisk.append(state);
    }
    for (const Pending &record : std::as_const(pending))
        QVERIFY2(!record.required, qPrintable(QStringLiteral("a record of %1 states is lost").arg(record.states.size())));
    pending = matched;
}

void TestCrashRecovery::killedProgramGetsItsChangesBack()
{
    QTemporaryDir state;
    TestSupport::ProgramFolder program;
    m_path = program.project(QStringLiteral("Сад 庭.tlx"));
    QVERIFY(TestSupport::writeFile(m_path, project()));
    // The test reads the records as a start would.
    qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    // A failed run names its seed; TASKMERE_CRASH_SEED draws the same kills again.
    bool fixedSeed = false;
    const quint32 drawn = qEnvironmentVariable("TASKMERE_CRASH_SEED").toUInt(&fixedSeed);
    const quint32 seed = fixedSeed ? drawn : QRandomGenerator::global()->generate();
    qInfo("kills drawn with seed %u", seed);
    QRandomGenerator random(seed);
    QList<Pending> pending;
    QByteArrayList onDisk;
    int recovered = 0;
    int saves = 0;
    for (int kill = 0; kill < Kills; ++kill) {
        checkRecords(pending, onDisk);
        if (QTest::currentTestFailed())
            return;
        ProjectDocument file;
        QVERIFY(file.LoadFromFile(m_path));
        const QByteArray fileState = hashOf(file);

        // Two copies start together, and only the first saves, so the file
        // the second finds changes under it the way a user's would.
        std::vector<Copy> copies(kill % TwoCopiesEvery == 1 ? 2 : 1);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            QProcess &process = *copies[i].process;
            process.setProcessEnvironment(environment);
            QStringList arguments{m_path, QString::number(random.generate())};
            if (i == 0)
                arguments << QStringLiteral("saves");
            process.start(Helper, arguments);
            QVERIFY2(process.waitForStarted(30000), qPrintable(process.errorString()));
        }
        std::vector<QByteArrayList> opened;
        for (Copy &copy : copies) {
            opened.push_back(readLine(*copy.process).split(' '));
            QVERIFY2(opened.back().size() == 3 && opened.back().at(0) == "opened",
                     qPrintable(copy.process->readAllStandardError()));
            const QByteArray &got = opened.back().at(1);
            // A second copy may find a file the first has saved meanwhile: checked below.
            if (opened.back().at(2) == "saved")
                continue;
            // One record to one copy: the other finds it taken.
            QVERIFY2(onDisk.removeOne(got), qPrintable(QStringLiteral("start %1 brought back %2, which no record on disk held "
                                                                      "that another copy had not taken")
                                                           .arg(kill)
                                                           .arg(QString::fromLatin1(got))));
            const auto adopted = std::find_if(pending.begin(), pending.end(), [&](const Pending &p) { return p.states.contains(got); });
            QVERIFY(adopted != pending.end());
            pending.erase(adopted);
            ++recovered;
        }

        // Killed right after a save, or after one to three flushes, at any moment after it.
        const bool afterSave = random.bounded(2u) == 0;
        const int flushes = 1 + int(random.bounded(3));
        for (int seen = 0; seen < flushes;) {
            const QByteArray line = readLine(*copies[0].process);
            QVERIFY2(!line.isEmpty(), qPrintable(copies[0].process->readAllStandardError()));
            copies[0].lines.append(line);
            seen += afterSave ? line == "saved" : line == "flushed";
            // The second copy's lines are kept for later, so it never waits on a full pipe.
            if (copies.size() > 1)
                copies[1].process->waitForReadyRead(0);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random.bounded(20000)));
        for (Copy &copy : copies)
            QCOMPARE(::kill(pid_t(copy.process->processId()), SIGKILL), 0);
        for (std::size_t i = 0; i < copies.size(); ++i) {
            QProcess &process = *copies[i].process;
            QVERIFY(process.waitForFinished(30000));
            while (process.canReadLine())
                copies[i].lines.append(process.readLine().trimmed());
            saves += int(copies[i].lines.count("saved"));
            if (opened[i].at(2) == "saved") {
                QByteArrayList found{fileState};
                for (const QByteArray &line : std::as_const(copies[0].lines)) {
                    if (line.startsWith("saving "))
                        found.append(line.mid(7));
                }
                QVERIFY2(found.contains(opened[i].at(1)), "a copy opened a file no copy saved");
            }
            if (const Pending record = follow(opened[i], copies[i].lines); !record.states.isEmpty() || !record.saving.isEmpty())
                pending.append(record);
        }
    }
    checkRecords(pending, onDisk);
    qInfo("%d kills after %d saves; %d starts brought changes back", Kills, saves, recovered);
    QVERIFY(recovered > Kills / 3);
    QVERIFY(saves > Kills / 4);
}

QTEST_GUILESS_MAIN(TestCrashRecovery)
#include "tst_crashrecovery.moc"
