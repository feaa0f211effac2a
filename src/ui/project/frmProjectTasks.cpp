// The task commands of the project window: tick, add, edit, remove, print.
#include "ui/project/frmProject.h"

#include "shell/AppPaths.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/ProgressText.h"
#include "ui/project/TaskFilter.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/ListCommands.h"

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
    // An empty or missing documents location fails isDir, so the home folder is used instead.
    return QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

void frmProject::CheckClicked(int row)
{
    // The clicked row becomes current, so the cursor recorded below is that row.
    if (lstProjects->CurrentRow() != row)
        lstProjects->SetCurrentRow(row);
    const qint32 taskId[] = {lstProjects->RowData(row)};
    // The box already shows the state the click gave it, and that state is what the task is set
    // to.
    TaskListChange change = XMLProject ? XMLProject->PlanSetDone(taskId, lstProjects->CellCheck(row, 1)) : TaskListChange();
    change.name = lstProjects->CellCheck(row, 1) == 1 ? tr("Tick") : tr("Clear Tick");
    // Undo and redo both leave the clicked row current.
    change.cursorAfter = change.cursorBefore = ListCursor::at(row);
    m_applier->make(std::move(change));
    // A row without a task changes nothing in the document.
    RefreshProgress();
}

void frmProject::addTask()
{
    if (!XMLProject)
        return;
    // Room is checked before the dialog opens, so no task is typed that could not be stored.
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
    // Empty when there is no project or the row's id names no task.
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
    // Inserting at ChildCount puts the new task after every existing one.
    PlannedChange planned = XMLProject->PlanInsertTasks(XMLProject->ChildCount(), std::span(&content, 1));
    if (!planned.result)
        return planned.result;
    // The new task's id is the first id of the planned change's first backward step.
    taskId = planned.change.backward.steps.front().taskIds.front();
    planned.change.name = tr("Add Task");
    m_applier->make(std::move(planned.change));
    return Result::success();
}

Result frmProject::saveEditedTask(qint32 taskId, const TaskContent &content)
{
    if (!XMLProject)
        return Result::failure(tr("No project is open."));
    PlannedChange planned = XMLProject->PlanRewriteTask(taskId, content);
    if (!planned.result)
        return planned.result;
    planned.change.name = tr("Edit Task");
    // The row being edited stays current through undo and redo.
    planned.change.cursorAfter = planned.change.cursorBefore = ListCursor::at(lstProjects->CurrentRow());
    m_applier->make(std::move(planned.change));
    return Result::success();
}

void frmProject::removeTasks()
{
    if (!XMLProject)
        return;
    // A current row alone is not a choice of tasks to remove: nothing to
    // ask, but a Delete that does nothing says why.
    const std::vector<int> rows = lstProjects->SelectedRows();
    // A selection needs a current row as well before anything is removed.
    if (rows.empty() || lstProjects->CurrentRow() < 0) {
        m_progress->showNotice(tr("Nothing removed: no task is selected."));
        return;
    }
    // The rows about to go are in sight while the question is asked.
    lstProjects->ShowCurrentAndSelectedRows();
    if (Prompts::ask(this, tr("Remove Task(s)?"), tr("Are you sure you wish to remove the selected task(s)?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    m_listCommands->removeRows(rows);
}

void frmProject::printTaskList()
{
    // The title, the progress line and the filter note are set before printing, so each printout
    // shows what the list showed.
    lstProjects->SetPrintTitle(ProjectFileName);
    lstProjects->SetPrintSubTitle(ProgressText());
    lstProjects->SetPrintFilterNote(m_filter->filterNote());

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(FileNameOf(ProjectFileName));
    QString pdf;
    // An empty default printer name sends the list to a PDF file instead.
    if (const QString printerName = Prompts::defaultPrinterName(); !printerName.isEmpty()) {
        printer.setPrinterName(printerName);
    } else {
        // Without a printer the list goes to a PDF file of the user's choice,
        // offered where people keep their documents.
        pdf = Prompts::chooseFile(
            this, {Prompts::FileRequest::Mode::Save, tr("Print Task List to PDF"), documentsFolder(),
                   ProjectDisplayName(ProjectFileName) + QStringLiteral(".pdf"), tr("PDF Files (*.pdf)"),
                   QStringLiteral("pdf")});
        // An empty path means the file choice was cancelled, so nothing is printed.
        if (pdf.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    // A failed print shows its reason and gives no saved notice.
    if (const Result printed = lstProjects->PrintList(printer); !printed) {
        Prompts::tell(this, tr("Task List Not Printed"), printed.message(), QMessageBox::Warning);
        return;
    }
    // The notice appears only for a PDF, since that is the only output saved to a file the user
    // chose.
    if (!pdf.isEmpty())
        m_progress->showNotice(tr("Saved to %1").arg(QDir::toNativeSeparators(pdf)));
}
