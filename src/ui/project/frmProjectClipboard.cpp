// Copy, Cut and Paste of whole tasks: out as a Markdown checklist and in
// Taskmere's own format, in from either or from any text.
#include "ui/project/frmProject.h"

#include "document/ProjectFormat.h"
#include "document/TaskTransfer.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/TaskChanges.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUndoStack>

// Each selected row's data is its task id. Rows whose task cannot be read are skipped, and with
// nothing left the clipboard is not touched.
void frmProject::copyTasks()
{
    if (!XMLProject)
        return;
    std::vector<TaskContent> tasks;
    for (const int row : lstProjects->SelectedRows()) {
        if (std::optional<TaskContent> task = XMLProject->ReadTask(lstProjects->RowData(row)))
            tasks.push_back(std::move(*task));
    }
    if (tasks.empty())
        return;
    // QClipboard takes ownership of the data. Plain text goes to other programs, and the private
    // format goes to Taskmere.
    auto *mime = new QMimeData;
    mime->setText(TaskTransfer::checklist(tasks));
    mime->setData(QString::fromLatin1(TaskTransfer::MimeType), TaskTransfer::pack(tasks));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void frmProject::cutTasks()
{
    const std::vector<int> rows = lstProjects->SelectedRows();
    // Checked before copying, so an empty selection neither copies nor removes. The same rows are
    // removed afterwards.
    if (rows.empty() || !XMLProject)
        return;
    copyTasks();
    removeTaskRows(rows);
}

void frmProject::pasteTasks()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    if (!clipboard || !XMLProject)
        return;
    std::optional<std::vector<TaskContent>> tasks;
    // Taskmere's own format comes first. If it does not unpack, the plain text is read as lines.
    if (clipboard->hasFormat(QString::fromLatin1(TaskTransfer::MimeType)))
        tasks = TaskTransfer::unpack(clipboard->data(QString::fromLatin1(TaskTransfer::MimeType)));
    if (!tasks && clipboard->hasText())
        tasks = TaskTransfer::parseLines(clipboard->text());
    if (!tasks || tasks->empty())
        return;
    // A project that grew past the size Taskmere opens could not be opened again.
    if (XMLProject->TaskBytes() + TaskTransfer::savedBytes(*tasks) > ProjectFormat::MaxFileBytes) {
        const QString what = tasks->size() == 1 ? tr("The task on the clipboard")
                                                : tr("The %1 tasks on the clipboard").arg(tasks->size());
        Prompts::tell(this, tr("Tasks Not Pasted"),
                      tr("%1 would make this project larger than the %2 MB a project may have, so nothing was pasted.")
                          .arg(what)
                          .arg(ProjectFormat::MaxFileBytes / (1024 * 1024)),
                      QMessageBox::Warning);
        return;
    }
    insertTasks(*tasks);
}

void frmProject::insertTasks(const std::vector<TaskContent> &tasks)
{
    // Just after the current row, in one go.
    const int place = lstProjects->CurrentRow() < 0 ? lstProjects->RowCount() : lstProjects->CurrentRow() + 1;
    // The root before the change is kept for undo.
    SavedRoot rootBefore = XMLProject->CopyRoot();
    const ProjectDocument::TasksInserted inserted = XMLProject->InsertTasks(place, tasks);
    if (!inserted.result) {
        Prompts::tell(this, tr("Tasks Not Pasted"), inserted.result.message(), QMessageBox::Warning);
        return;
    }
    // Places of the new tasks: 3 tasks at place 4 take places 4, 5 and 6.
    std::vector<qint32> pastedPlaces(tasks.size());
    for (std::size_t i = 0; i < pastedPlaces.size(); ++i)
        pastedPlaces[i] = qint32(std::size_t(place) + i);
    SavedTasks pastedTasks = XMLProject->CopyTasksAt(pastedPlaces);
    // Only the new rows are added to the list; it is not refilled.
    lstProjects->RestoreRows(PlacedRowsOf(pastedTasks));
    const QString text = tasks.size() == 1 ? tr("Paste 1 Task") : tr("Paste %1 Tasks").arg(tasks.size());
    m_history->push(new AddTaskChange(*this, std::move(rootBefore), XMLProject->CopyRoot(), std::move(pastedTasks), text));
    MakeDirty();
    revealRow(place);
    RefreshProgress();
}
