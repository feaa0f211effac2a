#pragma once

#include "document/FileStamp.h"
#include "shell/Result.h"

#include <QString>
#include <memory>

// The lock of one recovery record: an exclusive lock on an open file, which
// the system lets go of when its program ends, however it ends. A record is
// in use exactly while some program holds its lock, whatever the file holds.
// The file also notes a save under way, so that a record whose changes all
// reached the project file is never offered after a crash.
class RecordLock final
{
public:
    struct Attempt
    {
        std::shared_ptr<RecordLock> lock;
        // Another program, or another window of this one, holds it.
        bool busy = false;
        // Why the lock could not be taken otherwise, for the user.
        QString problem;
    };
    // Takes the lock at `path`, making it when needed. A lock that is not a
    // regular file of the user's own, or that cannot be read, is replaced.
    static Attempt take(const QString &path);

    ~RecordLock();
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    // Notes, synced, that the project is about to become the file `stamp`
    // at `savedTo`; written over room kept for it, so a full disk takes it.
    Result noteSave(const QString &savedTo, const FileStamp &stamp);
    // No save is under way: the record's changes are not in the file.
    void forgetSave();
    // A noted save was made: the file it names is the one now there.
    bool saveWasMade() const;
    // The record's files are gone; its lock goes too, still held until then.
    void removeFile();

private:
    RecordLock(int fd, QString path);
    Result write(const QByteArray &content);

    int m_fd;
    QString m_path;
};
