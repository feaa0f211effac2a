/*
 * Drives the welcome window through real key presses, mouse clicks and pastes, then checks the
 * windows, message boxes and files that result. Each test gets a fresh program folder from init,
 * and cleanup deletes every window, removes the folder and fails if deleteAllWindows reports
 * anything left unanswered. openWelcome builds the window and caches its controls, found by design
 * name, in member pointers that the helpers clickCreate, doubleClickRow, verifyRefused and
 * verifyHandedOver use. Project files are laid down directly with placeProject or
 * TestSupport::writeFile before the window lists the folder. snapshot compares the folder tree
 * before and after a command to show that the command wrote nothing.
 */
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "shell/AppPaths.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/Twips.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QDirIterator>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTest>

#include <memory>

using namespace WindowSupport;

namespace {

// Message texts expected in refusal boxes; tests compare them exactly, so any change to the
// window's wording must be made here too.
const QString ForbiddenCharacterText = QStringLiteral(
    "A project name cannot contain any of the characters \\ / : * ? \" < > | or control characters, "
    "please use a different name.");
const QString OnlyDotsText =
    QStringLiteral("A project name cannot consist of dots only, please use a different name.");
const QString InvisibleText = QStringLiteral(
    "A project name cannot contain invisible formatting characters or incomplete characters, please use a different "
    "name.");
// A project file holding one task, written over a project to stand for work done since it was
// created, and also used as a file to open, where it shows as one row.
const QByteArray Worked = "<TaskmereProject ProjectName=\"x\" NextTaskID=\"2\"><Task Description=\"Gießen\" "
                          "Details=\"\" Done=\"1\" TaskID=\"1\"/></TaskmereProject>";
const QString InvalidTitle = QStringLiteral("Invalid Project Name");
const QString DataRequiredTitle = QStringLiteral("Data Required!");
const QString DataRequiredText = QStringLiteral("Please enter a project name to continue!");
const QString ExistsTitle = QStringLiteral("Project Exists");
const QString ExistsText = QStringLiteral(
    "You already have a project with that name, please use a different name or open the existing project.");

// Every file and folder under a folder, with each file's bytes: equal
// snapshots before and after a command show that it wrote nothing.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        // Folders map to an empty array, so a folder created or removed by a command still changes
        // the map.
        entries.insert(entry.filePath(), entry.isFile() ? TestSupport::readFile(entry.filePath()) : QByteArray());
    }
    return entries;
}

// A valid project file of any name, including names the window would refuse.
bool placeProject(const QString &fileName, bool useDefaultList = false)
{
    const QString staging = QStringLiteral("staging");
    // CreateProject writes the project under a fixed staging name and QFile::rename then gives it
    // the wanted name; rename does not overwrite, so placing the same name twice returns false.
    return CreateProject(staging, useDefaultList) && QFile::rename(ProjectFilePath(staging), ProjectsFolder() + fileName);
}

QStringList rowsOf(const ListControl *list)
{
    QStringList rows;
    // Rows are read in the order the list shows them, so comparisons also check the sort order.
    for (int row = 0; row < list->RowCount(); ++row)
        rows.append(list->RowText(row));
    return rows;
}

} // namespace

class TestWelcome : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init before and cleanup after every test function, data rows included.
    void init();
    void cleanup();

    void windowDesign();
    void controlDesign_data();
    void controlDesign();
    void tabCyclesTheThreeControls_data();
    void tabCyclesTheThreeControls();
    void spaceTogglesTheCheckBoxWhenItHasTheFocus();
    void keysPickAndOpenAProject_data();
    void keysPickAndOpenAProject();
    void accessKeyPressesCreate();
    void closingDeletesWindowAndWritesNothing();

    void listsProjectFiles_data();
    void listsProjectFiles();

    void createsProjectAndHandsItOver_data();
    void createsProjectAndHandsItOver();
    void nameIsRefused_data();
    void nameIsRefused();
    void pastedNameIsCutAtWholeCharacters_data();
    void pastedNameIsCutAtWholeCharacters();
    void hiddenFileIsListedButDoesNotBlockTheName();
    void projectThatCannotBeWrittenKeepsWelcome();
    void createdProjectIsListedInNextWelcome();

    void doubleClickOpensThatFile_data();
    void doubleClickOpensThatFile();
    void doubleClickBelowLastRowDoesNothing();
    void fileThatCannotBeLoadedKeepsWelcome_data();
    void fileThatCannotBeLoadedKeepsWelcome();

    void openChoosesAProjectAnywhere_data();
    void openChoosesAProjectAnywhere();
    void openCancelledKeepsWelcome();
    void projectChosenAgainComesForward_data();
    void projectChosenAgainComesForward();
    void openButtonFitsAboveTheList();
    void f1SaysWhyTheGuideIsNotShown();

private:
    bool openWelcome();
    void clickCreate(const QString &typedName);
    void doubleClickRow(int row);
    void verifyRefused(const ShownBox &box, const QString &title, const QString &text, QMessageBox::Icon icon);
    void verifyHandedOver(const QString &fileName);

    // Created anew in init and removed in cleanup, so each test starts with its own program
    // folder.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    // Guarded pointer that turns null when the welcome window is deleted, which tests use to see
    // that the window has gone.
    QPointer<frmProjects> m_welcome;
    // Set by openWelcome to controls of the current welcome window, and only meaningful while
    // m_welcome is not null.
    QLineEdit *m_name = nullptr;
    QCheckBox *m_useDefault = nullptr;
    QPushButton *m_create = nullptr;
    ListControl *m_list = nullptr;
    QAbstractItemView *m_listView = nullptr;
};

