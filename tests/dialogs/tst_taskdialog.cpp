/*
 * Tests the task dialog as the project window uses it: its design (size, positions, labels, focus
 * order), adding a task whose id comes from the project's NextTaskID counter, editing, cancelling,
 * length limits on typing and pasting, and how odd characters and line breaks are shown and saved.
 * Projects come from WindowSupport::openGardenPlan or from byte strings that openFile writes into
 * a fresh program folder for each test. Most tests open the dialog directly;
 * saveRewritesOnlyWhatChanged lets the project window open it modally with Alt+E and acts through
 * a TaskDialogHand. ProjectState snapshots what the user sees and the document bytes, so a test
 * can check that an action left all of it untouched.
 */
#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/CrLfText.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QUndoStack>
#include <functional>

namespace F = ProjectFormat;

using DialogTestSupport::openDialog;
using DialogTestSupport::prepareEdit;
using DialogTestSupport::projectWithTask;
using DialogTestSupport::projectWithTasks;
using DialogTestSupport::TaskTexts;

namespace {

// The order in which the program writes a task's attributes; a new or rewritten task carries
// exactly these, so an unknown one such as Colour is dropped.
const QStringList TaskAttributes = {"Description", "Details", "Done", "TaskID"};

// A project written by hand: the root lists NextTaskID first, and the second
// task carries its attributes in another order and one the program does not know.
const QByteArray Orchard = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="41" ProjectName="Orchard">
	<Task Description="Sow beans" Details="" Done="0" TaskID="7" />
	<Task TaskID="40" Colour="red" Done="1" Details="Old&#13;&#10;notes" Description="Water trees" />
</TaskmereProject>
)";

// Projects written by hand, named outside ASCII: counters and ids with
// leading zeros, Done marks other than 0 and 1, line breaks of every kind,
// attributes in another order and ones the program does not know.
const QByteArray Obstgarten = R"(<?xml version="1.0"?>
<TaskmereProject NextTaskID="012" ProjectName="Obstgärten">
	<Task Description="Äpfel pflücken" Details="Leiter&#13;holen" Done="2" TaskID="008" />
	<Task TaskID="9" Farbe="grün" Done="1" Details="Körbe&#10;&#13;tragen" Description="Birnen" />
	<Task Description="Kirschen&#10;entkernen" Details="eins&#10;zwei" Done="0" TaskID="11" Notiz="" />
</TaskmereProject>
)";
// ProjectName stands first here, the first id has a leading zero, Done is "-0", the notes end with
// a lone LF, and the second task has an unknown Extra attribute.
const QByteArray Dacha = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Дача" NextTaskID="4">
	<Task Description="Полить огород" Details="утром&#13;&#10;вечером&#10;" Done="1" TaskID="01" />
	<Task Description="庭の手入れ" Details="" Done="-0" TaskID="3" Extra="x" />
</TaskmereProject>
)";

// The dialog's controls, found by their design names.
struct TaskFields
{
    // A control that is missing leaves its pointer null; found() reports this before a test uses
    // any of them.
    explicit TaskFields(frmTask &dialog)
        : description(dialog.findChild<QLineEdit *>("txtDescription")),
          details(dialog.findChild<QPlainTextEdit *>("txtDetails")),
          complete(dialog.findChild<QCheckBox *>("chkComplete")), save(dialog.findChild<QPushButton *>("cmdSave")),
          cancel(dialog.findChild<QPushButton *>("cmdCancel"))
    {
    }
    bool found() const { return description && details && complete && save && cancel; }

    QLineEdit *description;
    QPlainTextEdit *details;
    QCheckBox *complete;
    QPushButton *save;
    QPushButton *cancel;
};

// What the user can see of a project and what would reach its file.
struct ProjectState
{
    // The state is taken in full when constructed. Each list row becomes a "tick id text" string,
    // so a difference is readable when printed.
    explicit ProjectState(const frmProject &project)
        : bytes(project.XMLProject->ToBytes()), rowCount(project.lstProjects->RowCount()),
          currentRow(project.lstProjects->CurrentRow()), caption(project.windowTitle()),
          progress(project.ProgressText()), dirty(project.IsProjectDirty())
    {
        for (int row = 0; row < rowCount; ++row)
            rows.append(QStringLiteral("%1 %2 %3")
                            .arg(project.lstProjects->CellCheck(row, 1))
                            .arg(project.lstProjects->RowData(row))
                            .arg(project.lstProjects->CellText(row, 2)));
    }
    // The defaulted comparison checks every field, including the document bytes.
    bool operator==(const ProjectState &) const = default;
    // QTest uses this overload to print a ProjectState when a QCOMPARE fails, and frees the string
    // with delete[], hence qstrdup. Only the byte count is printed, not the bytes.
    friend char *toString(const ProjectState &state)
    {
        return qstrdup(qPrintable(QStringLiteral("%1 | %2 | dirty %3 | current row %4 | rows %5 | %6 bytes")
                                      .arg(state.caption, state.progress)
                                      .arg(state.dirty)
                                      .arg(state.currentRow)
                                      .arg(state.rows.join(QLatin1String("; ")))
                                      .arg(state.bytes.size())));
    }

    QByteArray bytes;
    int rowCount;
    int currentRow;
    QString caption;
    QString progress;
    bool dirty;
    QStringList rows;
};

// Shows the dialog once every field the test types into is there.
bool openDialog(frmTask &dialog, const TaskFields &fields)
{
    // Checked first, so a missing control fails before the dialog is shown.
    return fields.found() && DialogTestSupport::openDialog(dialog);
}

// The notes as Save writes them, each line break CR LF.
QString storedText(const QPlainTextEdit *details)
{
    return withCrLfBreaks(details->document()->toRawText());
}

// Types each character with a key of its own, as a keyboard for the
// language would, outside ASCII too.
void typeText(QWidget *field, const QString &text)
{
    // Each QChar is sent as one key event carrying it as text, so a character outside the Basic
    // Multilingual Plane would arrive as two events, one for each surrogate half.
    for (const QChar typed : text)
        QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, typed, Qt::NoModifier);
}

