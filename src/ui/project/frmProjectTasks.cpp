// The task commands of the project window: tick, add, edit, remove, print.
#include "ui/project/frmProject.h"

#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmTask.h"

#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

void frmProject::CheckClicked(int row)
{
    if (lstProjects->CurrentRow() != row)
        lstProjects->SetCurrentRow(row);
    TaskElement task = ReturnTaskID(lstProjects->RowData(row));
    if (task.isNull()) {
        // A row without a task changes nothing in the document.
        RefreshProgress();
        return;
    }
    task.RemoveAttribute(ProjectFormat::Done);
    task.AddAttribute(ProjectFormat::Done, QString::number(lstProjects->CellCheck(row, 1)));
    RefreshProgress();
    MakeDirty();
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
    const TaskElement task = ReturnTaskID(taskId);
    if (task.isNull()) {
        Prompts::tell(this, tr("Task Not Found"), tr("The selected row has no task in this project."), QMessageBox::Warning);
        return;
    }
    frmTask dialog(*this);
    dialog.TaskNodeID = taskId;
    dialog.ShowTask(task.AttributeValue(ProjectFormat::Description), task.AttributeValue(ProjectFormat::Details),
                    ParseDoneMark(task.RawAttributeValue(ProjectFormat::Done)) == 1 ? 1 : 0);
    dialog.exec();
}

void frmProject::removeTasks()
{
    if (lstProjects->CurrentRow() < 0 || !XMLProject)
        return;
    // The rows about to go are in sight while the question is asked.
    lstProjects->ShowCurrentAndSelectedRows();
    if (Prompts::ask(this, tr("Remove Task(s)?"), tr("Are you sure you wish to remove the selected task(s)?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    // One pass over the selection, the document and the rows, however many
    // rows are selected; a row without a task simply goes.
    const std::vector<int> rows = lstProjects->SelectedRows();
    std::vector<qint32> taskIds;
    taskIds.reserve(rows.size());
    for (const int row : rows)
        taskIds.push_back(lstProjects->RowData(row));
    XMLProject->RemoveTasks(taskIds);
    lstProjects->RemoveRows(rows);
    MakeDirty();
    RefreshProgress();
}

void frmProject::printTaskList()
{
    lstProjects->SetPrintTitle(ProjectFileName);
    lstProjects->SetPrintSubTitle(ProgressText());

    QPrinter printer(QPrinter::HighResolution);
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (!defaultPrinter.isNull()) {
        printer.setPrinterName(defaultPrinter.printerName());
    } else {
        // Without a printer the list goes to a PDF file of the user's choice.
        const QString pdf = Prompts::chooseFile(
            this, {Prompts::FileRequest::Mode::Save, tr("Print Task List to PDF"),
                   QFileInfo(ProjectFileName).absolutePath(), tr("PDF Files (*.pdf)"), QStringLiteral("pdf")});
        if (pdf.isEmpty())
            return;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
    }
    if (const Result printed = lstProjects->PrintList(printer); !printed)
        Prompts::tell(this, tr("Task List Not Printed"), printed.message(), QMessageBox::Warning);
}