void TestWelcome::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestWelcome::cleanup()
{
    // Replaces any file-dialog answerer a test installed; several of those lambdas capture the
    // test's locals by reference.
    Prompts::answerFileDialogsWith({});
    const QStringList unanswered = deleteAllWindows();
    // The folder is removed before the comparison, so a failing comparison, which returns at once,
    // still leaves no folder behind.
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

// Shows a new welcome window and finds its controls by their design names.
bool TestWelcome::openWelcome()
{
    m_welcome = new frmProjects;
    m_welcome->show();
    m_name = m_welcome->findChild<QLineEdit *>(QStringLiteral("txtProjectName"));
    m_useDefault = m_welcome->findChild<QCheckBox *>(QStringLiteral("chkDefault"));
    m_create = m_welcome->findChild<QPushButton *>(QStringLiteral("cmdNew"));
    m_list = m_welcome->findChild<ListControl *>(QStringLiteral("lstProjects"));
    // The item view is looked up inside the list control; rows are clicked and keyed on the view,
    // not on the control itself.
    m_listView = m_list ? m_list->findChild<QAbstractItemView *>() : nullptr;
    // False when any control is missing, which each caller turns into a test failure through
    // QVERIFY.
    return m_name && m_useDefault && m_create && m_list && m_listView;
}

// Types a name and presses the button with the mouse, which gives the button the focus.
void TestWelcome::clickCreate(const QString &typedName)
{
    m_name->setText(typedName);
    QTest::mouseClick(m_create, Qt::LeftButton);
}

void TestWelcome::doubleClickRow(int row)
{
    // For a negative row, the click lands 4 pixels above the viewport's bottom edge, below the
    // last row when only a few projects are listed.
    const QPoint below(m_listView->viewport()->width() / 2, m_listView->viewport()->height() - 4);
    const QPoint where = row < 0 ? below : m_listView->visualRect(m_listView->model()->index(row, 0)).center();
    // A single click first makes the row current and selected, as a user's first press would,
    // before the double-click.
    QTest::mouseClick(m_listView->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(m_listView->viewport(), Qt::LeftButton, {}, where);
}

// A refused name leaves the welcome window as it was, the name selected and focused.
void TestWelcome::verifyRefused(const ShownBox &box, const QString &title, const QString &text,
                                QMessageBox::Icon icon)
{
    QCOMPARE(box.title, title);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{m_welcome});
    QVERIFY(m_welcome->isVisible());
    QCOMPARE(m_welcome->focusWidget(), m_name);
    QCOMPARE(m_name->selectedText(), m_name->text());
    QVERIFY(windowsOf<frmProject>().isEmpty());
}

// The project is open in a visible project window and the welcome window has gone.
void TestWelcome::verifyHandedOver(const QString &fileName)
{
    const QList<frmProject *> projects = windowsOf<frmProject>();
    // Exactly one project window; a second one would mean the project had been opened twice.
    QCOMPARE(projects.size(), 1);
    QVERIFY(projects.first()->isVisible());
    QCOMPARE(projects.first()->ProjectFileName, ProjectsFolder() + fileName);
    QVERIFY(projects.first()->IsProjectLoaded());
    QVERIFY(windowsOf<frmProjects>().isEmpty());
    QVERIFY(!m_welcome);
}

void TestWelcome::windowDesign()
{
    QVERIFY(openWelcome());
    QCOMPARE(m_welcome->windowTitle(), QStringLiteral("Taskmere - Welcome"));
    QVERIFY(m_welcome->isWindow());
    QVERIFY(!m_welcome->isModal());

    const Qt::WindowFlags flags = m_welcome->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // Equal minimum and maximum sizes fix the size, so the window cannot be resized.
    QCOMPARE(m_welcome->minimumSize(), m_welcome->maximumSize());

    // 5220 x 5430 twips at 15 twips to the pixel.
    QCOMPARE(Twips::perPixel(m_welcome), 15.0);
    QCOMPARE(m_welcome->size(), QSize(348, 362));
    const QRect screen = m_welcome->screen()->availableGeometry();
    const QRect window = m_welcome->geometry();
    // Centred on the available screen area: the left and right margins may differ by 1 pixel when
    // the spare width is odd, for example 1367 spare pixels split as 683 and 684.
    QVERIFY(qAbs((window.left() - screen.left()) - (screen.right() - window.right())) <= 1);
    QVERIFY(qAbs((window.top() - screen.top()) - (screen.bottom() - window.bottom())) <= 1);

    // The desktop's colours, not a fixed grey.
    QCOMPARE(m_welcome->palette().color(QPalette::Window), QApplication::palette().color(QPalette::Window));
    const QIcon programIcon(QStringLiteral(":/icons/taskmere.svg"));
    QVERIFY(!programIcon.isNull());
    // Icons are compared as rendered 32-pixel images of the window's icon and the resource's icon.
    QCOMPARE(m_welcome->windowIcon().pixmap(32).toImage(), programIcon.pixmap(32).toImage());

    QCOMPARE(m_name->text(), QString());
    // 50 is the limit the paste tests rely on; QLineEdit counts it in UTF-16 code units.
    QCOMPARE(m_name->maxLength(), 50);
    QCOMPARE(m_name->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
    QCOMPARE(m_name->toolTip(), QStringLiteral("Enter a name for your new project"));
    QVERIFY(m_useDefault->isChecked());
    QCOMPARE(m_useDefault->text(), QStringLiteral("Use Default Project To Do List"));
    QCOMPARE(m_useDefault->toolTip(), QStringLiteral("If checked, default templates will be copied for this project"));
    QCOMPARE(m_create->text(), QStringLiteral("&Create New Project"));
    QCOMPARE(m_create->toolTip(), QStringLiteral("Create new project with the selected settings"));
    QCOMPARE(m_welcome->findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Project Name"));
    QCOMPARE(m_welcome->findChild<QGroupBox *>(QStringLiteral("Frame1"))->title(), QStringLiteral("Create New Project"));
    QCOMPARE(m_welcome->findChild<QGroupBox *>(QStringLiteral("Frame2"))->title(), QStringLiteral("Open Existing Project"));
    // The list's caption is a label directly inside the list control; its presence is verified
    // first, so the text comparison below has a label to read.
    QVERIFY(m_list->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly));
    QCOMPARE(m_list->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly)->text(),
             QStringLiteral("Available Projects (Double Click to Open)"));
}

void TestWelcome::controlDesign_data()
{
    // Pixels at 15 twips to the pixel; inside a frame, from the frame's corner.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("fontFamily");
    QTest::addColumn<bool>("bold");
    // Frame1 covers y 8 to 176 and Frame2 starts at 184, leaving 7 pixels between the frames; the
    // list's rectangle is relative to Frame2.
    QTest::newRow("Frame1") << "Frame1" << QRect(8, 8, 329, 169) << "MS Sans Serif" << true;
    QTest::newRow("Label2") << "Label2" << QRect(16, 24, 177, 17) << "Verdana" << false;
    QTest::newRow("txtProjectName") << "txtProjectName" << QRect(16, 44, 296, 22) << "MS Sans Serif" << false;
    QTest::newRow("chkDefault") << "chkDefault" << QRect(18, 80, 225, 17) << "Verdana" << false;
    QTest::newRow("cmdNew") << "cmdNew" << QRect(16, 112, 297, 41) << "Verdana" << false;
    QTest::newRow("Frame2") << "Frame2" << QRect(8, 184, 329, 169) << "MS Sans Serif" << true;
    QTest::newRow("lstProjects") << "lstProjects" << QRect(16, 24, 295, 134) << "MS Sans Serif" << false;
}

void TestWelcome::controlDesign()
{
    QFETCH(QString, control);
    QFETCH(QRect, geometry);
    QFETCH(QString, fontFamily);
    QFETCH(bool, bold);

    QVERIFY(openWelcome());
    const QWidget *widget = m_welcome->findChild<QWidget *>(control);
    QVERIFY(widget);
    QCOMPARE(widget->geometry(), geometry);
    // The design's face where it is installed, else the face Qt falls back to for it.
    QFont design(fontFamily);
    // 9.75 points is the size every control in the design uses.
    design.setPointSizeF(9.75);
    design.setBold(bold);
    QCOMPARE(QFontInfo(widget->font()).family(), QFontInfo(design).family());
    QCOMPARE(widget->font().pointSizeF(), 9.75);
    QCOMPARE(widget->font().bold(), bold);
    // Every control must carry an accessible name for screen readers.
    QVERIFY(!widget->accessibleName().isEmpty());
}

void TestWelcome::tabCyclesTheThreeControls_data()
{
    QTest::addColumn<QStringList>("projects");

    // An empty list still takes its Tab stop, as the cycle below expects in every row.
    QTest::newRow("no project") << QStringList{};
    QTest::newRow("one project") << QStringList{"Garten.tlx"};
    QTest::newRow("four projects") << QStringList{"Alpha.tlx", "Garten.tlx", "Öl wechseln.tlx", "Ремонт.tlx"};
}

void TestWelcome::tabCyclesTheThreeControls()
{
    QFETCH(QStringList, projects);

    for (const QString &name : projects)
        QVERIFY(placeProject(name));
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));
    // The name box holds the focus when the window first becomes active.
    QCOMPARE(QApplication::focusWidget(), m_name);
    QCOMPARE(m_list->RowCount(), projects.size());
    const int current = m_list->CurrentRow();
    // The first project is current and selected from the start.
    QCOMPARE(current, projects.isEmpty() ? -1 : 0);

    // Twice round in each direction: Tab never moves between the rows, and
    // the button is reached by its access key only.
    const QList<QWidget *> forward{m_listView, m_useDefault, m_name, m_listView, m_useDefault, m_name};
    for (QWidget *next : forward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(m_list->CurrentRow(), current);
    }
    const QList<QWidget *> backward{m_useDefault, m_listView, m_name, m_useDefault, m_listView, m_name};
    for (QWidget *next : backward) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), next);
        QCOMPARE(m_list->CurrentRow(), current);
    }
    // Passing through the check box with Tab must not toggle it.
    QCOMPARE(m_useDefault->isChecked(), true);
    QVERIFY(windowsOf<frmProject>().isEmpty());
}