void pasteInto(QWidget *field, const QString &text)
{
    // Putting the text on the clipboard and pressing Ctrl+V sends it through the box's own paste
    // path, so any cut the box makes on paste runs too.
    QGuiApplication::clipboard()->setText(text);
    field->setFocus();
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
}

// Does `act` to the task dialog once the project window has opened it, as
// a user would; the dialog is modal, so the test's code cannot run meanwhile.
class TaskDialogHand final : public QObject
{
public:
    explicit TaskDialogHand(std::function<void(const TaskFields &)> act) : m_act(std::move(act))
    {
        // Polls every 5 ms. It acts only when a frmTask is the active modal widget and also the
        // active window, so the keys that act sends reach the dialog.
        m_poll.callOnTimeout(this, [this] {
            auto *dialog = qobject_cast<frmTask *>(QApplication::activeModalWidget());
            if (m_acted || !dialog || QApplication::activeWindow() != dialog)
                return;
            // Set before act runs, so act runs at most once even if the timer fires again while it
            // is still running.
            m_acted = true;
            m_act(TaskFields(*dialog));
        });
        // Polling starts at construction, so a hand must be built before the step that opens the
        // modal dialog.
        m_poll.start(5);
    }
    bool acted() const { return m_acted; }

private:
    std::function<void(const TaskFields &)> m_act;
    QTimer m_poll;
    bool m_acted = false;
};

// bytes is taken by value, so the caller's copy stays as it was; every occurrence of from is
// replaced.
QByteArray withLine(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    return bytes.replace(from, to);
}

enum class Press { Click, AccessKey };
enum class CancelBy { Button, AccessKey, Escape, CloseBox };
// None and TypedAndErased leave the task's values as they were; Tick and Typed change them.
enum class Change { None, TypedAndErased, Tick, Typed };

} // namespace

class TestTaskDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void opensInItsDesignState();
    void controlsStandWhereDesigned_data();
    void controlsStandWhereDesigned();
    void opensCentredOverTheProjectWindow();
    void newTaskIsAppended_data();
    void newTaskIsAppended();
    void newTasksTakeTheirIdsFromTheCounter();
    void editRewritesExactlyTheFourAttributes();
    void cancelChangesNothing_data();
    void cancelChangesNothing();
    void saveRewritesOnlyWhatChanged_data();
    void saveRewritesOnlyWhatChanged();
    void everyCharacterShowsAndEdits_data();
    void everyCharacterShowsAndEdits();
    void enterDoesNotSave_data();
    void enterDoesNotSave();
    void detailsLineBreaksAreCrLfInTheDocument_data();
    void detailsLineBreaksAreCrLfInTheDocument();
    void limitsCutTypingAndPasting_data();
    void limitsCutTypingAndPasting();
    void pastedDescriptionIsCutAtWholeCharacters_data();
    void pastedDescriptionIsCutAtWholeCharacters();
    void pastedControlCharactersAreStripped();
    void tabMovesThroughTheFieldsOnly();
    void descriptionReachedByKeysIsSelected();
    void fullCounterIsRefused_data();
    void fullCounterIsRefused();
    void editOfAVanishedTaskIsRefused();

private:
    std::unique_ptr<frmProject> openFile(const QByteArray &xml, const QString &fileName = "Orchard.tlx");

    std::unique_ptr<TestSupport::ProgramFolder> m_program;
};

void TestTaskDialog::initTestCase()
{
    Q_INIT_RESOURCE(taskmere);
}

void TestTaskDialog::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestTaskDialog::cleanup()
{
    // Runs before the folder is dropped, so no window still holds a file in it.
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
    m_program.reset();
}

std::unique_ptr<frmProject> TestTaskDialog::openFile(const QByteArray &xml, const QString &fileName)
{
    if (!TestSupport::writeFile(m_program->project(fileName), xml))
        return nullptr;
    return DialogTestSupport::openProject(m_program->project(fileName));
}

void TestTaskDialog::opensInItsDesignState()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    // The local overload, which also checks that every field was found.
    QVERIFY(openDialog(dialog, fields));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Task Details"));
    QVERIFY(dialog.isModal());
    QCOMPARE(dialog.size(), QSize(450, 277)); // 6750 x 4155 twips at 96 DPI
    QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    QVERIFY(!(dialog.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!dialog.windowIcon().isNull());
    // The window uses the application's own background colour.
    QCOMPARE(dialog.palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));

    QCOMPARE(dialog.findChild<QLabel *>("Label2")->text(), QStringLiteral("Task Description"));
    QCOMPARE(dialog.findChild<QLabel *>("Label1")->text(), QStringLiteral("Task Details/Notes"));
    QCOMPARE(fields.complete->text(), QStringLiteral("Mark As Completed"));
    QCOMPARE(fields.complete->toolTip(), QStringLiteral("Check to indicated this task has been completed already."));
    QCOMPARE(fields.save->text(), QStringLiteral("&Save Task"));
    QCOMPARE(fields.cancel->text(), QStringLiteral("&Cancel"));
    QVERIFY(!fields.save->icon().isNull());
    QVERIFY(!fields.cancel->icon().isNull());
    // Neither button is default or auto-default, so Enter in a box never saves (see
    // enterDoesNotSave).
    for (const QPushButton *button : {fields.save, fields.cancel})
        QVERIFY(!button->isDefault() && !button->autoDefault());

    QCOMPARE(fields.description->text(), QString());
    QCOMPARE(fields.details->toPlainText(), QString());
    QVERIFY(!fields.complete->isChecked());
    // 50 is the description limit that the other tests rely on.
    QCOMPARE(fields.description->maxLength(), 50);
    QVERIFY(!fields.description->isReadOnly() && !fields.details->isReadOnly());
    for (const char *note : {"lblDescriptionKept", "lblDetailsKept"})
        QVERIFY(dialog.findChild<QLabel *>(note)->isHidden());
    // The notes box shows its scroll bar even while empty.
    QVERIFY(fields.details->verticalScrollBar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), fields.description);
    // -1 marks a new task: a dialog that was not prepared for an edit adds one.
    QCOMPARE(dialog.TaskNodeID, -1);

    for (const QWidget *control : dialog.findChildren<QWidget *>()) {
        // Unnamed children and Qt's internal qt_ parts, such as those of the scroll bars, need no
        // accessible name.
        if (!control->objectName().isEmpty() && !control->objectName().startsWith("qt_"))
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
    }
    dialog.reject();
}

