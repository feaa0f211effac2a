#include "ui/dialogs/frmTask.h"

#include "document/ProjectFormat.h"
#include "ui/controls/LimitedTextEdit.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/OneLineTextValidator.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/WindowLook.h"
#include "ui/project/frmProject.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace F = ProjectFormat;

namespace {

// pugixml cuts a value at a NUL and writes the other control characters as
// references that strict XML readers refuse; tabs and line breaks are text.
QString withoutControlCharacters(QString text)
{
    text.removeIf([](QChar c) {
        return c.unicode() < 0x20 && c != QLatin1Char('\t') && c != QLatin1Char('\r') && c != QLatin1Char('\n');
    });
    return text;
}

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

frmTask::frmTask(frmProject &project) : QDialog(&project), m_project(project)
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
    m_txtDescription = new QLineEdit(frame);
    m_txtDescription->setMaxLength(F::MaxDescriptionLength);
    m_txtDescription->setValidator(
        new OneLineTextValidator(OneLineTextValidator::LineBreaks::AsSpaces, m_txtDescription));
    setUpTextBox(m_txtDescription, tr("Task Description"));
    placeControl(m_txtDescription, "txtDescription", 240, 660, 6000, 330);

    placeControl(fieldLabel(tr("Task Details/Notes"), frame), "Label1", 240, 1080, 2655, 255);
    m_txtDetails = new LimitedTextEdit(frame);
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
    m_txtDescription->setMaxLength(std::max(F::MaxDescriptionLength, int(description.size())));
    m_txtDescription->setText(description);
    m_txtDetails->setTextRaisingLimit(QString(details).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    m_chkComplete->setChecked(done == 1);
}

QString frmTask::description() const
{
    return withoutControlCharacters(m_txtDescription->text());
}

QString frmTask::details() const
{
    return withoutControlCharacters(m_txtDetails->crLfText());
}

int frmTask::done() const
{
    return m_chkComplete->isChecked() ? 1 : 0;
}

void frmTask::save()
{
    if (TaskNodeID == -1)
        saveNewTask();
    else
        saveEditedTask();
}

void frmTask::writeTask(TaskElement task, const QString &taskId) const
{
    task.AddAttribute(F::Description, description());
    task.AddAttribute(F::Details, details());
    task.AddAttribute(F::Done, QString::number(done()));
    task.AddAttribute(F::TaskID, taskId);
}

void frmTask::saveNewTask()
{
    ProjectDocument &document = *m_project.XMLProject;
    // The project window checks before it opens the dialog; a file changed
    // by hand must still never get a repeated or overflowing id. The dialog
    // stays open, so the user can still copy what was typed.
    if (const Result room = document.CheckRoomForNewTask(); !room) {
        Prompts::tell(this, tr("Task Not Added"), room.message(), QMessageBox::Warning);
        return;
    }
    TaskElement root = document.Root();
    const QString nextIdText = root.AttributeValue(F::NextTaskID);
    const qint32 nextId = *document.NextTaskID();

    writeTask(document.NewChild(F::TaskTag, QString()), nextIdText);
    TaskNodeID = nextId;
    m_project.MakeDirty();

    ListControl &list = *m_project.lstProjects;
    const int row = list.AddRow(QLatin1Char('|') + description());
    list.SetCurrentRow(row);
    list.SetRowData(row, nextId);
    list.SetCellCheck(row, 1, done());
    m_project.RefreshProgress();

    root.RemoveAttribute(F::NextTaskID);
    root.AddAttribute(F::NextTaskID, QString::number(TaskNodeID + 1));
    accept();
}

void frmTask::saveEditedTask()
{
    TaskElement task = m_project.ReturnTaskID(TaskNodeID);
    if (task.isNull()) {
        Prompts::tell(this, tr("Task Not Saved"),
                      tr("Task %1 is no longer in this project, so the changes cannot be saved.").arg(TaskNodeID),
                      QMessageBox::Warning);
        return;
    }
    task.RemoveAllAttributes();
    writeTask(task, QString::number(TaskNodeID));
    m_project.MakeDirty();

    ListControl &list = *m_project.lstProjects;
    list.SetCellText(list.CurrentRow(), 2, description());
    list.SetCellCheck(list.CurrentRow(), 1, done());
    m_project.RefreshProgress();
    accept();
}
