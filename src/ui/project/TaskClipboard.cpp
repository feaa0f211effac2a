/*
 * Copy, cut and paste of tasks between the project list and the system clipboard. Copy offers the
 * selected tasks both as checklist text and under TaskTransfer's own MIME type. Paste prefers that
 * type and falls back to parsing text lines, then checks the size limit and inserts through the
 * ChangeApplier so the paste can be undone. Cut copies, then removes the selected rows through
 * ListCommands.
 */
#include "ui/project/TaskClipboard.h"

#include "document/ProjectFormat.h"
#include "document/TaskTransfer.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/ListCommands.h"
#include "ui/project/frmProject.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

TaskClipboard::TaskClipboard(frmProject &window, ChangeApplier &applier, ListCommands &listCommands)
    : m_window(window), m_applier(applier), m_listCommands(listCommands)
{
}

void TaskClipboard::copy()
{
    if (!m_window.XMLProject)
        return;
    std::vector<TaskContent> tasks;
    for (const int row : m_window.lstProjects->SelectedRows()) {
        // A row whose data yields no task from ReadTask is skipped; when none remain, the
        // clipboard keeps what it had.
        if (std::optional<TaskContent> task = m_window.XMLProject->ReadTask(m_window.lstProjects->RowData(row)))
            tasks.push_back(std::move(*task));
    }
    if (tasks.empty())
        return;
    auto *mime = new QMimeData;
    mime->setText(TaskTransfer::checklist(tasks));
    mime->setData(QString::fromLatin1(TaskTransfer::MimeType), TaskTransfer::pack(tasks));
    // The clipboard takes ownership of the MIME data.
    QGuiApplication::clipboard()->setMimeData(mime);
}

void TaskClipboard::cut()
{
    const std::vector<int> rows = m_window.lstProjects->SelectedRows();
    if (rows.empty() || !m_window.XMLProject)
        return;
    copy();
    m_listCommands.removeRows(rows);
}

void TaskClipboard::paste()
{
    const QMimeData *clipboard = QGuiApplication::clipboard()->mimeData();
    if (!clipboard || !m_window.XMLProject)
        return;
    std::optional<std::vector<TaskContent>> tasks;
    if (clipboard->hasFormat(QString::fromLatin1(TaskTransfer::MimeType)))
        tasks = TaskTransfer::unpack(clipboard->data(QString::fromLatin1(TaskTransfer::MimeType)));
    if (!tasks && clipboard->hasText())
        tasks = TaskTransfer::parseLines(clipboard->text());
    if (!tasks || tasks->empty())
        return;
    // A project that grew past the size Taskmere opens could not be opened again.
    if (m_window.XMLProject->TaskBytes() + TaskTransfer::savedBytes(*tasks) > ProjectFormat::MaxFileBytes) {
        const QString what = tasks->size() == 1 ? tr("The task on the clipboard")
                                                : tr("The %1 tasks on the clipboard").arg(tasks->size());
        Prompts::tell(&m_window, tr("Tasks Not Pasted"),
                      tr("%1 would make this project larger than the %2 MB a project may have, so nothing was pasted.")
                          .arg(what)
                          .arg(ProjectFormat::MaxFileBytes / (1024 * 1024)),
                      QMessageBox::Warning);
        return;
    }
    insert(*tasks);
}

void TaskClipboard::insert(const std::vector<TaskContent> &tasks)
{
    // Just after the current row, in one go.
    const ListControl &list = *m_window.lstProjects;
    // With no current row the tasks go at the end: with 5 rows and none current, place is 5; with
    // row 2 current, it is 3.
    const int place = list.CurrentRow() < 0 ? list.RowCount() : list.CurrentRow() + 1;
    PlannedChange planned = m_window.XMLProject->PlanInsertTasks(place, tasks);
    if (!planned.result) {
        // A plan that fails shows its message and changes nothing.
        Prompts::tell(&m_window, tr("Tasks Not Pasted"), planned.result.message(), QMessageBox::Warning);
        return;
    }
    planned.change.name = tasks.size() == 1 ? tr("Paste 1 Task") : tr("Paste %1 Tasks").arg(tasks.size());
    m_applier.make(std::move(planned.change));
}