void TestTaskDialog::controlsStandWhereDesigned_data()
{
    // Pixels at 96 DPI inside the client area: the frame's 120 twips plus each
    // control's own position in the frame.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::newRow("Frame1") << "Frame1" << QRect(8, 8, 433, 257);
    QTest::newRow("Label2") << "Label2" << QRect(24, 32, 177, 17);
    QTest::newRow("txtDescription") << "txtDescription" << QRect(24, 52, 400, 22);
    QTest::newRow("lblDescriptionKept") << "lblDescriptionKept" << QRect(201, 32, 223, 17);
    QTest::newRow("Label1") << "Label1" << QRect(24, 80, 177, 17);
    QTest::newRow("lblDetailsKept") << "lblDetailsKept" << QRect(201, 80, 223, 17);
    QTest::newRow("txtDetails") << "txtDetails" << QRect(24, 100, 400, 107);
    QTest::newRow("chkComplete") << "chkComplete" << QRect(26, 224, 153, 17);
    QTest::newRow("cmdSave") << "cmdSave" << QRect(184, 216, 121, 39);
    QTest::newRow("cmdCancel") << "cmdCancel" << QRect(312, 216, 113, 39);
}

void TestTaskDialog::controlsStandWhereDesigned()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    const QWidget *control = dialog.findChild<QWidget *>(name);
    QVERIFY(control);
    // mapTo gives each control's position in the dialog's own coordinates, however deeply it is
    // nested in the frame.
    QCOMPARE(QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size()), geometry);
}

void TestTaskDialog::opensCentredOverTheProjectWindow()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    // Moved away from where it opened, so the test checks centring on the project window and not
    // on the screen.
    project->move(30, 20);
    frmTask dialog(*project);
    QVERIFY(openDialog(dialog));
    const QPoint offset = dialog.frameGeometry().center() - project->frameGeometry().center();
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    dialog.reject();
}

void TestTaskDialog::newTaskIsAppended_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("details");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<Press>("press");
    QTest::addColumn<QString>("progress");
    // The garden plan holds 10 tasks, so a new task makes 11; one done of 11 shows as 9%.
    QTest::newRow("nothing typed") << "" << "" << false << Press::Click << "Garden Plan Progress (0/11 - 0%)";
    QTest::newRow("ticked, Alt+S") << "Plant roses" << "Dig deep" << true << Press::AccessKey
                                   << "Garden Plan Progress (1/11 - 9%)";
    QTest::newRow("bar kept") << "Soil | compost" << "" << false << Press::Click << "Garden Plan Progress (0/11 - 0%)";
}

void TestTaskDialog::newTaskIsAppended()
{
    QFETCH(QString, description);
    QFETCH(QString, details);
    QFETCH(bool, tick);
    QFETCH(Press, press);
    QFETCH(QString, progress);

    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    // Set explicitly, so this test does not depend on the dialog's own starting value.
    dialog.TaskNodeID = -1;
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));

    QTest::keyClicks(fields.description, description);
    QTest::keyClicks(fields.details, details);
    if (tick)
        QTest::mouseClick(fields.complete, Qt::LeftButton);
    if (press == Press::Click)
        QTest::mouseClick(fields.save, Qt::LeftButton);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);

    // An access key presses its button with a short visible delay.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The garden plan's counter gives out 11, and Save records that id in TaskNodeID.
    QCOMPARE(dialog.TaskNodeID, 11);

    ProjectDocument &document = *project->XMLProject;
    QCOMPARE(document.ChildCount(), 11);
    const TaskElement task = document.ChildAt(10);
    // A new task is written with the four attributes in the program's order.
    QCOMPARE(task.AttributeNames(), TaskAttributes);
    QCOMPARE(task.AttributeValue(F::Description), description);
    QCOMPARE(task.AttributeValue(F::Details), details);
    QCOMPARE(task.AttributeValue(F::Done), tick ? QStringLiteral("1") : QStringLiteral("0"));
    QCOMPARE(task.AttributeValue(F::TaskID), QStringLiteral("11"));
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    // The counter moves up from 11 to 12 once its id has been given out.
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("12"));

    const ListControl &list = *project->lstProjects;
    QCOMPARE(list.RowCount(), 11);
    // The new row becomes the current one.
    QCOMPARE(list.CurrentRow(), 10);
    QCOMPARE(list.RowData(10), 11);
    QCOMPARE(list.CellText(10, 2), description);
    QCOMPARE(list.CellCheck(10, 1), tick ? 1 : 0);
    QCOMPARE(list.RowData(9), 10);
    QCOMPARE(project->ProgressText(), progress);
    // The trailing * marks unsaved changes.
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
    QVERIFY(project->IsProjectDirty());
}

