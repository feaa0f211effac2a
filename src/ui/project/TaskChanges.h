#pragma once

#include "document/RecordedChange.h"
#include "document/SavedTasks.h"
#include "document/TaskArrangement.h"
#include "ui/controls/PlacedRow.h"

#include <QUndoCommand>
#include <optional>
#include <vector>

class frmProject;

// The changes to a project's tasks that the user can take back and do
// again. Each is pushed after it was made, so its first redo does nothing;
// each keeps only the tasks it changed, as they were before and after.
class TaskChange : public QUndoCommand
{
public:
    void undo() final;
    void redo() final;
    // The change for the recovery record: forward as made, or taken back.
    // A change that cannot say is kept by a snapshot of the whole project.
    virtual std::optional<RecordedChange> recorded(bool forward) const
    {
        Q_UNUSED(forward);
        return std::nullopt;
    }

protected:
    TaskChange(frmProject &project, const QString &text);
    virtual void takeBack() = 0;
    virtual void makeAgain() = 0;

    frmProject &m_project;

private:
    bool m_made = true;
};

// A tick, a cleared tick or an edit: tasks rewritten in place, the row
// given made current.
class RewriteTaskChange final : public TaskChange
{
public:
    RewriteTaskChange(frmProject &project, const QString &text, int row, SavedTasks before, SavedTasks after);

    std::optional<RecordedChange> recorded(bool forward) const override;

private:
    void takeBack() override { show(m_before); }
    void makeAgain() override { show(m_after); }
    void show(const SavedTasks &task);

    int m_row;
    SavedTasks m_before;
    SavedTasks m_after;
};

// A new task appended, with NextTaskID moved on.
class AddTaskChange final : public TaskChange
{
public:
    AddTaskChange(frmProject &project, SavedRoot rootBefore, SavedRoot rootAfter, SavedTasks task,
                  const QString &text = QObject::tr("Add Task"));

    std::optional<RecordedChange> recorded(bool forward) const override;

private:
    void takeBack() override;
    void makeAgain() override;

    SavedRoot m_rootBefore;
    SavedRoot m_rootAfter;
    SavedTasks m_task;
};

// Tasks moved among their places, with the rows that were chosen chosen
// again where they stand.
class ArrangeTasksChange final : public TaskChange
{
public:
    ArrangeTasksChange(frmProject &project, const QString &text, TaskArrangement arrangement, std::vector<int> chosenBefore,
                       int currentBefore);
    // Makes the change the first time, before it is pushed.
    void apply() { makeAgain(); }

    std::optional<RecordedChange> recorded(bool forward) const override;

private:
    void takeBack() override;
    void makeAgain() override;
    const TaskArrangement &inverse() const;

    TaskArrangement m_arrangement;
    mutable std::optional<TaskArrangement> m_inverse;
    std::vector<int> m_chosenBefore;
    std::vector<int> m_chosenAfter;
    int m_currentBefore;
    int m_currentAfter;
};

// The list rows of saved tasks at their places, pointing into `saved`.
std::vector<PlacedRow> PlacedRowsOf(const SavedTasks &saved);

// Any number of tasks removed; the list mirrors the document, so each
// task's place among the tasks is its row.
class RemoveTasksChange final : public TaskChange
{
public:
    RemoveTasksChange(frmProject &project, SavedTasks removed);

    std::optional<RecordedChange> recorded(bool forward) const override;

private:
    void takeBack() override;
    void makeAgain() override;

    SavedTasks m_removed;
};
