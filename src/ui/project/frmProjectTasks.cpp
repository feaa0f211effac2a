// The task commands of the project window: tick, add, edit, remove, print.
#include "ui/project/frmProject.h"

#include "document/ProjectFormat.h"
#include "shell/AppPaths.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/ProgressText.h"
#include "ui/project/TaskChanges.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <QUndoStack>

namespace {

// The user's documents folder, or the home folder when there is none.
QString documentsFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

void frmProject::CheckClicked(int row)
{
    if (lstProjects->CurrentRow() != row)
        lstProjects->SetCurrentRow(row);
    // A row without a task changes nothing in the document.
    const qint32 taskId[] = {lstProjects->RowData(row)};
    const int done = lstProjects->CellCheck(row, 1);
    SavedTasks before = XMLProject ? XMLProject->CopyTasks(taskId) : SavedTasks();
    if (!before.isEmpty() && XMLProject->SetTaskDone(taskId[0], done)) {
        m_history->push(new RewriteTaskChange(*this, done == 1 ? tr("Tick") : tr("Clear Tick"), row, std::move(before),
                                              XMLProject->CopyTasks(taskId)));
        MakeDirty();
    }
    RefreshProgress();
}

void frmProject::addTask()
{
    if (!XMLProject)
        return;
    if (const Result room = XMLProject->CheckRoomForNewTask(); !room) {
        Prompts::tell(this, tr("Task Not Added"), room.message(), QMessageBox::Warning);
        return;
    }
    frmTask dialog(*this);
    dialog.TaskNodeID = -1;
    dialog.exec();
}

void frmProject::editCurrentTask()
{
    const int row = lstProjects->CurrentRow();
    if (row < 0)
        return;
    const qint32 taskId = lstProjects->RowData(row);
    const std::optional<TaskContent> task = XMLProject ? XMLProject->ReadTask(taskId) : std::nullopt;
    if (!task) {
        Prompts::tell(this, tr("Task Not Found"), tr("The selected row has no task in this project."), QMessageBox::Warning);
        return;
    }
    frmTask dialog(*this);
    dialog.TaskNodeID = taskId;
    dialog.ShowTask(task->description, task->details, task->done);
    dialog.exec();
}

Result frmProject::saveNewTask(const TaskContent &content, qint32 &taskId)
{
    if (!XMLProject)
        return Result::failure(tr("No project is open."));
    SavedRoot rootBefore = XMLProject->CopyRoot();
    const ProjectDocument::TaskAdded added = XMLProject->AppendTask(content);
    if (!added.result)
        return added.result;
    taskId = added.taskId;
    const qint32 addedId[] = {taskId};
    m_history->push(new AddTaskChange(*this, std::move(rootBefore), XMLProject->CopyRoot(), XMLProject->CopyTasks(addedId)));
    MakeDirty();
    const TaskElement task = ReturnTaskID(taskId);
    const int row = lstProjects->AddRow(QLatin1Char('|') + task.AttributeValue(ProjectFormat::Description));
    lstProjects->SetRowData(row, taskId);
    lstProjects->SetCellCheck(row, 1, content.done);
    revealRow(row);
    lstProjects->SetCurrentRow(row);
    RefreshProgress();
    return Result::success();
}

Result frmProject::saveEditedTask(qint32 taskId, const TaskContent &content)
{
    if (!XMLProject)
        return Result::failure(tr("No project is open."));
    const qint32 editedId[] = {taskId};
    SavedTasks before = XMLProject->CopyTasks(editedId);
    if (Result rewritten = XMLProject->RewriteTask(taskId, content); !rewritten)
        return rewritten;
    const int row = lstProjects->CurrentRow();
    m_history->push(new RewriteTaskChange(*this, tr("Edit Task"), row, std::move(before), XMLProject->CopyTasks(editedId)));
    MakeDirty();
    lstProjects->SetCellText(row, 2, ReturnTaskID(taskId).AttributeValue(ProjectFormat::Description));
    lstProjects->SetCellCheck(row, 1, content.done);
    RefreshProgress();
    return Result::success();
}

void frmProject::removeTasks()
{
    if (lstProjects->CurrentRow() < 0 || !XMLProject)
        return;
    // A current row alone is not a choice of tasks to remove: nothing to ask.
    const std::vector<int> rows = lstProjects->SelectedRows();
    if (rows.empty())
        return;
    // The rows about to go are in sight while the question is asked.
    lstProjects->ShowCurrentAndSelectedRows();
    if (Prompts::ask(this, tr("Remove Task(s)?"), tr("Are you sure you wish to remove the selected task(s)?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    removeTaskRows(rows);
}

void frmProject::removeTaskRows(const std::vector<int> &rows)
{
    // One pass over the rows, the document and the list, however many rows
    // go; a row without a task simply goes.
    std::vector<qint32> taskIds;
    taskIds.reserve(rows.size());
    for (const int row : rows)
        taskIds.push_back(lstProjects->RowData(row));
    SavedTasks removed = XMLProject->TakeTasks(taskIds);
    lstProjects->RemoveRows(rows);
    if (!removed.isEmpty()) {
        m_history->push(new RemoveTasksChange(*this, std::move(removed)));
        MakeDirty();
    }
    RefreshProgress();
}

void frmProject::printTaskList()
{
    lstProjects->SetPrintTitle(ProjectFileName);
    lstProjects->SetPrintSubTitle(ProgressText());
    lstProjects->SetPrintFilterNote(filterNote());

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FileNameOf(ProjectFileName));
    QString pdf;
    if (const QString printerName = Prompts::defaultPrinterName(); !printerName.isEmpty()) {
        printer.setPrinterName(printerName);
    } else {
        // Without a printer the list goes to a PDF file of the user's choice,
        // offered where people keep their documents.
        pdf = Prompts::chooseFile(
            this, {Prompts::FileRequest::Mode::Save, tr("Print Task List to PDF"), documentsFolder(),
                   ProjectDisplayName(ProjectFileName) + QStringLiteral(".pdf"), tr("PDF Files (*.pdf)"),
                   QStringLiteral("pdf")});
        if (pdf.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    if (const Result printed = lstProjects->PrintList(printer); !printed) {
        Prompts::tell(this, tr("Task List Not Printed"), printed.message(), QMessageBox::Warning);
        return;
    }
    if (!pdf.isEmpty())
        m_progress->showNotice(tr("Saved to %1").arg(QDir::toNativeSeparators(pdf)));
}