void TestTaskDialog::newTasksTakeTheirIdsFromTheCounter()
{
    const auto project = openFile(Orchard);
    QVERIFY(project);
    // Ids come from the counter (41, then 42), not from the largest existing id or the number of
    // tasks.
    for (const qint32 expectedId : {41, 42}) {
        frmTask dialog(*project);
        const TaskFields fields(dialog);
        QVERIFY(openDialog(dialog, fields));
        QCOMPARE(fields.description->text(), QString());
        QTest::keyClicks(fields.description, QStringLiteral("Prune %1").arg(expectedId));
        QTest::mouseClick(fields.save, Qt::LeftButton);
        // Save records each new id in TaskNodeID.
        QCOMPARE(dialog.TaskNodeID, expectedId);
    }

    ProjectDocument &document = *project->XMLProject;
    QCOMPARE(document.ChildCount(), 4);
    QCOMPARE(document.ChildAt(2).AttributeValue(F::TaskID), QStringLiteral("41"));
    QCOMPARE(document.ChildAt(3).AttributeValue(F::TaskID), QStringLiteral("42"));
    QCOMPARE(project->ReturnTaskID(42).AttributeValue(F::Description), QStringLiteral("Prune 42"));
    // NextTaskID is removed and added again, so it now stands last.
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("43"));
    QCOMPARE(project->lstProjects->RowData(2), 41);
    QCOMPARE(project->lstProjects->RowData(3), 42);
    QCOMPARE(project->lstProjects->CurrentRow(), 3);
    // One done task (id 40) of four gives 25%.
    QCOMPARE(project->ProgressText(), QStringLiteral("Orchard Progress (1/4 - 25%)"));
}

void TestTaskDialog::editRewritesExactlyTheFourAttributes()
{
    const auto project = openFile(Orchard);
    QVERIFY(project);
    // The task that was not edited must stay exactly as written.
    const QByteArray untouchedTask = R"(<Task Description="Sow beans" Details="" Done="0" TaskID="7" />)";
    frmTask dialog(*project);
    // Row 1 is task 40, which carries the unknown Colour attribute.
    prepareEdit(*project, dialog, 1);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    QCOMPARE(fields.description->text(), QStringLiteral("Water trees"));
    // The stored CR LF reference pair shows as one line break in the box.
    QCOMPARE(fields.details->toPlainText(), QStringLiteral("Old\nnotes"));
    QVERIFY(fields.complete->isChecked());

    fields.description->selectAll();
    QTest::keyClicks(fields.description, QStringLiteral("Water all trees"));
    QTest::mouseClick(fields.complete, Qt::LeftButton);
    QTest::mouseClick(fields.save, Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    ProjectDocument &document = *project->XMLProject;
    const TaskElement task = document.ChildAt(1);
    QCOMPARE(task.AttributeNames(), TaskAttributes);
    QCOMPARE(task.AttributeValue(F::Description), QStringLiteral("Water all trees"));
    // The notes were not touched, yet they are written again with CR LF.
    QCOMPARE(task.AttributeValue(F::Details), QStringLiteral("Old\r\nnotes"));
    QCOMPARE(task.AttributeValue(F::Done), QStringLiteral("0"));
    QCOMPARE(task.AttributeValue(F::TaskID), QStringLiteral("40"));
    QVERIFY(document.ToBytes().contains(untouchedTask));
    // An edit leaves the root alone, so NextTaskID keeps its hand-written first place, unlike
    // after adding.
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"NextTaskID", "ProjectName"}));
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("41"));

    const ListControl &list = *project->lstProjects;
    QCOMPARE(list.RowCount(), 2);
    QCOMPARE(list.CurrentRow(), 1);
    QCOMPARE(list.CellText(1, 2), QStringLiteral("Water all trees"));
    QCOMPARE(list.CellCheck(1, 1), 0);
    QCOMPARE(list.CellText(0, 2), QStringLiteral("Sow beans"));
    QCOMPARE(project->ProgressText(), QStringLiteral("Orchard Progress (0/2 - 0%)"));
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: Orchard.tlx*"));
    QVERIFY(project->IsProjectDirty());
}

void TestTaskDialog::cancelChangesNothing_data()
{
    QTest::addColumn<int>("editedRow"); // -1: a new task
    QTest::addColumn<CancelBy>("cancelBy");
    QTest::newRow("new, Cancel clicked") << -1 << CancelBy::Button;
    QTest::newRow("new, Alt+C") << -1 << CancelBy::AccessKey;
    QTest::newRow("new, Esc") << -1 << CancelBy::Escape;
    QTest::newRow("new, close box") << -1 << CancelBy::CloseBox;
    QTest::newRow("edit, Cancel clicked") << 1 << CancelBy::Button;
    QTest::newRow("edit, Alt+C") << 1 << CancelBy::AccessKey;
    QTest::newRow("edit, Esc") << 1 << CancelBy::Escape;
    QTest::newRow("edit, close box") << 1 << CancelBy::CloseBox;
}

void TestTaskDialog::cancelChangesNothing()
{
    QFETCH(int, editedRow);
    QFETCH(CancelBy, cancelBy);

    const auto project = openFile(Orchard);
    QVERIFY(project);
    frmTask dialog(*project);
    if (editedRow >= 0)
        prepareEdit(*project, dialog, editedRow);
    // The snapshot is taken after prepareEdit, because prepareEdit moves the current row.
    const ProjectState before(*project);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));

    // Every field is changed, so Cancel has something to throw away.
    QTest::keyClicks(fields.description, QStringLiteral(" changed"));
    QTest::keyClicks(fields.details, QStringLiteral("more"));
    QTest::mouseClick(fields.complete, Qt::LeftButton);
    switch (cancelBy) {
    case CancelBy::Button:
        QTest::mouseClick(fields.cancel, Qt::LeftButton);
        break;
    case CancelBy::AccessKey:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
        break;
    case CancelBy::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        break;
    case CancelBy::CloseBox:
        // close() returns true when the close event was accepted.
        QVERIFY(dialog.close());
        break;
    }

    // QTRY, because an access key presses its button with a short delay.
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(ProjectState(*project), before);
    QVERIFY(!project->IsProjectDirty());
}

