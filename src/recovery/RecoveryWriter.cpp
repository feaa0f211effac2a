#include "recovery/RecoveryWriter.h"

#include "document/FileProblem.h"
#include "document/ProjectDocument.h"
#include "recovery/RecordFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>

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

// The project file's content while it still carries `stamp`, read whole and
// untouched while it was read; else nothing.
QByteArray fileAsStamped(const QString &path, const FileStamp &stamp)
{
    QFile file(path);
    QByteArray content;
    if (StampOf(path) == stamp && file.open(QIODevice::ReadOnly))
        content = file.readAll();
    if (content.size() != stamp.size || StampOf(path) != stamp)
        return QByteArray();
    return content;
}

} // namespace

struct RecoveryWriter::Job
{
    enum class Kind { StartFromFile, StartFromDocument, Adopt, Change, Discard, NoteSave, ForgetSave };
    Kind kind;
    // The project; for a noted save, the file it goes to.
    QString projectPath;
    FileStamp stamp;
    QByteArray document;
    RecoveryRecord record;
    qint64 journalGoodBytes = 0;
    RecordedChange change;
    bool hasChange = false;
    // How many changes had been handed over with this job.
    qint64 sequence = 0;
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
    void begin(const Job &job, QByteArrayView document, bool holdsChanges, QByteArrayView base);
    void adopt(const Job &job);
    bool writeSnapshot(QByteArrayView document, bool holdsChanges, QByteArrayView base);
    void fold();
    void drop();
    void fail(const QString &message);

    RecoveryWriter &m_writer;
    // Its claim is this program's lock on the record, held from the slot's
    // claim or the record's adoption until the record is removed.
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
        // Else not the state the changes started from.
        const QByteArray content = fileAsStamped(job.projectPath, job.stamp);
        if (content.isNull()) {
            drop();
            emit m_writer.fileChangedBeforeSnapshot();
            return;
        }
        begin(job, content, false, content);
        break;
    }
    case Job::Kind::StartFromDocument:
        // The file the changes were made to, kept while it is still there
        // as it was, so a save after a recovery can merge against it.
        begin(job, job.document, true, fileAsStamped(job.projectPath, job.stamp));
        break;
    case Job::Kind::Adopt:
        adopt(job);
        break;
    case Job::Kind::Change:
        break;
    case Job::Kind::Discard:
        drop();
        break;
    case Job::Kind::NoteSave:
        // The changes before the save go first; a note that cannot be
        // written leaves the record to be removed after the save.
        flush();
        if (m_record.claim)
            (void)m_record.claim->noteSave(job.projectPath, job.stamp);
        break;
    case Job::Kind::ForgetSave:
        if (m_record.claim)
            m_record.claim->forgetSave();
        break;
    }
    if (job.hasChange && m_active) {
        m_waiting += JournalEntry(job.change);
        m_waitingUpTo = job.sequence;
    }
}

void RecoveryWriter::Keeper::adopt(const Job &job)
{
    drop();
    m_record = job.record;
    if (!m_record.claim) {
        // Listed while its lock could not be taken: taken now, or the record is not kept.
        const RecordLock::Attempt lock = RecordLock::take(m_record.lockPath);
        if (!lock.lock) {
            m_record = RecoveryRecord();
            fail(FileProblem(QStringLiteral("keep a recovery record in"), RecoveryFolder(),
                             lock.busy ? QStringLiteral("Another program has taken the record") : lock.problem));
            return;
        }
        m_record.claim = lock.lock;
    }
    // A save its last program noted was not made, or the record would not have been offered.
    m_record.claim->forgetSave();
    m_header = {job.record.projectPath, job.record.canonicalPath, job.record.baseStamp, job.record.recordId, true};
    m_snapshotBytes = QFileInfo(m_record.snapshotPath).size();
    // Whatever a crash left after the last whole change goes.
    if (job.journalGoodBytes > 0 && OpenRecordFile(m_journal, m_record.journalPath, RecordOpen::Write)
        && m_journal.resize(job.journalGoodBytes) && m_journal.seek(job.journalGoodBytes)) {
        m_journalBytes = job.journalGoodBytes;
        m_active = true;
    } else {
        m_journal.close();
        fold();
    }
}