void TestWelcome::spaceTogglesTheCheckBoxWhenItHasTheFocus()
{
    QVERIFY(placeProject(QStringLiteral("Alpha.tlx")));
    QVERIFY(placeProject(QStringLiteral("Beta.tlx")));
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));

    // Tab twice from the name box: first to the list, then to the check box.
    QTest::keyClick(m_name, Qt::Key_Tab);
    QTest::keyClick(m_listView, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_useDefault);
    QTest::keyClick(m_useDefault, Qt::Key_Space);
    QCOMPARE(m_useDefault->isChecked(), false);
    QTest::keyClick(m_useDefault, Qt::Key_Space);
    QCOMPARE(m_useDefault->isChecked(), true);
    // The list's row stays as it was.
    QCOMPARE(m_list->CurrentRow(), 0);
    // Space in the check box types nothing into the name box.
    QCOMPARE(m_name->text(), QString());
}

void TestWelcome::keysPickAndOpenAProject_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("openKey");
    QTest::addColumn<QString>("opened");

    const QList<int> none;
    // Five projects are listed in a fixed order; for example Down, Down from row 0 ends on row 2,
    // and PgDn, Home, Down ends on row 1 whatever PgDn did.
    QTest::newRow("Enter on the first") << none << int(Qt::Key_Return) << "Alpha.tlx";
    QTest::newRow("Down, Down, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Down} << int(Qt::Key_Return)
                                       << "Öl wechseln.tlx";
    QTest::newRow("End, Up, keypad Enter") << QList<int>{Qt::Key_End, Qt::Key_Up} << int(Qt::Key_Enter)
                                           << "Ремонт.tlx";
    QTest::newRow("End, Enter") << QList<int>{Qt::Key_End} << int(Qt::Key_Return) << "種まき.tlx";
    QTest::newRow("PgDn, Home, Down, Enter") << QList<int>{Qt::Key_PageDown, Qt::Key_Home, Qt::Key_Down}
                                             << int(Qt::Key_Return) << "Garten.tlx";
    QTest::newRow("PgDn, PgUp, Enter") << QList<int>{Qt::Key_PageDown, Qt::Key_PageUp} << int(Qt::Key_Return)
                                       << "Alpha.tlx";
}

