#pragma once

#include "shell/Result.h"
#include "document/TaskContent.h"

class QWidget;

// The window a task dialog belongs to. The dialog hands over what the user
// wrote; the owner changes its project and shows the change, or answers why
// it cannot, in which case the dialog stays open with the user's text.
class TaskDialogOwner
{
public:
    virtual QWidget *taskDialogParent() = 0;
    // Adds the task; on success taskId is the new task's id.
    virtual Result saveNewTask(const TaskContent &content, qint32 &taskId) = 0;
    virtual Result saveEditedTask(qint32 taskId, const TaskContent &content) = 0;

protected:
    ~TaskDialogOwner() = default;
};
