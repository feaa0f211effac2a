#include "ui/project/FileSync.h"

#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmMergeConflicts.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/project/frmProject.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QUndoStack>
#include <algorithm>
#include <chrono>

namespace {

// Long enough for a program that writes the file in several pieces.
constexpr std::chrono::milliseconds SettleTime(200);
constexpr std::chrono::seconds NoteTime(10);

// Where the user was in the list, by task, so that the same tasks stay
// current, chosen and in sight when the list is filled anew.
class ListPlace final
{
public:
    explicit ListPlace(const ListControl &list)
        : m_currentRow(list.CurrentRow()), m_current(m_currentRow >= 0 ? list.RowData(m_currentRow) : -1),
          m_top(list.TopRow() >= 0 ? list.RowData(list.TopRow()) : -1)
    {
        for (const int row : list.SelectedRows())
            m_chosen.push_back(list.RowData(row));
    }

    // The same tasks in `document`; a current task that is gone hands over
    // to the row that took its place.
    ListCursor cursorIn(const ProjectDocument &document) const
    {
        const std::vector<qint32> places = document.PlacesOfTasks(m_chosen);
        std::vector<int> rows(places.begin(), places.end());
        const int current = placeIn(document, m_current);
        if (current >= 0)
            return ListCursor::choosing(std::move(rows), current);
        const int heir = std::min(m_currentRow, document.ChildCount() - 1);
        return ListCursor::choosing(heir >= 0 ? std::vector<int>{heir} : std::vector<int>(), heir);
    }

    void scrollBack(ListControl &list, const ProjectDocument &document) const
    {
        if (const int top = placeIn(document, m_top); top >= 0)
            list.ShowRowAtTop(top);
    }

private:
    static int placeIn(const ProjectDocument &document, qint32 taskId)
    {
        const qint32 ids[] = {taskId};
        const std::vector<qint32> places = taskId >= 0 ? document.PlacesOfTasks(ids) : std::vector<qint32>();
        return places.empty() ? -1 : places.front();
    }

    int m_currentRow;
    qint32 m_current;
    qint32 m_top;
    std::vector<qint32> m_chosen;
};

// The tasks the steps take out, put in, or both: those that differ.
int tasksTakenOutOrPutIn(const RecordedChange &steps)
{
    std::vector<qint32> ids;
    for (const RecordedChange::Step &step : steps.steps) {
        const std::vector<qint32> &stepIds = step.kind == RecordedChange::Kind::PlaceTasks ? step.tasks.TaskIds() : step.taskIds;
        ids.insert(ids.end(), stepIds.begin(), stepIds.end());
    }
    std::sort(ids.begin(), ids.end());
    return int(std::unique(ids.begin(), ids.end()) - ids.begin());
}

} // namespace

FileSync::FileSync(frmProject &window, QUndoStack &history, ChangeApplier &applier, ProgressPanel &progress)
    : QObject(&window), m_window(window), m_history(history), m_applier(applier), m_progress(progress),
      m_watcher(this), m_settle(this)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleTime);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(&m_settle, &QTimer::timeout, this, [this] {
        // A question or dialog over the window is answered first.
        if (QApplication::activeModalWidget()) {
            m_settle.start();
            return;
        }
        bringUpToDate(false);
        // A file replaced by a rename is a new file to watch.
        watch();
    });
}

void FileSync::loaded(const FileStamp &stamp)
{
    startFrom(stamp, MergeBase::of(*m_window.XMLProject));
}

void FileSync::recovered(const FileStamp &stamp, const QByteArray &base)
{
    m_path = m_window.ProjectFileName;
    m_stamp = stamp;
    m_told.reset();
    ProjectDocument file;
    m_base = !base.isEmpty() && file.LoadFromBytes(base) ? MergeBase::of(file) : MergeBase();
    watch();
}

void FileSync::saved(const FileStamp &stamp)
{
    startFrom(stamp, MergeBase::of(*m_window.XMLProject));
}

void FileSync::startFrom(const FileStamp &stamp, MergeBase base)
{
    m_path = m_window.ProjectFileName;
    m_stamp = stamp;
    m_told.reset();
    m_base = std::move(base);
    watch();
}

bool FileSync::mergeBeforeSave()
{
    return bringUpToDate(true);
}

void FileSync::windowActivated()
{
    // After the activation: a merge may ask its questions then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!QApplication::activeModalWidget())
                bringUpToDate(false);
        },
        Qt::QueuedConnection);
}

void FileSync::stop()
{
    m_settle.stop();
    m_path.clear();
    m_base = MergeBase();
    watch();
}

bool FileSync::bringUpToDate(bool beforeSave)
{
    // Save As to another file has nothing there to merge.
    if (m_busy || !m_window.XMLProject || m_path.isEmpty() || m_window.ProjectFileName != m_path)
        return true;
    const FileStamp now = StampOf(m_path);
    if (now == m_stamp || (!beforeSave && now == m_told))
        return true;
    const QScopedValueRollback busy(m_busy, true);
    if (!now.exists) {
        m_told = now;
        keepTasksOfLostFile(tr("The project file is no longer on disk."));
        return true;
    }
    ProjectDocument theirs;
    FileStamp read;
    if (!theirs.LoadFromFile(m_path, {}, &read)) {
        m_told = now;
        keepTasksOfLostFile(tr("The project file on disk cannot be read."));
        return true;
    }
    return mergeIn(theirs, read, beforeSave);
}

