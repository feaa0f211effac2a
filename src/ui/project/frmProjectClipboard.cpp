// Copy, Cut and Paste of whole tasks: out as a Markdown checklist and in
// Taskmere's own format, in from either or from any text.
#include "ui/project/frmProject.h"

#include "document/ProjectFormat.h"
#include "document/TaskArrangement.h"
#include "document/TaskTransfer.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/TaskChanges.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUndoStack>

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
    auto *mime = new QMimeData;
    mime->setText(TaskTransfer::checklist(tasks));
    mime->setData(QString::fromLatin1(TaskTransfer::MimeType), TaskTransfer::pack(tasks));
    QGuiApplication::clipboard()->setMimeData(mime);
}

void frmProject::cutTasks()
{
    const std::vector<int> rows = lstProjects->SelectedRows();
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
    if (clipboard->hasFormat(QString::fromLatin1(TaskTransfer::MimeType)))
        tasks = TaskTransfer::unpack(clipboard->data(QString::fromLatin1(TaskTransfer::MimeType)));
    if (!tasks && clipboard->hasText())
        tasks = TaskTransfer::parseLines(clipboard->text());
    if (!tasks || tasks->empty())
        return;
    // A project that grew past the size Taskmere opens could not be opened again.
    if (TaskTransfer::savedBytes(*XMLProject) + TaskTransfer::savedBytes(*tasks) > ProjectFormat::MaxFileBytes) {
        Prompts::tell(this, tr("Tasks Not Pasted"),
                      tr("The %1 tasks on the clipboard would make this project larger than the %2 MB a project may have, "
                         "so nothing was pasted.")
                          .arg(tasks->size())
                          .arg(ProjectFormat::MaxFileBytes / (1024 * 1024)),
                      QMessageBox::Warning);
        return;
    }
    insertTasks(*tasks);
}

void frmProject::insertTasks(const std::vector<TaskContent> &tasks)
{
    const int place = lstProjects->CurrentRow() < 0 ? lstProjects->RowCount() : lstProjects->CurrentRow() + 1;
    const int countBefore = XMLProject->ChildCount();
    SavedRoot rootBefore = XMLProject->CopyRoot();
    std::vector<qint32> taskIds;
    taskIds.reserve(tasks.size());
    for (const TaskContent &task : tasks) {
        const ProjectDocument::TaskAdded added = XMLProject->AppendTask(task);
        if (!added.result) {
            // All or nothing: the tasks added so far go again.
            XMLProject->RemoveTasks(taskIds);
            XMLProject->PutBackRoot(rootBefore);
            Prompts::tell(this, tr("Tasks Not Pasted"), added.result.message(), QMessageBox::Warning);
            return;
        }
        taskIds.push_back(added.taskId);
    }
    // Appended at the end, they move up to just after the current row.
    if (place < countBefore) {
        std::vector<int> everyRow(std::size_t(XMLProject->ChildCount()));
        for (std::size_t row = 0; row < everyRow.size(); ++row)
            everyRow[row] = int(row);
        const std::span<const int> pasted(everyRow.begin() + countBefore, everyRow.end());
        XMLProject->ArrangeTasks(TaskMoves::before(everyRow, pasted, place));
    }
    std::vector<qint32> pastedPlaces(tasks.size());
    for (std::size_t i = 0; i < pastedPlaces.size(); ++i)
        pastedPlaces[i] = qint32(std::size_t(place) + i);
    SavedTasks pastedTasks = XMLProject->CopyTasksAt(pastedPlaces);
    lstProjects->RestoreRows(PlacedRowsOf(pastedTasks));
    const QString text = tasks.size() == 1 ? tr("Paste 1 Task") : tr("Paste %1 Tasks").arg(tasks.size());
    m_history->push(new AddTaskChange(*this, std::move(rootBefore), XMLProject->CopyRoot(), std::move(pastedTasks), text));
    MakeDirty();
    revealRow(place);
    RefreshProgress();
}