bool RecoveryWriter::Keeper::claimSlot(const QString &projectPath)
{
    const QString canonical = CanonicalProjectPath(projectPath);
    if (m_record.claim && m_header.canonicalPath == canonical)
        return true;
    drop();
    if (Result made = MakePrivateFolder(RecoveryFolder()); !made) {
        fail(made.message());
        return false;
    }
    for (int slot = 0; slot < Slots; ++slot) {
        const QString base = RecordBasePath(canonical, slot);
        RecordLock::Attempt lock = RecordLock::take(base + QStringLiteral(".lock"));
        if (lock.busy)
            continue;
        if (!lock.lock) {
            fail(FileProblem(QStringLiteral("keep a recovery record in"), RecoveryFolder(), lock.problem));
            return false;
        }
        // A record another program left is the user's to recover.
        if (RecordEntryExists(base + QStringLiteral(".snapshot")))
            continue;
        m_record = RecordAt(base);
        m_record.claim = std::move(lock.lock);
        // A lock left by a program that ended between a note and its record's removal.
        m_record.claim->forgetSave();
        m_header.canonicalPath = canonical;
        return true;
    }
    fail(FileProblem(QStringLiteral("keep a recovery record in"), RecoveryFolder(),
                     QStringLiteral("Every place for a record of this project is taken")));
    return false;
}

void RecoveryWriter::Keeper::begin(const Job &job, QByteArrayView document, bool holdsChanges, QByteArrayView base)
{
    if (!claimSlot(job.projectPath))
        return;
    m_header.projectPath = job.projectPath;
    m_header.baseStamp = job.stamp;
    // Changes waiting for an earlier snapshot are in this one.
    m_waiting.clear();
    m_active = writeSnapshot(document, holdsChanges, base);
    if (m_active && job.kind == Job::Kind::StartFromDocument)
        m_written = job.sequence;
}

bool RecoveryWriter::Keeper::writeSnapshot(QByteArrayView document, bool holdsChanges, QByteArrayView base)
{
    m_journal.close();
    m_header.recordId = newRecordId();
    m_header.holdsChanges = holdsChanges;
    if (Result written = WriteSnapshot(m_record.snapshotPath, m_header, document, base); !written) {
        fail(written.message());
        return false;
    }
    m_snapshotBytes = document.size();
    m_record.recordId = m_header.recordId;
    // A journal of the earlier snapshot may stay if this stops here: its id
    // no longer matches, so it is ignored.
    const QByteArray heading = JournalHeading(m_header.recordId);
    Result opened = OpenRecordFile(m_journal, m_record.journalPath, RecordOpen::Replace);
    if (opened)
        opened = WriteRecordBytes(m_journal.handle(), heading);
    if (!opened) {
        fail(FileProblem(QStringLiteral("write"), m_record.journalPath, opened.message()));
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
    Result written = WriteRecordBytes(m_journal.handle(), m_waiting);
    if (written && !SyncRecordFile(m_journal.handle()))
        written = Result::failure(qt_error_string(errno));
    if (!written) {
        fail(FileProblem(QStringLiteral("write"), m_record.journalPath, written.message()));
        return;
    }
    m_journalBytes += m_waiting.size();
    m_waiting.clear();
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
    m_active = writeSnapshot(document.ToBytes(), true, read.base);
}

void RecoveryWriter::Keeper::drop()
{
    m_journal.close();
    if (m_record.claim)
        RemoveRecordFiles(m_record);
    m_record = RecoveryRecord();
    m_header = SnapshotHeader();
    m_active = false;
    m_waiting.clear();
}

void RecoveryWriter::Keeper::fail(const QString &message)
{
    // What reached the disk stays, still the best there is to recover after
    // a crash; the lock stays too, so no other program takes it meanwhile,
    // and a save or a discard removes it.
    m_journal.close();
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
    hand({Job::Kind::StartFromFile, projectPath, stamp, {}, {}, 0, std::move(first), true, 0});
}

void RecoveryWriter::startFromDocument(const QString &projectPath, const FileStamp &stamp, QByteArray document)
{
    hand({Job::Kind::StartFromDocument, projectPath, stamp, std::move(document), {}, 0, {}, false, 0});
}

void RecoveryWriter::adopt(const RecoveryRecord &record, qint64 journalGoodBytes)
{
    hand({Job::Kind::Adopt, {}, {}, {}, record, journalGoodBytes, {}, false, 0});
}

void RecoveryWriter::record(RecordedChange change)
{
    hand({Job::Kind::Change, {}, {}, {}, {}, 0, std::move(change), true, 0});
}

void RecoveryWriter::discard()
{
    hand({Job::Kind::Discard, {}, {}, {}, {}, 0, {}, false, 0});
}

void RecoveryWriter::noteSave(const QString &savedTo, const FileStamp &stamp)
{
    hand({Job::Kind::NoteSave, savedTo, stamp, {}, {}, 0, {}, false, 0});
}

void RecoveryWriter::forgetSave()
{
    hand({Job::Kind::ForgetSave, {}, {}, {}, {}, 0, {}, false, 0});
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
