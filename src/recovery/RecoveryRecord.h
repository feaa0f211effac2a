#pragma once

#include "document/FileStamp.h"
#include "document/RecordedChange.h"
#include "recovery/RecordLock.h"
#include "shell/AppPaths.h"
#include "shell/Result.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

class ProjectDocument;

// The recovery record of one open project's unsaved changes, kept in the
// user's state folder while the changes are unsaved. It is two files named
// after a hash of the project file's real path (links followed) and a slot,
// so two programs with the same project open keep a record each:
//   NAME.snapshot  the whole project at some moment after a header that
//                  names it, then the project file the changes started
//                  from when known, all checked by lengths and a CRC-32,
//                  and written whole or not at all;
//   NAME.journal   the changes made since, appended one by one, each with
//                  its length and CRC-32, and tied to its snapshot by the
//                  snapshot's id.
// A program holds the lock NAME.lock while it keeps the record, or while it
// asks the user about it; a record whose lock nobody holds outlived its
// program and is offered back.
struct RecoveryRecord
{
    QString snapshotPath;
    QString journalPath;
    QString lockPath;
    // From the snapshot's header.
    QString projectPath;   // the project as the user opened it
    QString canonicalPath; // the file that path leads to
    FileStamp baseStamp;   // the project file as the record's changes found it
    QByteArray recordId;
    // False for a snapshot of the project file whose journal holds no whole
    // change yet: such a record holds nothing that is not in the file.
    bool holdsChanges = true;
    // When the last change reached the disk.
    QDateTime changedAt;
    // Why the record cannot be read: it is damaged.
    QString problem;
    // The record's lock while this program holds it: nobody else adopts it.
    std::shared_ptr<RecordLock> claim;
};

// $XDG_STATE_HOME/Taskmere/recovery, by default ~/.local/state/Taskmere/recovery;
// empty when neither names a folder the program can use.
QString RecoveryFolder();
// Where a declined record is kept as a project file when it cannot go to the
// desktop's Trash, each under a name of its own.
QString DeclinedFolder();
// Where damaged records are set aside.
QString DamagedFolder();
// Makes the folder, and those between it and the state folder, the user's
// alone. Refuses, naming the reason, when there is no place for the record,
// or when Taskmere's folders there belong to another user or can be written
// by others.
Result MakePrivateFolder(const QString &folder);

// The record files of a project in a slot, without their suffix.
QString RecordBasePath(const QString &canonicalPath, int slot);
RecoveryRecord RecordAt(const QString &basePath);

// Records that no running program keeps, for one project or (with an empty
// path) for all, newest first, each claimed for this program while it is
// listed. Damaged ones come with their problem. Records that hold nothing
// the project file lacks (a save noted in the lock was made, or no change
// was recorded) are removed instead.
QList<RecoveryRecord> UnclaimedRecords(const QString &projectPath = QString());

// What a record holds, read and checked whole.
struct RecoveredProject
{
    Result result = Result::success();
    int changes = 0;
    // The journal's bytes up to the end of its last whole change: a change
    // cut short by a crash is dropped, and new ones go after the good ones.
    qint64 journalGoodBytes = 0;
    // The project file as the changes found it (at the record's baseStamp),
    // which a merge with the file as it is now starts from; empty when the
    // record does not know it.
    QByteArray base;
};
// Loads the snapshot into the document and replays the journal on it.
// Fails, naming the fault, for a record that is damaged in any way but a
// last change cut short.
RecoveredProject ReadRecord(const RecoveryRecord &record, ProjectDocument &document);

// Moves a damaged record's files into DamagedFolder(); the message for the
// user says what was found and where the files went.
QString SetAsideDamaged(const RecoveryRecord &record, const QString &problem);
// Moves the recovered project, as a project file named like the project, to
// the desktop's Trash, or where there is none keeps it in DeclinedFolder()
// under a name no earlier decline has; then removes the record. Gives the
// path of that file.
Result KeepDeclined(const RecoveryRecord &record, const ProjectDocument &document, QString &keptAs);
// The snapshot goes first, so a record cut short in its removal is no record.
void RemoveRecordFiles(const RecoveryRecord &record);

// Writing, for the program that keeps the record.
struct SnapshotHeader
{
    QString projectPath;
    QString canonicalPath;
    FileStamp baseStamp;
    QByteArray recordId;
    bool holdsChanges = true;
};
// Writes the snapshot atomically and synced, readable by the user alone,
// with the project file the changes started from when it is known. A base
// that is the document itself is noted, not written twice.
Result WriteSnapshot(const QString &path, const SnapshotHeader &header, QByteArrayView document, QByteArrayView base = {});
// The first line of a journal tied to that snapshot.
QByteArray JournalHeading(const QByteArray &recordId);
// One change as the journal holds it.
QByteArray JournalEntry(const RecordedChange &change);