void TestTaskDialog::saveRewritesOnlyWhatChanged_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<int>("row");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("taskBefore"); // the task as the file has it
    QTest::addColumn<QByteArray>("taskAfter");  // as Save leaves it
    const QByteArray apples = R"(<Task Description="Äpfel pflücken" Details="Leiter&#13;holen" Done="2" TaskID="008" />)";
    const QByteArray pears = R"(<Task TaskID="9" Farbe="grün" Done="1" Details="Körbe&#10;&#13;tragen" Description="Birnen" />)";
    const QByteArray cherries = R"(<Task Description="Kirschen&#10;entkernen" Details="eins&#10;zwei" Done="0" TaskID="11" Notiz="" />)";
    const QByteArray watering = R"(<Task Description="Полить огород" Details="утром&#13;&#10;вечером&#10;" Done="1" TaskID="01" />)";
    const QByteArray garden = R"(<Task Description="庭の手入れ" Details="" Done="-0" TaskID="3" Extra="x" />)";
    const QString obst = QStringLiteral("Obstgärten.tlx");
    const QString dacha = QStringLiteral("Дача.tlx");

    // Left unchanged, the task keeps Done 2, the id 008 and the lone CR just as written, although
    // the program itself writes none of them.
    QTest::newRow("Done 2, id 008, lone CR: untouched") << Obstgarten << obst << 0 << Change::None << apples << apples;
    QTest::newRow("typed and erased") << Obstgarten << obst << 0 << Change::TypedAndErased << apples << apples;
    QTest::newRow("unknown attribute, LF CR: untouched") << Obstgarten << obst << 1 << Change::None << pears << pears;
    QTest::newRow("LF in the description: untouched") << Obstgarten << obst << 2 << Change::None << cherries << cherries;
    QTest::newRow("id 01: untouched") << Dacha << dacha << 0 << Change::None << watering << watering;
    // Typing and then erasing leaves equal values, which count as no change.
    QTest::newRow("Done -0: untouched") << Dacha << dacha << 1 << Change::TypedAndErased << garden << garden;

    // A real change rewrites the whole task: Done becomes 1, the id loses its leading zeros, and
    // the lone CR becomes CR LF.
    QTest::newRow("ticked: rewritten")
        << Obstgarten << obst << 0 << Change::Tick << apples
        << QByteArray(R"(<Task Description="Äpfel pflücken" Details="Leiter&#13;&#10;holen" Done="1" TaskID="8" />)");
    // The unknown Farbe is dropped, the attributes take the program's order, and LF CR becomes two
    // CR LF pairs.
    QTest::newRow("typed: rewritten")
        << Obstgarten << obst << 1 << Change::Typed << pears
        << QByteArray(R"(<Task Description="Birnen и груши" Details="Körbe&#13;&#10;&#13;&#10;tragen" Done="1" TaskID="9" />)");
    // The trailing lone LF also becomes CR LF and the id 01 becomes 1.
    QTest::newRow("tick cleared: rewritten")
        << Dacha << dacha << 0 << Change::Tick << watering
        << QByteArray(R"(<Task Description="Полить огород" Details="утром&#13;&#10;вечером&#13;&#10;" Done="0" TaskID="1" />)");
}

void TestTaskDialog::saveRewritesOnlyWhatChanged()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, fileName);
    QFETCH(int, row);
    QFETCH(Change, change);
    QFETCH(QByteArray, taskBefore);
    QFETCH(QByteArray, taskAfter);

    const auto project = openFile(file, fileName);
    QVERIFY(project);
    const QByteArray before = project->XMLProject->ToBytes();
    QVERIFY(before.contains(taskBefore));
    const QString description = project->lstProjects->CellText(row, 2);
    // The project window's undo stack, which gains one entry for each save that changes a task.
    auto *history = project->findChild<QUndoStack *>();
    QVERIFY(history);

    // Built before Alt+E opens the modal dialog, which blocks; the lambda runs inside that
    // dialog's loop.
    TaskDialogHand hand([change](const TaskFields &fields) {
        switch (change) {
        case Change::None:
            break;
        case Change::TypedAndErased:
            QTest::keyClick(fields.description, Qt::Key_End);
            typeText(fields.description, QStringLiteral("ß"));
            QTest::keyClick(fields.description, Qt::Key_Backspace);
            fields.details->setFocus();
            QTest::keyClick(fields.details, Qt::Key_Return);
            QTest::keyClick(fields.details, Qt::Key_Backspace);
            break;
        case Change::Tick:
            // Space toggles the check box that receives it.
            QTest::keyClick(fields.complete, Qt::Key_Space);
            break;
        case Change::Typed:
            QTest::keyClick(fields.description, Qt::Key_End);
            typeText(fields.description, QStringLiteral(" и груши"));
            break;
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
    });
    project->lstProjects->SetCurrentRow(row);
    // Alt+E makes the project window prepare the dialog for the current row and run it modally.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    // Waits until the hand has acted and no modal dialog is left.
    QTRY_VERIFY(hand.acted() && !QApplication::activeModalWidget());

    const bool changed = taskAfter != taskBefore;
    // The expected document is the old bytes with only this task's line swapped, so nothing else
    // may move.
    QCOMPARE(project->XMLProject->ToBytes(), withLine(before, taskBefore, taskAfter));
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: ") + fileName + (changed ? "*" : ""));
    QCOMPARE(project->IsProjectDirty(), changed);
    // A save that changes nothing adds no undo entry.
    QCOMPARE(history->count(), changed ? 1 : 0);
    if (change == Change::Typed)
        QCOMPARE(project->lstProjects->CellText(row, 2), description + QStringLiteral(" и груши"));
    else
        QCOMPARE(project->lstProjects->CellText(row, 2), description);
}

void TestTaskDialog::everyCharacterShowsAndEdits_data()
{
    QTest::addColumn<QString>("value");       // the task's description and notes in the file
    QTest::addColumn<QString>("storedNotes"); // the notes as Save writes them, each line break CR LF
    // Per storedNotes, U+FDD0 and U+FDD1 each show as a line break in the notes box and are stored
    // as CR LF.
    const QString frameMarks = QStringLiteral("a") + QChar(0xFDD0) + QStringLiteral("b") + QChar(0xFDD1) + "c";
    const QString twoMarks = QString(QChar(0xFDD0)) + QChar(0xFDD0);
    // U+2028 is a line separator.
    QTest::newRow("line separator") << QStringLiteral("Zeile\u2028zwei") << QStringLiteral("Zeile\r\nzwei");
    QTest::newRow("paragraph separator") << QStringLiteral("eins\u2029zwei") << QStringLiteral("eins\r\nzwei");
    QTest::newRow("two paragraph separators") << QStringLiteral("\u2029eins\u2029") << QStringLiteral("\r\neins\r\n");
    QTest::newRow("U+FDD0 and U+FDD1") << frameMarks << QStringLiteral("a\r\nb\r\nc");
    QTest::newRow("two U+FDD0") << twoMarks << QStringLiteral("\r\n\r\n");
    QTest::newRow("lone CR") << QStringLiteral("Gießen\rdüngen") << QStringLiteral("Gießen\r\ndüngen");
    QTest::newRow("lone LF") << QStringLiteral("Полить\nогород") << QStringLiteral("Полить\r\nогород");
    // LF followed by CR counts as two breaks, not one.
    QTest::newRow("LF CR") << QStringLiteral("a\n\rb") << QStringLiteral("a\r\n\r\nb");
    QTest::newRow("tabs") << QStringLiteral("\tSpalte\t\tzwei\t") << QStringLiteral("\tSpalte\t\tzwei\t");
    QTest::newRow("combining marks") << QStringLiteral("Cafe\u0301 man\u0303ana Z\u0308") << QStringLiteral("Cafe\u0301 man\u0303ana Z\u0308");
    QTest::newRow("right to left") << QStringLiteral("שלום עולם, مرحبا") << QStringLiteral("שלום עולם, مرحبا");
    QTest::newRow("emoji") << QStringLiteral("🌱 👩‍👩‍👧 🇯🇵 植える") << QStringLiteral("🌱 👩‍👩‍👧 🇯🇵 植える");
    QTest::newRow("all at once") << QStringLiteral("\u2029\u2029x\u2028") + twoMarks + QStringLiteral("\r\n\t\u05D0\U0001F331")
                                 << QStringLiteral("\r\n\r\nx\r\n\r\n\r\n\r\n\t\u05D0\U0001F331");
}

// Values only another program or a hand edit can put into a file: each
// shows, takes a key in each box, and is saved with it.
void TestTaskDialog::everyCharacterShowsAndEdits()
{
    QFETCH(QString, value);
    QFETCH(QString, storedNotes);

    // The odd task between two plain ones, in a project named outside ASCII.
    const TaskTexts fence{QStringLiteral("Zäune streichen"), QStringLiteral("Farbe\r\nkaufen")};
    const TaskTexts lawn{QStringLiteral("Rasen mähen"), QString()};
    // The odd task sits between two plain ones, so any harm to its neighbours shows; ids 5 to 7
    // are in use, so the counter is 8.
    const auto project = openFile(projectWithTasks({fence, {value, value}, lawn}, 8), QStringLiteral("Gärten.tlx"));
    QVERIFY(project);
    frmTask dialog(*project);
    prepareEdit(*project, dialog, 1);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    QCOMPARE(fields.description->text(), value);
    QCOMPARE(storedText(fields.details), storedNotes);
    // grab() paints the dialog, which checks that these texts can be drawn.
    QVERIFY(!dialog.grab().isNull());

    QTest::keyClick(fields.description, Qt::Key_End);
    typeText(fields.description, QStringLiteral("ü"));
    fields.details->setFocus();
    // Ctrl+End moves to the end of the whole notes document.
    QTest::keyClick(fields.details, Qt::Key_End, Qt::ControlModifier);
    typeText(fields.details, QStringLiteral("я"));
    QVERIFY(!dialog.grab().isNull());
    QTest::mouseClick(fields.save, Qt::LeftButton);

    QVERIFY(!dialog.isVisible());
    // The expected bytes come from loading the hand-made project and writing it out again, so both
    // sides are in the program's own output form. The description keeps the value as it was, while
    // the notes take the stored form plus the typed letter.
    ProjectDocument expected;
    QVERIFY(expected.LoadFromBytes(
        projectWithTasks({fence, {value + QStringLiteral("ü"), storedNotes + QStringLiteral("я")}, lawn}, 8)));
    QCOMPARE(project->XMLProject->ToBytes(), expected.ToBytes());
    QCOMPARE(project->lstProjects->CellText(1, 2), value + QStringLiteral("ü"));
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: Gärten.tlx*"));
}

void TestTaskDialog::enterDoesNotSave_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestTaskDialog::enterDoesNotSave()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    const ProjectState before(*project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));

    QTest::keyClicks(fields.description, QStringLiteral("Order seeds"));
    // With no default button, Enter in the description neither closes the dialog nor saves.
    QTest::keyClick(fields.description, key, modifiers);

    QVERIFY(dialog.isVisible());
    QCOMPARE(fields.description->text(), QStringLiteral("Order seeds"));
    QCOMPARE(ProjectState(*project), before);
    dialog.reject();
}