bool FileSync::mergeIn(ProjectDocument &theirs, const FileStamp &stamp, bool beforeSave)
{
    // Nothing unsaved: the window is the file as last loaded or saved, and
    // takes the file's version as it is.
    if (m_history.isClean()) {
        takeInFile(theirs, stamp);
        return true;
    }
    const ProjectDocument &ours = *m_window.XMLProject;
    ProjectMerge merge = ProjectMerge::threeWay(m_base, ours, theirs);
    if (merge.isTheirs()) {
        takeInFile(theirs, stamp);
        return true;
    }
    // Merged the other way round, the file holds nothing this window does
    // not: it was only touched, or changed as this window was.
    if (merge.tasksChangedByThem() == 0 && ProjectMerge::threeWay(m_base, theirs, ours).isTheirs()) {
        startFrom(stamp, MergeBase::of(theirs));
        m_window.Recovery().mergedWith(stamp);
        return true;
    }
    std::vector<ConflictChoice> choices;
    if (!merge.conflicts().empty()) {
        // Asked while the user is looking, or at the latest when saving.
        if (!beforeSave && !m_window.isActiveWindow())
            return true;
        std::optional<std::vector<ConflictChoice>> settled = frmMergeConflicts::ask(&m_window, merge.conflicts());
        if (!settled) {
            m_told = stamp;
            note(tr("The changes on disk were not merged. Saving merges them first."));
            return false;
        }
        choices = std::move(*settled);
    }
    // The file as read is the next merge's base, and then, merged over, the
    // version the window takes in.
    MergeBase fileBase = MergeBase::of(theirs);
    if (const Result built = merge.buildOverTheirs(choices, theirs); !built) {
        Prompts::tell(&m_window, tr("Changes Not Merged"), built.message(), QMessageBox::Warning);
        return false;
    }
    if (takeIn(theirs, tr("Merge Changes from Disk")) >= 0) {
        // No step of the history is the file any more.
        m_history.resetClean();
        tellChanges(merge.tasksChangedByThem(), true);
    }
    startFrom(stamp, std::move(fileBase));
    m_window.Recovery().mergedWith(stamp);
    return true;
}

void FileSync::takeInFile(const ProjectDocument &file, const FileStamp &stamp)
{
    const int changedTasks = takeIn(file, tr("Load Changes from Disk"));
    m_history.setClean();
    startFrom(stamp, MergeBase::of(file));
    m_window.Recovery().matchesFile(stamp);
    if (changedTasks >= 0)
        tellChanges(changedTasks, false);
}

int FileSync::takeIn(const ProjectDocument &version, const QString &name)
{
    ListControl &list = *m_window.lstProjects;
    const ListPlace place(list);
    TaskListChange change = PlanReplaceTasks(*m_window.XMLProject, version, name);
    if (change.isEmpty())
        return -1;
    change.cursorBefore = place.cursorIn(*m_window.XMLProject);
    change.cursorAfter = place.cursorIn(version);
    const int changedTasks = tasksTakenOutOrPutIn(change.forward);
    m_applier.make(std::move(change));
    place.scrollBack(list, *m_window.XMLProject);
    return changedTasks;
}

void FileSync::keepTasksOfLostFile(const QString &why)
{
    note(why + QLatin1Char(' ') + tr("The tasks here are kept, and Save writes the file anew."));
    // Only this window holds the tasks now: closing asks first, and the
    // recovery record keeps them.
    if (m_history.isClean()) {
        m_history.resetClean();
        m_window.MakeDirty();
        m_window.Recovery().recordWholeDocument();
    }
}

void FileSync::tellChanges(int changedTasks, bool merged)
{
    if (merged)
        note(changedTasks == 0   ? tr("The project changed on disk, merged with your changes")
             : changedTasks == 1 ? tr("1 task changed on disk, merged with your changes")
                                 : tr("%n tasks changed on disk, merged with your changes", nullptr, changedTasks));
    else
        note(changedTasks == 0   ? tr("The project changed on disk")
             : changedTasks == 1 ? tr("1 task changed on disk")
                                 : tr("%n tasks changed on disk", nullptr, changedTasks));
}

void FileSync::note(const QString &text)
{
    m_progress.showNotice(text, NoteTime);
}

void FileSync::watch()
{
    if (const QStringList watched = m_watcher.files() + m_watcher.directories(); !watched.isEmpty())
        m_watcher.removePaths(watched);
    if (m_path.isEmpty())
        return;
    const QFileInfo file(m_path);
    QStringList paths;
    if (file.exists())
        paths.append(m_path);
    if (file.dir().exists())
        paths.append(file.absolutePath());
    if (!paths.isEmpty())
        m_watcher.addPaths(paths);
}
