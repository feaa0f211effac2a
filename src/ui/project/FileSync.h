#pragma once

#include "document/FileStamp.h"
#include "document/ProjectMerge.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <optional>

class ChangeApplier;
class ProgressPanel;
class QUndoStack;
class frmProject;

// Keeps the project window in step with its file while a sync tool, git or
// another Taskmere changes it. The file and its folder are watched (a save
// by rename replaces the file), and the file's stamp is looked at again when
// the window gets the focus and before every save, as network folders may
// send no events. With nothing unsaved, a change on disk is loaded in place;
// with unsaved changes, it is merged with them by TaskID, against the file
// as last loaded or saved. Either is one step of the history. A file that
// is gone or cannot be read never empties the window.
class FileSync final : public QObject
{
    Q_OBJECT

public:
    FileSync(frmProject &window, QUndoStack &history, ChangeApplier &applier, ProgressPanel &progress);

    // The window's document is its file, as read with this stamp.
    void loaded(const FileStamp &stamp);
    // The window's document holds recovered changes, made to its file as it
    // was with this stamp and held `base` (empty when the record did not
    // know it: the next merge is then two-way).
    void recovered(const FileStamp &stamp, const QByteArray &base);
    // The window's document was just written to its file.
    void saved(const FileStamp &stamp);
    // Brings in what changed on disk before a save; false when the user
    // cancelled the merge, so that nothing is saved.
    bool mergeBeforeSave();
    // The window got the focus: a change no event told of shows now.
    void windowActivated();
    // The window drops its project.
    void stop();

private:
    bool bringUpToDate(bool beforeSave);
    // `theirs`, the file as read, is merged over.
    bool mergeIn(ProjectDocument &theirs, const FileStamp &stamp, bool beforeSave);
    // The file's version in the window's place, which is then the file.
    void takeInFile(const ProjectDocument &file, const FileStamp &stamp);
    // Puts `version` in the place of the window's tasks as one step of the
    // history, keeping the current task, the chosen ones and the scrolling;
    // gives how many tasks differed, or -1 when nothing did.
    int takeIn(const ProjectDocument &version, const QString &name);
    void keepTasksOfLostFile(const QString &why);
    // The file, as it is now, is the version both sides start from.
    void startFrom(const FileStamp &stamp, MergeBase base);
    void tellChanges(int changedTasks, bool merged);
    void note(const QString &text);
    void watch();

    frmProject &m_window;
    QUndoStack &m_history;
    ChangeApplier &m_applier;
    ProgressPanel &m_progress;
    QFileSystemWatcher m_watcher;
    // Events come in bursts while a file is written; it is read once they settle.
    QTimer m_settle;
    QString m_path;
    // The file as last loaded, saved or merged, and what the merge needs of
    // it; an empty base, which makes the merge two-way, for a recovered
    // project whose record did not know its file.
    FileStamp m_stamp;
    MergeBase m_base;
    // A version of the file already told of, or whose merge was cancelled:
    // only a save asks about it again.
    std::optional<FileStamp> m_told;
    bool m_busy = false;
};
