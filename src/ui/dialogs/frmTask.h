#pragma once

#include "ui/dialogs/TaskDialogOwner.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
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

    // Fills the fields for an edit. A value longer than its box holds (from a
    // file edited by hand) is never cut: the box shows its start, read-only,
    // with a note, and Save writes the value back as it is.
    void ShowTask(const QString &description, const QString &details, int done);

private:
    void buildControls();
    void save();

    TaskContent content() const;

    TaskDialogOwner &m_owner;
    QLineEdit *m_txtDescription;
    QPlainTextEdit *m_txtDetails;
    QLabel *m_lblDescriptionKept;
    QLabel *m_lblDetailsKept;
    QCheckBox *m_chkComplete;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
    // The task's values as ShowTask got them; Save keeps those too long for
    // their boxes.
    TaskContent m_stored;
    // What Save would have written as the dialog opened: an edit that
    // changes nothing leaves the task exactly as the file has it.
    TaskContent m_shown;
};