void TestTaskDialog::detailsLineBreaksAreCrLfInTheDocument_data()
{
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Return") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("keypad Enter") << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    // In a plain text edit, Shift+Return inserts a line separator instead of a new paragraph; it
    // must still be stored as CR LF.
    QTest::newRow("Shift+Return") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestTaskDialog::detailsLineBreaksAreCrLfInTheDocument()
{
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);

    const auto project = openFile(Orchard);
    QVERIFY(project);
    frmTask dialog(*project);
    prepareEdit(*project, dialog, 1);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    QCOMPARE(storedText(fields.details), QStringLiteral("Old\r\nnotes"));

    fields.details->setFocus();
    QTest::keyClick(fields.details, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(fields.details, key, modifiers);
    QTest::keyClicks(fields.details, QStringLiteral("new"));
    QTest::mouseClick(fields.save, Qt::LeftButton);

    // Task 40 is row 1 of Orchard; its notes gain a third line.
    QCOMPARE(project->ReturnTaskID(40).AttributeValue(F::Details), QStringLiteral("Old\r\nnotes\r\nnew"));
    QVERIFY(project->XMLProject->SaveToFile(project->ProjectFileName));
    // In the file, each break is stored as the two character references for CR and LF.
    QVERIFY(TestSupport::readFile(project->ProjectFileName).contains(R"(Details="Old&#13;&#10;notes&#13;&#10;new")"));
}

void TestTaskDialog::limitsCutTypingAndPasting_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("afterTyping"); // "c" and Enter typed after the paste
    const QString full(30000, QLatin1Char('b'));
    // 30005 characters are cut to the 30000-character limit.
    QTest::newRow("paste too long") << full + QStringLiteral("bbbbb") << full << full;
    // Cut before it goes in: laid out whole, one line this long takes minutes.
    QTest::newRow("megabytes in one line") << QString(2000000, QLatin1Char('b')) << full << full;
    // Line breaks count two, as they are stored as CR LF.
    const QString line = QString(29998, QLatin1Char('x')) + QStringLiteral("\r\n");
    // 29998 x's plus one LF counted as two reach 30000, so "yz" is dropped.
    QTest::newRow("line break counts two") << QString(29998, QLatin1Char('x')) + QStringLiteral("\nyz") << line << line;
    const QString breaks = QString(29990, QLatin1Char('x')) + QStringLiteral("\r\n").repeated(5);
    // 29990 x's plus six LFs would count 30002; five breaks fit exactly, and the sixth is dropped
    // whole.
    QTest::newRow("cut takes whole breaks") << QString(29990, QLatin1Char('x')) + QString(6, QLatin1Char('\n')) << breaks
                                            << breaks;
    const QString almost(29999, QLatin1Char('x'));
    // 29999 units plus a two-unit emoji would count 30001, so the emoji is dropped whole. A typed
    // c then fits, reaching 30000, and Enter, which counts two, does not. In the other rows the
    // box is already full, so neither key adds anything.
    QTest::newRow("pair not split") << almost + QStringLiteral("\U0001F331") << almost << almost + QStringLiteral("c");
}

void TestTaskDialog::limitsCutTypingAndPasting()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);
    QFETCH(QString, afterTyping);

    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));

    // 55 characters are typed and only 50 are kept.
    QTest::keyClicks(fields.description, QString(55, QLatin1Char('a')));
    QCOMPARE(fields.description->text(), QString(50, QLatin1Char('a')));

    pasteInto(fields.details, pasted);
    QCOMPARE(storedText(fields.details), kept);
    // One undo takes back the paste and its cut together.
    QTest::keyClick(fields.details, Qt::Key_Z, Qt::ControlModifier);
    // The box is empty again, so the paste and its cut were a single undo step.
    QCOMPARE(fields.details->toPlainText(), QString());
    pasteInto(fields.details, pasted);
    QTest::keyClicks(fields.details, QStringLiteral("c"));
    QTest::keyClick(fields.details, Qt::Key_Return);
    QCOMPARE(storedText(fields.details), afterTyping);
    QTest::mouseClick(fields.save, Qt::LeftButton);

    // The garden plan's counter gives the new task id 11.
    const TaskElement task = project->ReturnTaskID(11);
    QCOMPARE(task.AttributeValue(F::Description), QString(50, QLatin1Char('a')));
    QCOMPARE(task.AttributeValue(F::Details), afterTyping);
}