void TestWelcome::keysPickAndOpenAProject()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, openKey);
    QFETCH(QString, opened);

    const QStringList listed{"Alpha.tlx", "Garten.tlx", "Öl wechseln.tlx", "Ремонт.tlx", "種まき.tlx"};
    for (const QString &name : listed)
        QVERIFY(placeProject(name, name == opened));
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));
    // The files are placed in sorted order, so equal lists also confirm the row indices the key
    // moves count on.
    QCOMPARE(rowsOf(m_list), listed);

    QTest::keyClick(m_name, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_listView);
    for (const int key : moves) {
        QTest::keyClick(m_listView, Qt::Key(key));
        // Whichever row is current is the one selected.
        QCOMPARE(m_listView->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(m_listView->selectionModel()->selectedRows().constFirst().row(), m_list->CurrentRow());
    }
    QVERIFY(!windowsOf<frmProjects>().isEmpty());
    MessageBoxAnswerer answerer;
    // Key_Enter is the keypad's Enter and is sent with the keypad modifier, as a real keypad press
    // arrives; Return is sent plain.
    QTest::keyClick(m_listView, Qt::Key(openKey), openKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    // Opening a valid file asks nothing.
    QCOMPARE(answerer.shown().size(), 0);
    verifyHandedOver(opened);
    // Only the chosen file holds the default tasks.
    QCOMPARE(windowsOf<frmProject>().first()->lstProjects->RowCount(), 10);
}

void TestWelcome::accessKeyPressesCreate()
{
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));
    // Focus is put on the check box, so the access key is shown to work from a control other than
    // the button or the name box.
    m_useDefault->setFocus();

    MessageBoxAnswerer answerer;
    QTest::keyClick(m_useDefault, Qt::Key_C, Qt::AltModifier);
    // The access key animates the button and clicks it once the animation ends.
    QTRY_COMPARE(answerer.shown().size(), 1);
    QCOMPARE(answerer.shown().first().title, QStringLiteral("Data Required!"));
    // After the Data Required box the focus goes back to the name box.
    QCOMPARE(m_welcome->focusWidget(), m_name);
}

void TestWelcome::closingDeletesWindowAndWritesNothing()
{
    // The snapshot is taken before the window exists, so anything written while it opens or closes
    // would show up.
    const auto before = snapshot(m_program->path());
    QVERIFY(openWelcome());
    // close() returns true when the window accepted closing; the window is then deleted, so the
    // guarded pointer is null.
    QVERIFY(m_welcome->close());
    QVERIFY(windowsOf<frmProjects>().isEmpty());
    QVERIFY(!m_welcome);
    QCOMPARE(snapshot(m_program->path()), before);
}

void TestWelcome::listsProjectFiles_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("rows");
    QTest::newRow("empty folder") << false << QStringList() << QStringList() << QStringList();
    QTest::newRow("missing folder") << true << QStringList() << QStringList() << QStringList();
    // Only names ending in .tlx in any case are listed: not a.tlx.bak, notes.txt or the bare name
    // tlx, and not a folder even if its name ends in .tlx. Sorting ignores case and puts the
    // leading dot first.
    QTest::newRow("sorted ignoring case, hidden included")
        << false
        << QStringList{"PLAN.TLX", "B.tlx", ".x.tlx", "Garden Plan.tlx", "a.tlx", "notes.txt", "a.tlx.bak", "tlx"}
        << QStringList{"Folder.tlx"}
        << QStringList{".x.tlx", "a.tlx", "B.tlx", "Garden Plan.tlx", "PLAN.TLX"};
    // Characters the window refuses in a typed name still appear as they are when a file already
    // carries them.
    QTest::newRow("bar and question mark stay in the name")
        << false << QStringList{"Q?|A.tlx"} << QStringList() << QStringList{"Q?|A.tlx"};
}

void TestWelcome::listsProjectFiles()
{
    QFETCH(bool, folderMissing);
    QFETCH(QStringList, files);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, rows);

    // With the projects folder removed, a missing folder must give an empty list rather than a
    // failure.
    if (folderMissing)
        QVERIFY(QDir(ProjectsFolder()).removeRecursively());
    for (const QString &file : files)
        QVERIFY(TestSupport::writeFile(ProjectsFolder() + file, "x"));
    for (const QString &folder : folders)
        QVERIFY(QDir(ProjectsFolder()).mkdir(folder));

    QVERIFY(openWelcome());
    QCOMPARE(rowsOf(m_list), rows);
}

void TestWelcome::createsProjectAndHandsItOver_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("useDefaultList");
    QTest::addColumn<int>("tasks");
    // With the default list the new project starts with 10 tasks, without it with none; blanks
    // around the typed name are trimmed and give the same file name.
    QTest::newRow("default list") << "Garden Plan" << true << 10;
    QTest::newRow("no default list") << "Garden Plan" << false << 0;
    QTest::newRow("blanks around") << "   Garden Plan  " << true << 10;
}

void TestWelcome::createsProjectAndHandsItOver()
{
    QFETCH(QString, typed);
    QFETCH(bool, useDefaultList);
    QFETCH(int, tasks);

    QVERIFY(openWelcome());
    m_useDefault->setChecked(useDefaultList);
    MessageBoxAnswerer answerer;
    clickCreate(typed);
    // The window is closing but not yet deleted: it shows the trimmed name.
    QCOMPARE(m_name->text(), QStringLiteral("Garden Plan"));

    QCOMPARE(answerer.shown().size(), 0);
    // Exactly one file, named after the trimmed text plus .tlx, and no hidden file beside it.
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{"Garden Plan.tlx"});
    verifyHandedOver(QStringLiteral("Garden Plan.tlx"));
    QCOMPARE(windowsOf<frmProject>().first()->lstProjects->RowCount(), tasks);
}

