// Commands on several rows of the project window's list at once: moving
// them, ticking them, removing the done ones. Each is one undo step and
// acts on rows that are shown and chosen.
#include "ui/project/frmProject.h"

#include "document/TaskArrangement.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/TaskChanges.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QUndoStack>

namespace {

// Passes 0 as the place to move the chosen rows before, so they end up ahead of every other row;
// the count and places are shown rows, as moveChosenTasks supplies them.
TaskArrangement toTop(int count, std::span<const int> chosen)
{
    return TaskMoves::before(count, chosen, 0);
}

// Passes the count itself, one past the last place, so for five shown rows the chosen ones go
// before place 5, after row 4.
TaskArrangement toBottom(int count, std::span<const int> chosen)
{
    return TaskMoves::before(count, chosen, count);
}

} // namespace

void frmProject::buildListCommands(QMenu *edit)
{
    // The find box is built with the list commands because Find below opens it and its connections
    // must exist before any of these actions can run.
    buildFindBar();
    edit->addSeparator();
    // Only while the list has the focus: in the find box they work on its text.
    const auto addListAction = [&](const QString &text, const QKeySequence &keys, void (frmProject::*command)()) {
        QAction *action = edit->addAction(text, this, command);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // A shortcut with a widget context only fires for a widget that holds the action, so each
        // list action is added to the list as well as to the menu.
        lstProjects->addAction(action);
        return action;
    };
    addListAction(tr("Cu&t"), QKeySequence::Cut, &frmProject::cutTasks);
    addListAction(tr("&Copy"), QKeySequence::Copy, &frmProject::copyTasks);
    addListAction(tr("&Paste"), QKeySequence::Paste, &frmProject::pasteTasks);
    edit->addSeparator();
    // Find uses the window-wide shortcut, so Ctrl+F also works from inside the find box, where
    // openFind just puts the focus back in the box.
    edit->addAction(tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), this, &frmProject::openFind);
    edit->addSeparator();
    addListAction(tr("&Tick or Clear Selected Tasks"), QKeySequence(Qt::Key_Space), &frmProject::tickChosenTasks);
    edit->addAction(tr("Remove D&one Tasks..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this,
                    &frmProject::removeDoneTasks);
    edit->addSeparator();
    // Each move is a function of the shown count and the chosen shown indexes; moveChosenTasks
    // maps what it returns back to document rows.
    edit->addAction(tr("Move &Up"), QKeySequence(Qt::ALT | Qt::Key_Up), this,
                    [this] { moveChosenTasks(tr("Move Up"), &TaskMoves::up); });
    edit->addAction(tr("Move Do&wn"), QKeySequence(Qt::ALT | Qt::Key_Down), this,
                    [this] { moveChosenTasks(tr("Move Down"), &TaskMoves::down); });
    edit->addAction(tr("Move to &Top"), QKeySequence(Qt::ALT | Qt::Key_Home), this,
                    [this] { moveChosenTasks(tr("Move to Top"), &toTop); });
    edit->addAction(tr("Move to &Bottom"), QKeySequence(Qt::ALT | Qt::Key_End), this,
                    [this] { moveChosenTasks(tr("Move to Bottom"), &toBottom); });

    // A drop reports the shown index it lands before and goes through the same path as the menu
    // moves, so a drag is one undo step too.
    connect(lstProjects, &ListControl::RowsDropped, this, &frmProject::moveChosenTasksBefore);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    // m_hideDone is read by the filter, so toggling it lays the list out again at once.
    m_hideDone = view->addAction(tr("&Hide Done Tasks"));
    m_hideDone->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    m_hideDone->setCheckable(true);
    connect(m_hideDone, &QAction::toggled, this, &frmProject::applyTaskFilter);
}

