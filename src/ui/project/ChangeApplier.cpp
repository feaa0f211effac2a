/*
 * Sends every task-list change through the undo stack as a ChangeCommand, whose redo and undo call
 * apply with the change's forward or backward steps. apply runs those steps in order against the
 * document and the list control together and stops at the first refusal. A full success is
 * recorded for recovery and places the cursor; a refusal mirrors the whole document into the list
 * again and records it whole. Either way the filter, progress and dirty state are refreshed, and a
 * refused command marks itself obsolete so the stack drops it.
 */
#include "ui/project/ChangeApplier.h"

#include "document/ProjectDocument.h"
#include "document/SideBySide.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/project/TaskFilter.h"
#include "ui/project/frmProject.h"

#include <QUndoStack>

namespace {

// The list rows of saved tasks at their places, pointing into `saved`.
std::vector<PlacedRow> placedRowsOf(const SavedTasks &saved)
{
    // Places() is indexed in the order VisitTaskRows visits, so next pairs each row with its
    // place; the description view points into saved, which must outlive the rows.
    std::vector<PlacedRow> rows;
    rows.reserve(saved.Count());
    std::size_t next = 0;
    saved.VisitTaskRows([&](const TaskRow &task) {
        rows.push_back({saved.Places()[next++], QUtf8StringView(task.description), task.taskId, task.done ? 1 : 0});
    });
    return rows;
}

} // namespace

ChangeApplier::ChangeApplier(frmProject &window, QUndoStack &history, TaskFilter &filter)
    : m_window(window), m_history(history), m_filter(filter)
{
}

void ChangeApplier::make(TaskListChange change)
{
    // With no document open there is nothing to change.
    if (change.isEmpty() || !m_window.XMLProject)
        return;
    // The history makes the change as it takes it in.
    m_history.push(new ChangeCommand(*this, std::move(change)));
}

bool ChangeApplier::apply(const TaskListChange &change, bool forward)
{
    const RecordedChange &steps = forward ? change.forward : change.backward;
    Result made = Result::success();
    for (const RecordedChange::Step &step : steps.steps) {
        // The first refused step stops the rest, so no later step runs on a partly changed
        // document.
        if (made = applyStep(step); !made)
            break;
    }
    if (made)
        m_window.Recovery().record(steps);
    else
        refuse(made.message());
    // Refreshed even after a refusal, since the list may have been changed or mirrored again.
    m_filter.tasksChanged();
    // The recorded cursor is used only on success; after a refusal the list shows the document as
    // it stands.
    if (made)
        placeCursor(forward ? change.cursorAfter : change.cursorBefore);
    m_window.RefreshProgress();
    m_window.MakeDirty();
    return bool(made);
}

Result ChangeApplier::applyStep(const RecordedChange::Step &step)
{
    ProjectDocument &document = *m_window.XMLProject;
    ListControl &list = *m_window.lstProjects;
    // The list never reads the document while it changes, nor the other way
    // round, so a large step changes both at once.
    Result made = Result::success();
    const auto sideBySide = [&](std::size_t count, auto &&mirror, const std::vector<qint32> &removedPlaces) {
        // The last argument is true only when the step touches at least SideBySideFromTasks tasks.
        RunSideBySide(mirror, [&] { made = ApplyStep(document, step, removedPlaces); }, count >= SideBySideFromTasks);
    };
    switch (step.kind) {
    case RecordedChange::Kind::RemoveTasks: {
        const std::vector<qint32> places = document.PlacesOfTasks(step.taskIds);
        // When some ids have no place, the document step runs alone with the places found and the
        // list is not changed here.
        if (places.size() != step.taskIds.size())
            return ApplyStep(document, step, places);
        sideBySide(places.size(), [&] { list.RemoveRows(places); }, places);
        break;
    }
    case RecordedChange::Kind::PlaceTasks:
    case RecordedChange::Kind::AppendTasks:
        // Placing and appending both restore the rows at their recorded places, and remove none.
        sideBySide(step.tasks.Count(), [&] { list.RestoreRows(placedRowsOf(step.tasks)); }, {});
        break;
    case RecordedChange::Kind::RewriteTasks: {
        if (made = ApplyStep(document, step, {}); !made)
            break;
        std::size_t next = 0;
        step.tasks.VisitTaskRows([&](const TaskRow &row) {
            const int place = step.tasks.Places()[next++];
            // List columns 2 and 1 hold the description and the done check.
            list.SetCellText(place, 2, QString::fromUtf8(row.description));
            list.SetCellCheck(place, 1, row.done ? 1 : 0);
        });
        break;
    }
    case RecordedChange::Kind::SetRoot:
        made = ApplyStep(document, step, {});
        break;
    case RecordedChange::Kind::ArrangeTasks:
        if (made = ApplyStep(document, step, {}); made)
            list.ArrangeRows(step.arrangement.places, step.arrangement.from);
        break;
    }
    return made;
}

void ChangeApplier::placeCursor(const ListCursor &cursor)
{
    ListControl &list = *m_window.lstProjects;
    // The row is revealed through the filter before it is made current or selected.
    if (cursor.reveal && cursor.current >= 0)
        m_filter.revealRow(cursor.current);
    switch (cursor.kind) {
    case ListCursor::Kind::AsStepsLeaveIt:
        break;
    case ListCursor::Kind::Current:
        list.SetCurrentRow(cursor.current);
        break;
    case ListCursor::Kind::Exactly:
        list.SelectRows(cursor.chosen, cursor.current);
        break;
    }
}

void ChangeApplier::refuse(const QString &message)
{
    // The list shows the document again, whatever part of the change it took.
    m_window.MirrorDocument();
    // Recorded whole, since after a partial change the steps no longer describe the document.
    m_window.Recovery().recordWholeDocument();
    Prompts::tell(&m_window, QObject::tr("Change Not Made"),
                  QObject::tr("%1\n\nThe list shows the project as it now stands.").arg(message), QMessageBox::Warning);
}

ChangeCommand::ChangeCommand(ChangeApplier &applier, TaskListChange change)
    : m_applier(applier), m_change(std::move(change))
{
    setText(m_change.name);
}

void ChangeCommand::redo()
{
    // A change the document refused leaves the history.
    setObsolete(!m_applier.apply(m_change, true));
}

// An undo the document refused also drops the command from the history.
void ChangeCommand::undo()
{
    setObsolete(!m_applier.apply(m_change, false));
}