void TestTaskDialog::pastedDescriptionIsCutAtWholeCharacters_data()
{
    QTest::addColumn<QString>("before"); // typed first, the cursor left at its end
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString seedling = QStringLiteral("\U0001F331");
    // 45 + 4 = 49 units leave room for one more unit, not the two-unit emoji. The paste is cut
    // there, so the x after the emoji is dropped too, even though it alone would fit.
    QTest::newRow("emoji across the limit") << QString(45, QLatin1Char('a')) << QStringLiteral("bcde") + seedling + "x"
                                            << QString(45, QLatin1Char('a')) + QStringLiteral("bcde");
    const QString cyrillic = QStringLiteral("Пересадить ").repeated(4) + QStringLiteral("ab");
    // "Пересадить " is 11 characters, so four copies plus "ab" make 46; two emoji reach 50, and
    // the third is dropped.
    QTest::newRow("emoji up to the limit") << cyrillic << seedling.repeated(3) << cyrillic + seedling + seedling;
}

void TestTaskDialog::pastedDescriptionIsCutAtWholeCharacters()
{
    QFETCH(QString, before);
    QFETCH(QString, pasted);
    QFETCH(QString, kept);

    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    typeText(fields.description, before);
    pasteInto(fields.description, pasted);
    QCOMPARE(fields.description->text(), kept);
    QTest::mouseClick(fields.save, Qt::LeftButton);

    QCOMPARE(project->ReturnTaskID(11).AttributeValue(F::Description), kept);
    QCOMPARE(project->lstProjects->CellText(10, 2), kept);
}