void TestWelcome::nameIsRefused_data()
{
    QTest::addColumn<QString>("existing"); // a project file placed first, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("trimmed");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMessageBox::Icon>("icon");
    // Helpers add rows of three kinds: blank names warn that data is required, invalid names warn
    // with a reason, and names of existing projects stop with a critical box.
    const auto blank = [](const char *row, const QString &typed) {
        QTest::newRow(row) << QString() << typed << QString() << DataRequiredTitle << DataRequiredText
                           << QMessageBox::Warning;
    };
    const auto invalid = [](const char *row, const QString &typed, const QString &trimmed, const QString &text) {
        QTest::newRow(row) << QString() << typed << trimmed << InvalidTitle << text << QMessageBox::Warning;
    };
    const auto exists = [](const char *row, const QString &existing, const QString &typed, const QString &trimmed) {
        QTest::newRow(row) << existing << typed << trimmed << ExistsTitle << ExistsText << QMessageBox::Critical;
    };

    // Blank rows expect an empty box afterwards, since only blanks were typed and trimming removes
    // them.
    blank("empty", QString());
    blank("blanks", QStringLiteral("     "));

    invalid("slash", "a/b", "a/b", ForbiddenCharacterText);
    invalid("absolute path", "/etc/x", "/etc/x", ForbiddenCharacterText);
    invalid("backslash", "\\", "\\", ForbiddenCharacterText);
    invalid("colon", "a:b", "a:b", ForbiddenCharacterText);
    invalid("star", "a*", "a*", ForbiddenCharacterText);
    invalid("quotation marks", "\"x\"", "\"x\"", ForbiddenCharacterText);
    // Blanks around the name are trimmed, but the control character inside it is kept and refused.
    invalid("control character", "  a\x07z ", "a\x07z", ForbiddenCharacterText);
    invalid("two dots", "..", "..", OnlyDotsText);
    invalid("dots in blanks", "  ...  ", "...", OnlyDotsText);
    // The blanks around the name are trimmed, but the invisible character in its middle is
    // refused.
    invalid("zero-width space", QStringLiteral(" Gar\u200Bden "), QStringLiteral("Gar\u200Bden"), InvisibleText);
    invalid("right-to-left override", QStringLiteral("Rechnung\u202Efdp.tlx"), QStringLiteral("Rechnung\u202Efdp.tlx"),
            InvisibleText);
    invalid("byte order mark", QStringLiteral("\uFEFF\u82B1\u56ED"), QStringLiteral("\uFEFF\u82B1\u56ED"), InvisibleText);

    // Existing names match whatever the case, non-ASCII letters included, and after trimming; the
    // box is critical, not a warning.
    exists("same case", "Garden Plan.tlx", "Garden Plan", "Garden Plan");
    exists("upper case", "Garden Plan.tlx", "GARDEN PLAN", "GARDEN PLAN");
    exists("lower case in blanks", "Garden Plan.tlx", "  garden plan ", "garden plan");
    exists("non-ASCII in another case", QStringLiteral("Ärger Ölung.tlx"), QStringLiteral("ärger ölung"),
           QStringLiteral("ärger ölung"));
    // A hidden project is never overwritten by one of the same name.
    exists("hidden project", ".Secret.tlx", ".SECRET", ".SECRET");
}

void TestWelcome::nameIsRefused()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(QString, trimmed);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(QMessageBox::Icon, icon);

    if (!existing.isEmpty())
        QVERIFY(placeProject(existing));
    // The snapshot includes any placed project, so an equal snapshot afterwards shows that a
    // refusal wrote nothing, not even over the existing file.
    const auto before = snapshot(m_program->path());
    QVERIFY(openWelcome());
    MessageBoxAnswerer answerer;
    clickCreate(typed);

    QCOMPARE(answerer.shown().size(), 1);
    verifyRefused(answerer.shown().first(), title, text, icon);
    // The box keeps the trimmed name, not what was typed.
    QCOMPARE(m_name->text(), trimmed);
    QCOMPARE(snapshot(m_program->path()), before);
}

// A pasted name longer than the box is cut at a whole character: a half
// emoji would become a different name on disk, and the second Create would
// then not see the first project.
void TestWelcome::pastedNameIsCutAtWholeCharacters_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("kept");
    const QString seedling = QStringLiteral("\U0001F331");
    // The box holds 50 UTF-16 code units and the seedling takes 2: 49 a's plus the seedling would
    // be 51, so the seedling is dropped whole and 49 remain; 48 b's plus it make exactly 50, so it
    // stays. Thirty seedlings are 60 units, cut to 25; sixty accented letters of one unit each are
    // cut to 50.
    QTest::newRow("emoji across the limit") << QString(49, QLatin1Char('a')) + seedling + QStringLiteral("zz")
                                            << QString(49, QLatin1Char('a'));
    QTest::newRow("emoji just inside") << QString(48, QLatin1Char('b')) + seedling + QStringLiteral("zz")
                                       << QString(48, QLatin1Char('b')) + seedling;
    QTest::newRow("emoji only") << seedling.repeated(30) << seedling.repeated(25);
    QTest::newRow("letters with accents") << QStringLiteral("Ä").repeated(60) << QStringLiteral("Ä").repeated(50);
}