void frmProject::moveChosenTasks(const QString &text, const TaskMove &move)
{
    if (!XMLProject)
        return;
    // These are document rows, while the move below works on shown positions.
    const std::vector<int> chosen = lstProjects->SelectedRows();
    if (chosen.empty())
        return;
    // The move counts shown rows; only the rows it moves are mapped back.
    std::vector<int> chosenShown;
    chosenShown.reserve(chosen.size());
    for (const int row : chosen)
        chosenShown.push_back(lstProjects->ShownIndexOf(row));
    // Without a filter a shown index is the row itself, which is why the mapping back is skipped
    // then.
    TaskArrangement arrangement = move(lstProjects->ShownRowCount(), chosenShown);
    // An empty arrangement moves nothing, so no undo step is pushed and the project is not marked
    // changed.
    if (arrangement.isEmpty())
        return;
    if (lstProjects->IsFiltering())
        arrangement.mapPlaces([this](qint32 index) { return lstProjects->RowAtShownIndex(index); });
    // The change keeps the chosen rows and the current row along with the arrangement.
    auto *change = new ArrangeTasksChange(*this, text, std::move(arrangement), chosen, lstProjects->CurrentRow());
    change->apply();
    m_history->push(change);
    MakeDirty();
}

void frmProject::moveChosenTasksBefore(int shownIndex)
{
    moveChosenTasks(tr("Move Tasks"), [shownIndex](int count, std::span<const int> chosen) {
        return TaskMoves::before(count, chosen, shownIndex);
    });
}

void frmProject::tickChosenTasks()
{
    const int current = lstProjects->CurrentRow();
    if (current < 0 || !XMLProject)
        return;
    // The chosen rows when the current row is among them, else that row alone.
    std::vector<int> rows = lstProjects->SelectedRows();
    if (!lstProjects->RowSelected(current))
        rows = {current};
    // Ticks every row unless all are already ticked, and then clears them all: with three rows of
    // which two are ticked, all three become ticked, and with all three ticked, all three are
    // cleared.
    bool allTicked = true;
    std::vector<qint32> taskIds;
    taskIds.reserve(rows.size());
    for (const int row : rows) {
        allTicked = allTicked && lstProjects->CellCheck(row, 1) == 1;
        taskIds.push_back(lstProjects->RowData(row));
    }
    const int done = allTicked ? 0 : 1;
    // The tasks are copied before any is changed and again after, and the undo step holds both
    // copies.
    SavedTasks before = XMLProject->CopyTasks(taskIds);
    for (const int row : rows) {
        // A row's box changes only when the document took the change, so the list and the document
        // agree.
        if (XMLProject->SetTaskDone(lstProjects->RowData(row), done))
            lstProjects->SetCellCheck(row, 1, done);
    }
    // The undo text carries the number of rows, for example "Tick 3 Tasks" when three rows are
    // ticked.
    const QString text = rows.size() == 1 ? (done == 1 ? tr("Tick") : tr("Clear Tick"))
                         : done == 1      ? tr("Tick %1 Tasks").arg(rows.size())
                                          : tr("Clear %1 Ticks").arg(rows.size());
    m_history->push(new RewriteTaskChange(*this, text, current, std::move(before), XMLProject->CopyTasks(taskIds)));
    MakeDirty();
    // The number of done tasks has changed, so the progress is shown again.
    RefreshProgress();
}

void frmProject::removeDoneTasks()
{
    if (!XMLProject)
        return;
    // Every done task, or while Find is filtering the done tasks it finds.
    std::vector<int> rows;
    // Goes through every row, not only the shown ones: Hide Done Tasks does not narrow this, and
    // matchesFind lets every row through when no search is running.
    for (int row = 0; row < lstProjects->RowCount(); ++row) {
        if (lstProjects->CellCheck(row, 1) == 1 && matchesFind(row))
            rows.push_back(row);
    }
    // With nothing to remove the user is told so rather than asked.
    if (rows.empty()) {
        Prompts::tell(this, tr("Remove Done Tasks"), tr("There are no done tasks to remove."), QMessageBox::Information);
        return;
    }
    const QString question = rows.size() == 1 ? tr("Are you sure you wish to remove the 1 done task?")
                                              : tr("Are you sure you wish to remove the %1 done tasks?").arg(rows.size());
    if (Prompts::ask(this, tr("Remove Done Tasks?"), question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes)
        return;
    removeTaskRows(rows);
}
