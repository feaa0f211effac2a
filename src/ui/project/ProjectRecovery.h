#pragma once

#include "document/FileStamp.h"
#include "recovery/RecoveryRecord.h"
#include "document/TaskRow.h"
#include "shell/Result.h"

#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <optional>

class frmProject;
class ProjectDocument;
class QUndoStack;
class QWidget;
class RecoveryWriter;

// The project window's part in keeping unsaved changes safe: it hands every
// change made to the document to the recovery record, removes the record
// once the history is back at what the file holds, and offers a record back
// when its project is opened.
class ProjectRecovery final : public QObject
{
    Q_OBJECT

public:
    ProjectRecovery(frmProject &project, QUndoStack &history);

    // Asks about each record the project has, then loads the one the user
    // accepted, or else the file, stamped into `readStamp` as it was read.
    // Tasks reach `onTask` as a load hands them.
    Result load(ProjectDocument &document, const QString &path, const TaskRowSink &onTask, FileStamp *readStamp);
    // After a load that succeeded, with the stamp of the file as loaded:
    // true when the load brought back recovered changes, which are unsaved;
    // the stamp is then the file's as the changes found it.
    bool loaded(FileStamp &stamp);
    // After a load that brought back recovered changes: the project file as
    // those changes found it, or nothing when the record does not know it.
    QByteArray takeRecoveredBase();
    // The project is about to become the file `stamp` at `savedTo`: noted
    // in the record, synced, before the save puts the file in place, so a
    // crash at any moment after it never offers changes the file holds.
    void noteSave(const QString &savedTo, const FileStamp &stamp);
    // The save noted failed: the record's changes are still unsaved.
    void saveFailed();
    // The document is now what the file holds, stamped so: after a save.
    void matchesFile(const FileStamp &stamp);
    // The file's own changes, as it is now with this stamp, were merged
    // into the unsaved ones: the record starts anew from the document, made
    // against that file.
    void mergedWith(const FileStamp &stamp);
    // The unsaved changes are dropped, or none are left: the record goes.
    // Called when the window closes; a new load drops it by itself.
    void dropChanges();
    // The next load brings back this record without asking: the user
    // accepted it at start-up.
    void acceptOnLoad(const RecoveryRecord &record);

    // A change was made to the document, or taken back, as these steps.
    void record(const RecordedChange &change);
    // The document changed in a way no change describes: a snapshot of it
    // starts the record anew.
    void recordWholeDocument();

    // Hands what waits to the writer and waits until it is on disk.
    void waitUntilWritten();

private:
    void followHistory();
    void startRecording();
    void removeRecord();
    void handOver();
    void tellFailure(const QString &message);

    frmProject &m_project;
    QUndoStack &m_history;
    RecoveryWriter *m_writer;
    QString m_path;
    FileStamp m_stamp;
    // The document holds what its file held when last loaded or saved.
    bool m_matchesFile = false;
    // The root as the file holds it, and the root a record started from the
    // file must put first: an undone add leaves NextTaskID raised.
    SavedRoot m_fileRoot;
    std::optional<SavedRoot> m_rootSinceFile;
    bool m_recording = false;
    // After a failure, until the next load or save.
    bool m_stopped = false;
    // What waits for the hand-over to the writer: the record is changed, or
    // removed, only once the event that asked for it is over.
    enum class Waiting { Nothing, Changes, FromFile, Snapshot, Removal };
    Waiting m_waiting = Waiting::Nothing;
    RecordedChange m_waitingChange;
    QTimer m_handOver;
    std::optional<RecoveryRecord> m_accepted;
    // What the last load recovered.
    std::optional<RecoveryRecord> m_recovered;
    qint64 m_recoveredGoodBytes = 0;
    QByteArray m_recoveredBase;
};

// "Recover Unsaved Changes?" for a record: names the project and says when
// its file changed since or is gone; its details give the paths, when the
// changes were made and where declined changes go. Cancel, Escape or the
// close box leave the record for the next time.
QMessageBox::StandardButton AskToRecover(QWidget *parent, const RecoveryRecord &record);
// Declines a record: moves it as a project file to the Trash or the declined
// folder, or sets it aside with a message when it is damaged.
void DeclineRecord(QWidget *parent, const RecoveryRecord &record);
// Tells the user that a record was damaged and set aside.
void SetAsideWithMessage(QWidget *parent, const RecoveryRecord &record, const QString &problem);