void TestWelcome::pastedNameIsCutAtWholeCharacters()
{
    QFETCH(QString, pasted);
    QFETCH(QString, kept);

    QVERIFY(placeProject(QStringLiteral("Other.tlx")));
    // Two rounds, each in a fresh welcome window: round 0 creates the project and closes every
    // window, and round 1 pastes the same text again and must be refused.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(openWelcome());
        QGuiApplication::clipboard()->setText(pasted);
        m_name->setFocus();
        // Ctrl+V pastes from the clipboard through the line edit, so its length limit applies as
        // on a real paste.
        QTest::keyClick(m_name, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(m_name->text(), kept);

        MessageBoxAnswerer answerer;
        QTest::mouseClick(m_create, Qt::LeftButton);
        if (attempt == 0) {
            QCOMPARE(answerer.shown().size(), 0);
            verifyHandedOver(kept + QStringLiteral(".tlx"));
            // Closes the project window, so the next round opens a new welcome window with no
            // project open.
            QCOMPARE(deleteAllWindows(), QStringList());
            // Work done since, which a second Create must never replace.
            QVERIFY(TestSupport::writeFile(ProjectsFolder() + kept + QStringLiteral(".tlx"), Worked));
        } else {
            QCOMPARE(answerer.shown().size(), 1);
            verifyRefused(answerer.shown().first(), ExistsTitle, ExistsText, QMessageBox::Critical);
        }
    }
    // The file still holds the work written after round 0, and the folder holds only that file and
    // the placed Other.tlx.
    QCOMPARE(TestSupport::readFile(ProjectsFolder() + kept + QStringLiteral(".tlx")), Worked);
    QStringList files = QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden);
    // Both lists are sorted before comparing, since the order entryList gives is not what is being
    // tested.
    files.sort();
    QStringList expected{kept + QStringLiteral(".tlx"), QStringLiteral("Other.tlx")};
    expected.sort();
    QCOMPARE(files, expected);
}

void TestWelcome::hiddenFileIsListedButDoesNotBlockTheName()
{
    const QString hidden = ProjectsFolder() + QStringLiteral(".Garden Plan.tlx");
    QVERIFY(TestSupport::writeFile(hidden, "kept as it is"));
    QVERIFY(openWelcome());
    // The hidden file is listed, yet its leading dot makes it a different name from the one typed,
    // so Create goes ahead.
    QCOMPARE(rowsOf(m_list), QStringList{".Garden Plan.tlx"});

    MessageBoxAnswerer answerer;
    clickCreate(QStringLiteral("Garden Plan"));
    QCOMPARE(answerer.shown().size(), 0);
    verifyHandedOver(QStringLiteral("Garden Plan.tlx"));
    // Creating its namesake leaves the hidden file untouched.
    QCOMPARE(TestSupport::readFile(hidden), QByteArray("kept as it is"));
}

void TestWelcome::projectThatCannotBeWrittenKeepsWelcome()
{
    QVERIFY(QDir(ProjectsFolder()).removeRecursively());
    // A plain file named Projects stands where the projects folder should be, so the project file
    // cannot be created.
    const QString inTheWay = m_program->path() + QStringLiteral("/Projects");
    QVERIFY(TestSupport::writeFile(inTheWay, "not a folder"));
    QVERIFY(openWelcome());
    MessageBoxAnswerer answerer;
    clickCreate(QStringLiteral("Garden Plan"));

    QCOMPARE(answerer.shown().size(), 1);
    const ShownBox &box = answerer.shown().first();
    QCOMPARE(box.title, QStringLiteral("Project Not Created"));
    QVERIFY2(box.text.contains(QStringLiteral("Garden Plan.tlx")), qPrintable(box.text));
    // The folder is there; a file holds its name.
    QVERIFY2(box.text.contains(QDir::toNativeSeparators(inTheWay) + QStringLiteral(" is a file, not a folder.")),
             qPrintable(box.text));
    // The message must describe the file in the way, not report the folder as missing.
    QVERIFY2(!box.text.contains(QStringLiteral("does not exist")), qPrintable(box.text));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{m_welcome});
    QVERIFY(m_welcome->isVisible());
    QVERIFY(windowsOf<frmProject>().isEmpty());
    // The file in the way is neither replaced nor changed.
    QCOMPARE(TestSupport::readFile(inTheWay), QByteArray("not a folder"));
}

void TestWelcome::createdProjectIsListedInNextWelcome()
{
    QVERIFY(placeProject(QStringLiteral("Zoo.tlx")));
    QVERIFY(openWelcome());
    clickCreate(QStringLiteral("Garden Plan"));
    verifyHandedOver(QStringLiteral("Garden Plan.tlx"));

    QAction *returnToMainMenu = nullptr;
    // The menu action is found by its text, access-key ampersand included.
    for (QAction *action : windowsOf<frmProject>().first()->findChildren<QAction *>()) {
        if (action->text() == QStringLiteral("Return to &Main Menu"))
            returnToMainMenu = action;
    }
    QVERIFY(returnToMainMenu);
    // Triggering it closes the project window and brings up a new welcome window; m_welcome is
    // already null, so the new one is looked up afresh.
    returnToMainMenu->trigger();

    QVERIFY(windowsOf<frmProject>().isEmpty());
    const QList<frmProjects *> welcomes = windowsOf<frmProjects>();
    QCOMPARE(welcomes.size(), 1);
    QVERIFY(welcomes.first()->isVisible());
    const auto *list = welcomes.first()->findChild<ListControl *>(QStringLiteral("lstProjects"));
    QVERIFY(list);
    // The new project is listed next to the placed one, in sorted order.
    QCOMPARE(rowsOf(list), (QStringList{"Garden Plan.tlx", "Zoo.tlx"}));
}

void TestWelcome::doubleClickOpensThatFile_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("first") << "alpha.tlx";
    QTest::newRow("middle") << "Garden Plan.tlx";
    QTest::newRow("upper-case extension") << "PLAN.TLX";
    QTest::newRow("bar and question mark") << "Q?|A.tlx";
}

void TestWelcome::doubleClickOpensThatFile()
{
    QFETCH(QString, fileName);

    const QStringList listed{"alpha.tlx", "Garden Plan.tlx", "PLAN.TLX", "Q?|A.tlx"};
    for (const QString &name : listed)
        QVERIFY(placeProject(name, name == fileName));
    QVERIFY(openWelcome());
    // The row is found by name, so the test does not depend on how the list sorts these four
    // names.
    const int row = int(rowsOf(m_list).indexOf(fileName));
    QVERIFY(row >= 0);

    MessageBoxAnswerer answerer;
    doubleClickRow(row);
    QCOMPARE(answerer.shown().size(), 0);
    verifyHandedOver(fileName);
    // Only the chosen file holds the default tasks.
    QCOMPARE(windowsOf<frmProject>().first()->lstProjects->RowCount(), 10);
}

