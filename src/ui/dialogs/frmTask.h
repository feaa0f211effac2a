#pragma once

#include "ui/dialogs/TaskDialogOwner.h"

#include <QDialog>

class LimitedTextEdit;
class QCheckBox;
class QPushButton;

// The modal dialog in which the user writes a new task or changes one of the
// open project. Save hands the fields to the owning window, which changes the
// project; Cancel changes nothing. The opener makes a new dialog for every
// opening.
class frmTask final : public QDialog
{
    Q_OBJECT

public:
    explicit frmTask(TaskDialogOwner &owner);

    // -1 while the dialog makes a new task, else the id of the task edited.
    // Saving a new task sets it to the new task's id.
    qint32 TaskNodeID = -1;

    // Fills the fields for an edit. A value longer than a field's limit (from
    // a file edited by hand) is shown whole: the limit rises to the value's
    // length for this opening, so opening and saving never cuts it.
    void ShowTask(const QString &description, const QString &details, int done);

private:
    void buildControls();
    void save();

    TaskContent content() const;

    TaskDialogOwner &m_owner;
    LimitedTextEdit *m_txtDescription;
    LimitedTextEdit *m_txtDetails;
    QCheckBox *m_chkComplete;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
};
