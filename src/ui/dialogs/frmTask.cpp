#include "ui/dialogs/frmTask.h"

#include "document/ProjectFormat.h"
#include "ui/controls/LimitedTextEdit.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/WindowLook.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace F = ProjectFormat;

namespace {

QLabel *fieldLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(verdanaFont(9.75));
    label->setAccessibleName(text);
    return label;
}

void setUpTextBox(QWidget *textBox, const QString &accessibleName)
{
    textBox->setFont(msSansSerifFont(9.75));
    textBox->setAccessibleName(accessibleName);
    QPalette white = textBox->palette();
    white.setColor(QPalette::Base, Qt::white);
    textBox->setPalette(white);
}

// Pressed with the mouse or its access key only: never by Enter, never a tab stop.
QPushButton *commandButton(const QString &text, const QString &accessibleName, const QString &icon, QWidget *parent)
{
    auto *button = new QPushButton(QIcon(icon), text, parent);
    button->setFont(verdanaFont(9.75));
    button->setAccessibleName(accessibleName);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

frmTask::frmTask(TaskDialogOwner &owner) : QDialog(owner.taskDialogParent()), m_owner(owner)
{
    applyFixedDialogLook(*this, tr("Task Details"), 6750, 4155);
    buildControls();
    connect(m_cmdSave, &QPushButton::clicked, this, &frmTask::save);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmTask::buildControls()
{
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setAccessibleName(tr("Task"));
    placeControl(frame, "Frame1", 120, 120, 6495, 3855);

    placeControl(fieldLabel(tr("Task Description"), frame), "Label2", 240, 360, 2655, 255);
    m_txtDescription = new LimitedTextEdit(LimitedTextEdit::Lines::One, frame);
    m_txtDescription->setMaxLength(F::MaxDescriptionLength);
    m_txtDescription->setTabChangesFocus(true);
    setUpTextBox(m_txtDescription, tr("Task Description"));
    placeControl(m_txtDescription, "txtDescription", 240, 660, 6000, 330);

    placeControl(fieldLabel(tr("Task Details/Notes"), frame), "Label1", 240, 1080, 2655, 255);
    m_txtDetails = new LimitedTextEdit(LimitedTextEdit::Lines::Several, frame);
    m_txtDetails->setMaxLength(F::MaxDetailsLength);
    m_txtDetails->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_txtDetails->setTabChangesFocus(true);
    setUpTextBox(m_txtDetails, tr("Task Details/Notes"));
    placeControl(m_txtDetails, "txtDetails", 240, 1380, 6000, 1605);

    m_chkComplete = new QCheckBox(tr("Mark As Completed"), frame);
    m_chkComplete->setFont(verdanaFont(9.75));
    m_chkComplete->setToolTip(tr("Check to indicated this task has been completed already."));
    m_chkComplete->setAccessibleName(tr("Mark As Completed"));
    placeControl(m_chkComplete, "chkComplete", 270, 3240, 2295, 255);

    m_cmdSave = commandButton(tr("&Save Task"), tr("Save Task"), QStringLiteral(":/icons/save.svg"), frame);
    placeControl(m_cmdSave, "cmdSave", 2640, 3120, 1815, 585);
    m_cmdCancel = commandButton(tr("&Cancel"), tr("Cancel"), QStringLiteral(":/icons/cancel.svg"), frame);
    placeControl(m_cmdCancel, "cmdCancel", 4560, 3120, 1695, 585);

    setTabOrder(m_txtDescription, m_txtDetails);
    setTabOrder(m_txtDetails, m_chkComplete);
}

void frmTask::ShowTask(const QString &description, const QString &details, int done)
{
    m_txtDescription->setTextRaisingLimit(description);
    m_txtDetails->setTextRaisingLimit(details);
    m_chkComplete->setChecked(done == 1);
}

TaskContent frmTask::content() const
{
    return {m_txtDescription->crLfText(), m_txtDetails->crLfText(), m_chkComplete->isChecked() ? 1 : 0};
}

void frmTask::save()
{
    // A refused save keeps the dialog open, so the user can still copy what was typed.
    if (TaskNodeID == -1) {
        qint32 taskId = -1;
        if (const Result added = m_owner.saveNewTask(content(), taskId); !added) {
            Prompts::tell(this, tr("Task Not Added"), added.message(), QMessageBox::Warning);
            return;
        }
        TaskNodeID = taskId;
    } else if (const Result saved = m_owner.saveEditedTask(TaskNodeID, content()); !saved) {
        Prompts::tell(this, tr("Task Not Saved"), saved.message(), QMessageBox::Warning);
        return;
    }
    accept();
}
