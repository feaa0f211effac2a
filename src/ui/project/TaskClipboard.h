#pragma once

#include "document/TaskContent.h"

#include <QCoreApplication>
#include <vector>

class ChangeApplier;
class ListCommands;
class frmProject;

// Copy, Cut and Paste of whole tasks: out as a Markdown checklist and in
// Taskmere's own format, in from either or from any text.
class TaskClipboard final
{
    Q_DECLARE_TR_FUNCTIONS(TaskClipboard)

public:
    TaskClipboard(frmProject &window, ChangeApplier &applier, ListCommands &listCommands);

    void copy();
    void cut();
    void paste();

private:
    void insert(const std::vector<TaskContent> &tasks);

    frmProject &m_window;
    ChangeApplier &m_applier;
    ListCommands &m_listCommands;
};
