#include "recovery/RecoveryWriter.h"

#include "document/FileProblem.h"
#include "document/ProjectDocument.h"

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// Past this, a journal is folded into a new snapshot: recovering it would
// otherwise take longer than loading the project.
constexpr qint64 MinimumFoldBytes = 8 * 1024 * 1024;
// Enough for several programs with one project open at once.
constexpr int Slots = 64;

QByteArray newRecordId()
{
    const quint64 id = QRandomGenerator::system()->generate64();
    return QByteArray::number(id, 16).rightJustified(16, '0');
}

bool syncData(QFile &file)
{
#ifdef Q_OS_UNIX
    return ::fdatasync(file.handle()) == 0;
#else
    return file.flush();
#endif
}

} // namespace

struct RecoveryWriter::Job
{
    enum class Kind { StartFromFile, StartFromDocument, Adopt, Change, Discard };
    Kind kind;
    QString projectPath;
    FileStamp stamp;
    QByteArray document;
    RecoveryRecord record;
    qint64 journalGoodBytes = 0;
    RecordedChange change;
    bool hasChange = false;
    // How many changes had been handed over with this job.
    qint64 sequence = 0;
    // An adopted record's lock, taken by the window's thread.
    std::shared_ptr<QLockFile> claim;
};

// The record as the writing thread keeps it: its files, its lock and the
// changes waiting to be appended.
class RecoveryWriter::Keeper final
{
public:
    explicit Keeper(RecoveryWriter &writer) : m_writer(writer) {}

    void take(Job &job);
    // Appends the waiting changes and syncs them; false after a failure.
    void flush();
    qint64 written() const { return m_written; }

private:
    bool claimSlot(const QString &projectPath);
    void begin(const Job &job, QByteArray document);
    bool writeSnapshot(QByteArrayView document);
    void fold();
    void drop();
    void fail(const QString &message);

    RecoveryWriter &m_writer;
    std::shared_ptr<QLockFile> m_lock;
    RecoveryRecord m_record;
    SnapshotHeader m_header;
    QFile m_journal;
    qint64 m_snapshotBytes = 0;
    qint64 m_journalBytes = 0;
    QByteArray m_waiting;
    // The sequence of the last change in m_waiting, or in a snapshot being written.
    qint64 m_waitingUpTo = 0;
    qint64 m_written = 0;
    bool m_active = false;
};

void RecoveryWriter::Keeper::take(Job &job)
{
    switch (job.kind) {
    case Job::Kind::StartFromFile: {
        QFile file(job.projectPath);
        QByteArray content;
        if (StampOf(job.projectPath) == job.stamp && file.open(QIODevice::ReadOnly))
            content = file.readAll();
        // Read whole and untouched while it was read, or not the state the changes started from.
        if (content.size() != job.stamp.size || StampOf(job.projectPath) != job.stamp) {
            drop();
            emit m_writer.fileChangedBeforeSnapshot();
            return;
        }
        begin(job, content);
        break;
    }
    case Job::Kind::StartFromDocument:
        begin(job, job.document);
        break;
    case Job::Kind::Adopt:
        drop();
        m_lock = job.claim;
        m_record = job.record;
        m_header = {job.record.projectPath, job.record.canonicalPath, job.record.baseStamp, job.record.recordId};
        m_snapshotBytes = QFileInfo(m_record.snapshotPath).size();
        m_journal.setFileName(m_record.journalPath);
        // Whatever a crash left after the last whole change goes.
        if (job.journalGoodBytes > 0 && m_journal.open(QIODevice::ReadWrite) && m_journal.resize(job.journalGoodBytes)
            && m_journal.seek(job.journalGoodBytes)) {
            m_journalBytes = job.journalGoodBytes;
            m_active = true;
        } else {
            m_journal.close();
            fold();
        }
        break;
    case Job::Kind::Change:
        break;
    case Job::Kind::Discard:
        drop();
        break;
    }
    if (job.hasChange && m_active) {
        m_waiting += JournalEntry(job.change);
        m_waitingUpTo = job.sequence;
    }
}

bool RecoveryWriter::Keeper::claimSlot(const QString &projectPath)
{
    const QString canonical = CanonicalProjectPath(projectPath);
    if (m_lock && m_header.canonicalPath == canonical)
        return true;
    drop();
    if (Result made = MakePrivateFolder(RecoveryFolder()); !made) {
        fail(made.message());
        return false;
    }
    for (int slot = 0; slot < Slots; ++slot) {
        const QString base = RecordBasePath(canonical, slot);
        auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
        lock->setStaleLockTime(0);
        if (!lock->tryLock(0))
            continue;
        // A record another program left is the user's to recover.
        if (QFileInfo::exists(base + QStringLiteral(".snapshot")))
            continue;
        m_lock = std::move(lock);
        m_record = RecordAt(base);
        m_header.canonicalPath = canonical;
        return true;
    }
    fail(FileProblem(QStringLiteral("keep a recovery record in"), RecoveryFolder(),
                     QStringLiteral("Every place for a record of this project is taken")));
    return false;
}

