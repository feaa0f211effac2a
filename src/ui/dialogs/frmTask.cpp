#include "ui/dialogs/frmTask.h"

#include "document/CrLfText.h"
#include "document/ProjectFormat.h"
#include "ui/controls/LimitedPlainTextEdit.h"
#include "ui/controls/OneLineTextValidator.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/UsersGuide.h"
#include "ui/controls/WindowLook.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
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

// Beside a field's label: shown only while its box holds the start of a
// value too long for it.
QLabel *keptNote(QWidget *parent)
{
    auto *note = new QLabel(frmTask::tr("Too long for this box: kept as it is"), parent);
    note->setFont(verdanaFont(8.25));
    note->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    note->setToolTip(
        frmTask::tr("The stored text is longer than this box holds. The box shows its start; Save keeps it as it is."));
    note->setAccessibleName(note->text());
    note->hide();
    return note;
}

void setUpTextBox(QWidget *textBox, const QString &accessibleName)
{
    textBox->setFont(msSansSerifFont(9.75));
    textBox->setAccessibleName(accessibleName);
}

// A box over a value too long for it cannot be edited, and says why.
void markKept(QWidget *box, QLabel *note, bool kept)
{
    note->setVisible(kept);
    box->setToolTip(kept ? note->toolTip() : QString());
    box->setAccessibleDescription(kept ? note->toolTip() : QString());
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
    addUsersGuideKey(*this);
}

void frmTask::buildControls()
{
    auto *frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    frame->setAccessibleName(tr("Task"));
    placeControl(frame, "Frame1", 120, 120, 6495, 3855);

    placeControl(fieldLabel(tr("Task Description"), frame), "Label2", 240, 360, 2655, 255);
    m_lblDescriptionKept = keptNote(frame);
    placeControl(m_lblDescriptionKept, "lblDescriptionKept", 2895, 360, 3345, 255);
    m_txtDescription = new QLineEdit(frame);
    m_txtDescription->setMaxLength(F::MaxDescriptionLength);
    // The limit can cut a paste inside an emoji; the half left over goes.
    m_txtDescription->setValidator(new OneLineTextValidator(m_txtDescription));
    setUpTextBox(m_txtDescription, tr("Task Description"));
    placeControl(m_txtDescription, "txtDescription", 240, 660, 6000, 330);

    placeControl(fieldLabel(tr("Task Details/Notes"), frame), "Label1", 240, 1080, 2655, 255);
    m_lblDetailsKept = keptNote(frame);
    placeControl(m_lblDetailsKept, "lblDetailsKept", 2895, 1080, 3345, 255);
    m_txtDetails = new LimitedPlainTextEdit(F::MaxDetailsLength, frame);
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
    m_stored = {description, details, done == 1 ? 1 : 0};

    const bool descriptionKept = description.size() > F::MaxDescriptionLength;
    m_txtDescription->setReadOnly(descriptionKept);
    m_txtDescription->setText(
        descriptionKept ? description.left(fittingLength(description, F::MaxDescriptionLength)) : description);
    markKept(m_txtDescription, m_lblDescriptionKept, descriptionKept);

    // Only the start is laid out, so even a value of many megabytes opens at once.
    const bool detailsKept = crLfLength(details) > F::MaxDetailsLength;
    m_txtDetails->setReadOnly(detailsKept);
    m_txtDetails->setPlainText(detailsKept ? details.left(fittingLength(details, F::MaxDetailsLength)) : details);
    markKept(m_txtDetails, m_lblDetailsKept, detailsKept);

    m_chkComplete->setChecked(done == 1);
    m_shown = content();
}

TaskContent frmTask::content() const
{
    // The notes box shows every line break as one; the file holds each as CR LF.
    return {m_txtDescription->isReadOnly() ? m_stored.description : m_txtDescription->text(),
            m_txtDetails->isReadOnly() ? m_stored.details : withCrLfBreaks(m_txtDetails->document()->toRawText()),
            m_chkComplete->isChecked() ? 1 : 0};
}

void frmTask::save()
{
    const TaskContent written = content();
    // Nothing to write: the task keeps its line breaks, its Done and TaskID
    // texts and any attribute the program does not know, and the project
    // stays as it was.
    if (TaskNodeID != -1 && written == m_shown) {
        accept();
        return;
    }
    // A refused save keeps the dialog open, so the user can still copy what was typed.
    if (TaskNodeID == -1) {
        qint32 taskId = -1;
        if (const Result added = m_owner.saveNewTask(written, taskId); !added) {
            Prompts::tell(this, tr("Task Not Added"), added.message(), QMessageBox::Warning);
            return;
        }
        TaskNodeID = taskId;
    } else if (const Result saved = m_owner.saveEditedTask(TaskNodeID, written); !saved) {
        Prompts::tell(this, tr("Task Not Saved"), saved.message(), QMessageBox::Warning);
        return;
    }
    accept();
}
