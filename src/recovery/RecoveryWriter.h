#pragma once

#include "document/FileStamp.h"
#include "document/RecordedChange.h"
#include "recovery/RecoveryRecord.h"

#include <QObject>
#include <condition_variable>
#include <vector>
#include <memory>
#include <mutex>
#include <thread>

// Keeps one open project's recovery record on a thread of its own, so the
// window only hands over each change as it is made: the change is encoded,
// appended to the journal and synced there, and the window goes on at once.
// Changes handed over while a write is under way go out together in the
// next one. The snapshot is taken from the project file itself (the state
// the changes started from) or from the serialised document; when the
// journal outgrows it, a new snapshot replaces both. Every snapshot keeps
// the file the changes started from, while it is known, so that a save
// after a recovery merges with what others saved meanwhile.
class RecoveryWriter final : public QObject
{
    Q_OBJECT

public:
    RecoveryWriter();
    // Writes what was handed over, then stops; a record left unfinished
    // stays on disk for the next start to offer.
    ~RecoveryWriter() override;

    // A new record from the project file as last loaded or saved, which must
    // still carry `stamp`, and the first change made to it.
    void startFromFile(const QString &projectPath, const FileStamp &stamp, RecordedChange first);
    // A new record from the whole document as serialised now.
    void startFromDocument(const QString &projectPath, const FileStamp &stamp, QByteArray document);
    // Goes on with a record that was recovered, after its good changes; the
    // record comes with its lock, claimed when it was listed.
    void adopt(const RecoveryRecord &record, qint64 journalGoodBytes);
    void record(RecordedChange change);
    // Removes the record: nothing unsaved is left to keep. A record whose
    // writing failed goes too.
    void discard();
    // The project is about to become the file `stamp` at `savedTo`: noted in
    // the record's lock, so that after a crash a record whose every change is
    // in that file is never offered. Wait until it is written before saving.
    void noteSave(const QString &savedTo, const FileStamp &stamp);
    // The save noted was not made.
    void forgetSave();
    // Blocks until everything handed over has been dealt with.
    void waitUntilWritten();

signals:
    // Every change handed over so far that has a record is on disk;
    // `changes` counts them from this writer's start.
    void flushed(qint64 changes);
    // The record could not be written; it is no longer kept, and what
    // reached the disk stays until a discard.
    void failed(const QString &message);
    // The project file changed before the snapshot could be taken from it,
    // so the record needs one from the document.
    void fileChangedBeforeSnapshot();

private:
    struct Job;
    class Keeper;
    void hand(Job job);
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::vector<Job> m_jobs;
    bool m_busy = false;
    qint64 m_handed = 0;
    bool m_stopping = false;
    std::unique_ptr<Keeper> m_keeper;
    std::thread m_thread;
};