void RecoveryWriter::Keeper::begin(const Job &job, QByteArray document)
{
    if (!claimSlot(job.projectPath))
        return;
    m_header.projectPath = job.projectPath;
    m_header.baseStamp = job.stamp;
    // Changes waiting for an earlier snapshot are in this one.
    m_waiting.clear();
    m_active = writeSnapshot(document);
    if (m_active && job.kind == Job::Kind::StartFromDocument)
        m_written = job.sequence;
}

bool RecoveryWriter::Keeper::writeSnapshot(QByteArrayView document)
{
    m_journal.close();
    m_header.recordId = newRecordId();
    if (Result written = WriteSnapshot(m_record.snapshotPath, m_header, document); !written) {
        fail(written.message());
        return false;
    }
    m_snapshotBytes = document.size();
    m_record.recordId = m_header.recordId;
    // A journal of the earlier snapshot may stay if this stops here: its id
    // no longer matches, so it is ignored.
    m_journal.setFileName(m_record.journalPath);
    const QByteArray heading = JournalHeading(m_header.recordId);
    if (!m_journal.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner)
        || m_journal.write(heading) != heading.size() || !m_journal.flush()) {
        fail(FileProblem(QStringLiteral("write"), m_record.journalPath, m_journal.errorString()));
        return false;
    }
    m_journalBytes = heading.size();
    return true;
}

void RecoveryWriter::Keeper::flush()
{
    if (!m_active) {
        m_waiting.clear();
        return;
    }
    if (!m_waiting.isEmpty()) {
        if (m_journal.write(m_waiting) != m_waiting.size() || !m_journal.flush() || !syncData(m_journal)) {
            fail(FileProblem(QStringLiteral("write"), m_record.journalPath, m_journal.errorString()));
            return;
        }
        m_journalBytes += m_waiting.size();
        m_waiting.clear();
    } else if (!syncData(m_journal)) {
        fail(FileProblem(QStringLiteral("write"), m_record.journalPath, m_journal.errorString()));
        return;
    }
    m_written = std::max(m_written, m_waitingUpTo);
    if (m_journalBytes > std::max(MinimumFoldBytes, m_snapshotBytes))
        fold();
}

void RecoveryWriter::Keeper::fold()
{
    ProjectDocument document;
    const RecoveredProject read = ReadRecord(m_record, document);
    if (!read.result) {
        fail(read.result.message());
        return;
    }
    m_active = writeSnapshot(document.ToBytes());
}

void RecoveryWriter::Keeper::drop()
{
    m_journal.close();
    if (m_lock)
        RemoveRecordFiles(m_record);
    m_lock.reset();
    m_record = RecoveryRecord();
    m_header = SnapshotHeader();
    m_active = false;
    m_waiting.clear();
}

void RecoveryWriter::Keeper::fail(const QString &message)
{
    // What reached the disk stays: it is still the best there is to recover.
    m_journal.close();
    m_lock.reset();
    m_active = false;
    m_waiting.clear();
    emit m_writer.failed(message);
}

RecoveryWriter::RecoveryWriter() : m_keeper(std::make_unique<Keeper>(*this))
{
    m_thread = std::thread([this] { run(); });
}

RecoveryWriter::~RecoveryWriter()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void RecoveryWriter::hand(Job job)
{
    {
        const std::lock_guard lock(m_mutex);
        if (job.hasChange)
            ++m_handed;
        job.sequence = m_handed;
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
}

void RecoveryWriter::startFromFile(const QString &projectPath, const FileStamp &stamp, RecordedChange first)
{
    hand({Job::Kind::StartFromFile, projectPath, stamp, {}, {}, 0, std::move(first), true, 0, {}});
}

void RecoveryWriter::startFromDocument(const QString &projectPath, const FileStamp &stamp, QByteArray document)
{
    hand({Job::Kind::StartFromDocument, projectPath, stamp, std::move(document), {}, 0, {}, false, 0, {}});
}

void RecoveryWriter::adopt(const RecoveryRecord &record, qint64 journalGoodBytes)
{
    Job job{Job::Kind::Adopt, {}, {}, {}, record, journalGoodBytes, {}, false, 0, {}};
    // Claimed before the window goes on: until the writing thread came to
    // it, another program, or this one's welcome window, saw the record as
    // unclaimed and could offer it a second time.
    job.claim = std::make_shared<QLockFile>(record.lockPath);
    job.claim->setStaleLockTime(0);
    job.claim->tryLock(0);
    hand(std::move(job));
}

void RecoveryWriter::record(RecordedChange change)
{
    hand({Job::Kind::Change, {}, {}, {}, {}, 0, std::move(change), true, 0, {}});
}

void RecoveryWriter::discard()
{
    hand({Job::Kind::Discard, {}, {}, {}, {}, 0, {}, false, 0, {}});
}

void RecoveryWriter::waitUntilWritten()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
}

void RecoveryWriter::run()
{
    for (;;) {
        std::vector<Job> jobs;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            if (m_jobs.empty())
                return;
            jobs.swap(m_jobs);
            m_busy = true;
        }
        const qint64 before = m_keeper->written();
        for (Job &job : jobs)
            m_keeper->take(job);
        m_keeper->flush();
        if (m_keeper->written() != before)
            emit flushed(m_keeper->written());
        {
            const std::lock_guard lock(m_mutex);
            m_busy = false;
        }
        m_idle.notify_all();
    }
}