void TestWelcome::doubleClickBelowLastRowDoesNothing()
{
    QVERIFY(placeProject(QStringLiteral("alpha.tlx")));
    QVERIFY(placeProject(QStringLiteral("beta.tlx")));
    QVERIFY(openWelcome());

    MessageBoxAnswerer answerer;
    doubleClickRow(-1);
    QCOMPARE(answerer.shown().size(), 0);
    // Double-clicking empty space opens nothing and leaves the welcome window as it was.
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{m_welcome});
    QVERIFY(m_welcome->isVisible());
    QVERIFY(windowsOf<frmProject>().isEmpty());
}

void TestWelcome::fileThatCannotBeLoadedKeepsWelcome_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("removeAfterListing");
    QTest::addColumn<QStringList>("rowsAfter");
    // Broken.tlx is a file that is not a project; Gone.tlx is listed and then removed before the
    // double-click.
    QTest::newRow("not xml") << "Broken.tlx" << false << QStringList{"Broken.tlx", "Good.tlx"};
    QTest::newRow("gone since listed") << "Gone.tlx" << true << QStringList{"Good.tlx"};
}

void TestWelcome::fileThatCannotBeLoadedKeepsWelcome()
{
    QFETCH(QString, fileName);
    QFETCH(bool, removeAfterListing);
    QFETCH(QStringList, rowsAfter);

    QVERIFY(placeProject(QStringLiteral("Good.tlx")));
    // Written after Good.tlx is placed, so the bad file is in the folder when the list is filled.
    QVERIFY(TestSupport::writeFile(ProjectsFolder() + fileName, "not xml"));
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));
    // Removed after the window has listed it, so its row is still there to double-click.
    if (removeAfterListing)
        QVERIFY(QFile::remove(ProjectsFolder() + fileName));

    MessageBoxAnswerer answerer;
    doubleClickRow(int(rowsOf(m_list).indexOf(fileName)));

    QCOMPARE(answerer.shown().size(), 1);
    const ShownBox &box = answerer.shown().first();
    QCOMPARE(box.title, QStringLiteral("Project Not Opened"));
    // Over the window the user double-clicked in, not in a corner of the screen.
    const QPoint offCentre = box.geometry.center() - m_welcome->geometry().center();
    // The box's centre may lie at most 24 pixels, counted across plus down, from the welcome
    // window's centre.
    QVERIFY2(offCentre.manhattanLength() <= 24, qPrintable(QStringLiteral("box at %1,%2, welcome centre %3,%4")
                                                              .arg(box.geometry.x()).arg(box.geometry.y())
                                                              .arg(m_welcome->geometry().center().x())
                                                              .arg(m_welcome->geometry().center().y())));
    QVERIFY2(box.text.contains(fileName), qPrintable(box.text));
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{m_welcome});
    QVERIFY(m_welcome->isVisible());
    QVERIFY(windowsOf<frmProject>().isEmpty());
    // The list is filled again after the failure: a file that has gone drops out, and one that
    // cannot be read stays.
    QCOMPARE(rowsOf(m_list), rowsAfter);
}

void TestWelcome::openChoosesAProjectAnywhere_data()
{
    QTest::addColumn<bool>("byKey"); // Ctrl+O, else a click on the Open button
    QTest::newRow("Ctrl+O") << true;
    QTest::newRow("button") << false;
}

// A project kept outside the projects folder opens straight from the
// welcome window, through the project window's own Open dialog.
void TestWelcome::openChoosesAProjectAnywhere()
{
    QFETCH(bool, byKey);
    QVERIFY(placeProject(QStringLiteral("Listed.tlx")));
    const QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(QStringLiteral("Смета Küche 庭.tlx"));
    QVERIFY(TestSupport::writeFile(chosen, Worked));
    QList<Prompts::FileRequest> requests;
    // The answerer records each request and returns the chosen file, as if it had been picked in
    // the dialog.
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &request) {
        requests.append(request);
        return chosen;
    });
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));

    MessageBoxAnswerer answerer;
    if (byKey)
        QTest::keySequence(m_welcome, QKeySequence(Qt::CTRL | Qt::Key_O));
    else
        QTest::mouseClick(m_welcome->findChild<QPushButton *>(QStringLiteral("cmdOpen")), Qt::LeftButton);

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.constFirst().mode, Prompts::FileRequest::Mode::Open);
    QCOMPARE(requests.constFirst().title, QStringLiteral("Select Project to Load"));
    // The request's folder lacks the trailing separator that ProjectsFolder() ends with, so one is
    // added before comparing.
    QCOMPARE(requests.constFirst().folder + PathSeparator(), ProjectsFolder());
    QCOMPARE(requests.constFirst().filter, QStringLiteral("Taskmere Projects (*.tlx)"));
    QCOMPARE(answerer.shown().size(), 0);
    const QList<frmProject *> projects = windowsOf<frmProject>();
    QCOMPARE(projects.size(), 1);
    // The project keeps the path chosen, outside the projects folder.
    QCOMPARE(projects.constFirst()->ProjectFileName, chosen);
    // The title shows the file name only, not its folder.
    QCOMPARE(projects.constFirst()->windowTitle(), QStringLiteral("Taskmere: Смета Küche 庭.tlx"));
    // The chosen file holds one task, so one row shows that this file was loaded.
    QCOMPARE(projects.constFirst()->lstProjects->RowCount(), 1);
    QVERIFY(!m_welcome);
}

void TestWelcome::openCancelledKeepsWelcome()
{
    int asked = 0;
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) {
        ++asked;
        // An empty answer stands for a cancelled dialog.
        return QString();
    });
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));
    m_name->setText(QStringLiteral("Half typed"));
    MessageBoxAnswerer answerer;
    QTest::keySequence(m_welcome, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(asked, 1);
    QCOMPARE(answerer.shown().size(), 0);
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{m_welcome});
    QVERIFY(windowsOf<frmProject>().isEmpty());
    // Cancelling keeps the welcome window and what was typed in it.
    QCOMPARE(m_name->text(), QStringLiteral("Half typed"));
}

