#pragma once

#include "document/TaskListChange.h"

#include <QUndoCommand>

class frmProject;
class TaskFilter;
class QUndoStack;

// Makes changes to the open project's tasks, and takes them back: every
// change goes through here, whoever built it. The same steps change the
// document and its list; then the list's filter and cursor, the progress,
// the caption's star and the recovery record follow.
class ChangeApplier final
{
public:
    ChangeApplier(frmProject &window, QUndoStack &history, TaskFilter &filter);

    // Makes the change as one step of the history, named by the change; an
    // empty change is no step at all.
    void make(TaskListChange change);
    // Makes the change, or takes it back; false when the document refused
    // it, after saying so and showing the project as it now stands.
    bool apply(const TaskListChange &change, bool forward);

private:
    Result applyStep(const RecordedChange::Step &step);
    void placeCursor(const ListCursor &cursor);
    void refuse(const QString &message);

    frmProject &m_window;
    QUndoStack &m_history;
    TaskFilter &m_filter;
};

// The one kind of step on a project window's history: a change, made again
// by redo and taken back by undo.
class ChangeCommand final : public QUndoCommand
{
public:
    ChangeCommand(ChangeApplier &applier, TaskListChange change);

    void redo() override;
    void undo() override;
    const TaskListChange &change() const { return m_change; }

private:
    ChangeApplier &m_applier;
    TaskListChange m_change;
};