// Files holding control characters are refused on load, so pasting is the
// only way they could reach a task.
void TestTaskDialog::pastedControlCharactersAreStripped()
{
    const QString nul(QChar(0));
    // An empty task, so the pasted texts become the whole values.
    const auto project = openFile(projectWithTask(QString(), QString()));
    QVERIFY(project);
    frmTask dialog(*project);
    prepareEdit(*project, dialog, 0);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    pasteInto(fields.description, QStringLiteral("Sow\x01 beans\x1b"));
    // Tab and CR LF are kept; the other control characters, including NUL, are removed.
    pasteInto(fields.details, "a\tb\x07\r\n" + nul + "c\x1f");
    // Only a changed task is written anew.
    QTest::mouseClick(fields.complete, Qt::LeftButton);
    QTest::mouseClick(fields.save, Qt::LeftButton);

    const TaskElement task = project->ReturnTaskID(5);
    QCOMPARE(task.AttributeValue(F::Description), QStringLiteral("Sow beans"));
    QCOMPARE(task.AttributeValue(F::Details), QStringLiteral("a\tb\r\nc"));
    QCOMPARE(project->lstProjects->CellText(0, 2), QStringLiteral("Sow beans"));
    // Strict XML readers refuse references to control characters other than these.
    QVERIFY(project->XMLProject->SaveToFile(project->ProjectFileName));
    const QByteArray saved = TestSupport::readFile(project->ProjectFileName);
    // Finds every decimal character reference in the saved file.
    QRegularExpressionMatchIterator references = QRegularExpression("&#(\\d+);").globalMatch(QString::fromUtf8(saved));
    while (references.hasNext()) {
        const int code = references.next().captured(1).toInt();
        QVERIFY2(code == '\t' || code == '\r' || code == '\n' || code >= 0x20, qPrintable(QString::number(code)));
    }
}

void TestTaskDialog::tabMovesThroughTheFieldsOnly()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));

    // Tab cycles through description, notes and check box only, skipping both buttons. Tab in the
    // notes moves focus instead of inserting a tab, which the empty notes below confirm.
    const QList<QWidget *> forward = {fields.details, fields.complete, fields.description, fields.details};
    QCOMPARE(QApplication::focusWidget(), fields.description);
    for (QWidget *next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QVERIFY(fields.details->toPlainText().isEmpty());
    // Shift+Tab goes back the same way, from the notes to the description and then on to the check
    // box.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), fields.description);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), fields.complete);
    dialog.reject();
}

// Reached by Tab or Shift+Tab, the one-line description is selected whole, so
// typing replaces it; the notes box keeps its cursor.
void TestTaskDialog::descriptionReachedByKeysIsSelected()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    // prepareEdit fills the description, so the test can check that it is selected.
    prepareEdit(*project, dialog, 1);
    QVERIFY(openDialog(dialog, fields));
    const QString description = fields.description->text();
    QVERIFY(!description.isEmpty());

    // From the description, where focus starts, to the notes.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), fields.details);
    QVERIFY(!fields.details->textCursor().hasSelection());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), fields.description);
    QCOMPARE(fields.description->selectedText(), description);

    // Three Tabs go once around the cycle: notes, check box, description.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), fields.description);
    QCOMPARE(fields.description->selectedText(), description);
    // Typing replaces the selected text entirely.
    typeText(fields.description, QStringLiteral("Bohnen säen"));
    QCOMPARE(fields.description->text(), QStringLiteral("Bohnen säen"));
    dialog.reject();
}

void TestTaskDialog::fullCounterIsRefused_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("counterRemoved");
    QTest::addColumn<QString>("reason");
    // 2147483647 is the largest qint32, so no further id can be given out; the message must name
    // that value.
    QTest::newRow("largest id given out") << projectWithTask("Last", "", 2147483647) << false << "2147483647";
    // projectWithTask always writes a counter, so the test removes it after loading.
    QTest::newRow("counter missing") << projectWithTask("Last", "") << true << "NextTaskID";
}

void TestTaskDialog::fullCounterIsRefused()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, counterRemoved);
    QFETCH(QString, reason);

    const auto project = openFile(file);
    QVERIFY(project);
    // Removed from the loaded document only, so the file on disk still has it.
    if (counterRemoved)
        project->XMLProject->Root().RemoveAttribute(F::NextTaskID);
    const ProjectState before(*project);
    frmTask dialog(*project);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    QTest::keyClicks(fields.description, QStringLiteral("One more"));

    // Built before the click, so the warning box is recorded and answered.
    WindowSupport::MessageBoxAnswerer answerer;
    QTest::mouseClick(fields.save, Qt::LeftButton);

    QCOMPARE(answerer.shown().size(), 1);
    const WindowSupport::ShownBox answer = answerer.shown().constFirst();
    QCOMPARE(answer.title, QStringLiteral("Task Not Added"));
    QVERIFY2(answer.text.contains(reason), qPrintable(answer.text));
    QCOMPARE(answer.icon, QMessageBox::Warning);
    QCOMPARE(answer.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // A refusal changes nothing in the project and keeps the dialog open with what was typed.
    QCOMPARE(ProjectState(*project), before);
    // No id was taken, so TaskNodeID is still -1.
    QCOMPARE(dialog.TaskNodeID, -1);
    QVERIFY(dialog.isVisible());
    QCOMPARE(fields.description->text(), QStringLiteral("One more"));
    dialog.reject();
}

void TestTaskDialog::editOfAVanishedTaskIsRefused()
{
    const auto project = openFile(Orchard);
    QVERIFY(project);
    project->lstProjects->SetCurrentRow(0);
    const ProjectState before(*project);
    frmTask dialog(*project);
    // No task in Orchard has id 99. ShowTask fills the fields the way prepareEdit would.
    dialog.TaskNodeID = 99;
    dialog.ShowTask(QStringLiteral("Gone"), QString(), 1);
    const TaskFields fields(dialog);
    QVERIFY(openDialog(dialog, fields));
    typeText(fields.description, QStringLiteral(" für immer"));

    WindowSupport::MessageBoxAnswerer answerer;
    QTest::mouseClick(fields.save, Qt::LeftButton);

    QCOMPARE(answerer.shown().size(), 1);
    const WindowSupport::ShownBox answer = answerer.shown().constFirst();
    QCOMPARE(answer.title, QStringLiteral("Task Not Saved"));
    // The message names the missing task's id.
    QVERIFY2(answer.text.contains("99"), qPrintable(answer.text));
    QCOMPARE(answer.icon, QMessageBox::Warning);
    QCOMPARE(ProjectState(*project), before);
    QVERIFY(dialog.isVisible());
    dialog.reject();
}

QTEST_MAIN(TestTaskDialog)
#include "tst_taskdialog.moc"