void TestWelcome::projectChosenAgainComesForward_data()
{
    QTest::addColumn<QString>("chosenIn"); // "list", "open" (through a link) or "window" (its own Open)
    QTest::newRow("welcome list") << "list";
    QTest::newRow("welcome Open, through a link") << "open";
    QTest::newRow("the project window's Open") << "window";
}

// A project open in a window is never opened a second time: its window
// comes forward as it is, unsaved changes and all.
void TestWelcome::projectChosenAgainComesForward()
{
    QFETCH(QString, chosenIn);
    const QString fileName = QStringLiteral("Küche 厨房.tlx");
    // The project starts with the default list, so toggling one task with Space leaves exactly one
    // checked row to find afterwards.
    QVERIFY(placeProject(fileName, true));
    const QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("Verknüpfung.tlx"));
    // A link to the project from outside the projects folder; every file dialog is answered with
    // this link, so it must be recognised as the same file.
    QVERIFY(QFile::link(ProjectsFolder() + fileName, link));
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) { return link; });
    QVERIFY(openWelcome());
    doubleClickRow(int(rowsOf(m_list).indexOf(fileName)));
    verifyHandedOver(fileName);
    frmProject *open = windowsOf<frmProject>().constFirst();
    QVERIFY(waitUntilActive(open));
    // Space on the task table toggles the current task and leaves the project with unsaved
    // changes.
    QTest::keyClick(open->lstProjects->findChild<QTableView *>(), Qt::Key_Space);
    QVERIFY(open->IsProjectDirty());

    // The project window's Open asks about the changes first.
    MessageBoxAnswerer answerer({QMessageBox::No});
    if (chosenIn == QLatin1String("window")) {
        QTest::keySequence(open, QKeySequence(Qt::CTRL | Qt::Key_O));
    } else {
        QVERIFY(openWelcome());
        QVERIFY(QTest::qWaitForWindowActive(m_welcome));
        if (chosenIn == QLatin1String("list"))
            doubleClickRow(int(rowsOf(m_list).indexOf(fileName)));
        else
            QTest::keySequence(m_welcome, QKeySequence(Qt::CTRL | Qt::Key_O));
        // It handed the project over to its window, and has gone.
        QVERIFY(windowsOf<frmProjects>().isEmpty());
        QVERIFY(!m_welcome);
    }

    QCOMPARE(windowsOf<frmProject>(), QList<frmProject *>{open});
    QVERIFY(waitUntilActive(open));
    // The window still holds the real path, not the link's.
    QCOMPARE(open->ProjectFileName, ProjectsFolder() + fileName);
    QVERIFY(open->IsProjectDirty());
    // The asterisk in the title marks the unsaved changes, which survive the project being chosen
    // again.
    QCOMPARE(open->windowTitle(), QStringLiteral("Taskmere: Küche 厨房.tlx*"));
    QCOMPARE(open->lstProjects->CheckedRowCount(), 1);
    // Only the project window's own Open asks about saving; choosing from the welcome window asks
    // nothing.
    QCOMPARE(answerer.titles(), chosenIn == QLatin1String("window") ? QStringList{"Save Changes?"} : QStringList());
}

// The Open button stands in the room between the list frame's title and
// the list, so no control of the window moves; it is not a Tab stop.
void TestWelcome::openButtonFitsAboveTheList()
{
    QVERIFY(openWelcome());
    const auto *open = m_welcome->findChild<QPushButton *>(QStringLiteral("cmdOpen"));
    QVERIFY(open);
    QCOMPARE(open->text(), QStringLiteral("&Open..."));
    QVERIFY(!open->toolTip().isEmpty());
    QCOMPARE(open->focusPolicy(), Qt::ClickFocus);
    const auto *frame2 = m_welcome->findChild<QGroupBox *>(QStringLiteral("Frame2"));
    QCOMPARE(open->parentWidget(), frame2);
    const QRect button = open->geometry();
    // The button lies inside the frame, above the list's top edge and no further right than the
    // list.
    QVERIFY(frame2->rect().contains(button));
    QVERIFY2(button.bottom() < m_list->geometry().top(), "the button covers the list");
    QVERIFY(button.right() <= m_list->geometry().right());
    // The title's rectangle is asked of the style the frame draws with, in the frame's
    // coordinates, which the button's geometry also uses.
    QStyleOptionGroupBox option;
    option.initFrom(frame2);
    option.text = frame2->title();
    option.subControls = QStyle::SC_GroupBoxLabel;
    const QRect title = frame2->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, frame2);
    QVERIFY2(button.left() > title.right(), "the button covers the frame's title");
}

void TestWelcome::f1SaysWhyTheGuideIsNotShown()
{
    // A guide file exists, so the only thing missing is a program to show it.
    QVERIFY(TestSupport::writeFile(HelpFilePath(), "<html><title>Guide</title></html>"));
    const QByteArray path = qgetenv("PATH");
    const QTemporaryDir noTools;
    // PATH points to an empty folder, so no program to open web pages can be found.
    qputenv("PATH", QFile::encodeName(noTools.path()));
    QVERIFY(openWelcome());
    QVERIFY(QTest::qWaitForWindowActive(m_welcome));
    MessageBoxAnswerer answerer;
    QTest::keyClick(m_welcome, Qt::Key_F1);
    // PATH is restored right after the key press, before any check can return early.
    qputenv("PATH", path);

    QCOMPARE(answerer.titles(), QStringList{"Users Guide"});
    const QString text = answerer.shown().constFirst().text;
    QVERIFY2(text.contains(QStringLiteral("There is no program to show web pages")), qPrintable(text));
    // The message gives the guide's path in native form, so it can be opened by hand.
    QVERIFY2(text.contains(QStringLiteral("Open it by hand in a web browser:\n") + QDir::toNativeSeparators(HelpFilePath())),
             qPrintable(text));
    QCOMPARE(windowsOf<frmProjects>(), QList<frmProjects *>{m_welcome});
}

// QTEST_MAIN builds a full QApplication, which the windows under test need.
QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
