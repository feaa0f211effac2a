#pragma once

#include <QDialog>

class frmProject;
class LimitedTextEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TaskElement;

// The modal dialog in which the user writes a new task or changes one of the
// open project. Save writes straight into the project window's document and
// brings its task list and progress up to date; Cancel changes nothing.
// The opener makes a new dialog for every opening.
class frmTask final : public QDialog
{
    Q_OBJECT

public:
    explicit frmTask(frmProject &project);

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
    void saveNewTask();
    void saveEditedTask();
    void writeTask(TaskElement task, const QString &taskId) const;

    QString description() const;
    QString details() const;
    int done() const;

    frmProject &m_project;
    QLineEdit *m_txtDescription;
    LimitedTextEdit *m_txtDetails;
    QCheckBox *m_chkComplete;
    QPushButton *m_cmdSave;
    QPushButton *m_cmdCancel;
};
