/*
 * Drives the project window's File and Help commands through their keyboard shortcuts and checks
 * the unsaved-changes guard in front of each. Message boxes are answered by a
 * WindowSupport::MessageBoxAnswerer, which also records what it was shown. File dialogs go to a
 * hook set in init, which records each request in m_fileRequests and answers with m_fileAnswer.
 * Most tests open Garden Plan, tick a task so that the project has unsaved changes, then press a
 * command. They then compare the boxes shown, the bytes on disk, the title's star and the dirty
 * flag.
 */
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "shell/AppPaths.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/ProgressText.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <functional>

#include <cstdio>
#include <utility>

namespace F = ProjectFormat;
using Button = QMessageBox::StandardButton;

// The File and Help commands and the unsaved-changes guard in front of every
// way of dropping the open document.
class TestProjectCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nothingUnsavedAsksNothing_data();
    void nothingUnsavedAsksNothing();
    void returnToMainMenuAnswers_data();
    void returnToMainMenuAnswers();
    void exitAnsweredCancelKeepsEverything();
    void closeCancelledThenEditedKeepsBothChanges();
    void openAnsweredNoThenCancelledStillCountsAsUnsaved();
    void openOfTheSameFileAnsweredNoReloadsIt();
    void openOfABrokenFileKeepsTheProject();
    void openTakesTheChosenNameAsItIs();
    void saveAsToAnotherExistingFile();
    void saveAsNamesTheFileItWrites_data();
    void saveAsNamesTheFileItWrites();
    void failedSaveKeepsEverything_data();
    void failedSaveKeepsEverything();
    void saveWithNothingUnsavedWritesAgain();
    void fileChangedByAnotherProgramIsMergedAtSave();
    void fileReplacedWhileLoadingIsMergedAtSave();
    void missingGuideIsReported();
    void guideWithoutABrowserSaysWhy_data();
    void guideWithoutABrowserSaysWhy();
    void f1InTheDialogsShowsTheGuide_data();
    void f1InTheDialogsShowsTheGuide();
    void deleteWithNothingSelectedSaysSo();

private:
    // Opens the Garden Plan project window and makes it delete itself when closed.
    frmProject *openGardenPlanClosingForGood();
    // Ticks the task in the given row by making the row current and pressing Space.
    void tick(frmProject *window, int row);
    // Sends the key sequence to the project window, where the command's shortcut picks it up.
    void press(frmProject *window, QKeySequence keys) { QTest::keySequence(window, keys); }
    // Save As has no shortcut.
    void saveAs(frmProject *window)
    {
        // Triggers every action whose text matches exactly, ampersand included; if no action
        // matches, nothing happens and the test's later checks fail.
        for (QAction *action : window->findChildren<QAction *>()) {
            if (action->text() == QStringLiteral("Save Project &As"))
                action->trigger();
        }
    }

    // A new program folder for each test, created in init and destroyed in cleanup once every
    // window is gone.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    // Each file dialog request the window made during the test, in order.
    QList<Prompts::FileRequest> m_fileRequests;
    // The path given back to every file dialog; init clears it, and tests that need a file chosen
    // set it before pressing the command.
    QString m_fileAnswer;
};

void TestProjectCommands::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_fileRequests.clear();
    m_fileAnswer.clear();
    // Every file dialog the window asks for is answered here: the request is recorded and
    // m_fileAnswer is returned.
    Prompts::answerFileDialogsWith([this](const Prompts::FileRequest &request) {
        m_fileRequests.append(request);
        return m_fileAnswer;
    });
}

void TestProjectCommands::cleanup()
{
    // The hook uses this object's members, so it is removed before anything else is torn down.
    Prompts::answerFileDialogsWith({});
    // Windows are deleted before the program folder they may still be using.
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    // Compared only after the folder is reset, so a failing comparison, which returns at once,
    // still leaves nothing behind.
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestProjectCommands::openGardenPlanClosingForGood()
{
    frmProject *window = WindowSupport::openGardenPlan();
    // A null window would crash every caller, so the whole run stops here instead.
    if (!window)
        qFatal("the project window did not open");
    // As the welcome window opens it: closing it ends it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void TestProjectCommands::tick(frmProject *window, int row)
{
    // Column 1 of the row is made current, and Space on it ticks that row's task. Row 0 then saves
    // as TaskID 1 with Done="1", and row 4 becomes TaskID 5.
    QTableView *view = window->lstProjects->findChild<QTableView *>();
    view->setCurrentIndex(view->model()->index(row, 1));
    QTest::keyClick(view, Qt::Key_Space);
}

void TestProjectCommands::nothingUnsavedAsksNothing_data()
{
    QTest::addColumn<QKeySequence>("command");
    QTest::addColumn<bool>("closes");
    // With nothing unsaved, Open leaves the window in place, while Return to Main Menu and both
    // Exit keys close it.
    QTest::newRow("Open") << QKeySequence(Qt::CTRL | Qt::Key_O) << false;
    QTest::newRow("Return to Main Menu") << QKeySequence(Qt::CTRL | Qt::Key_M) << true;
    QTest::newRow("Exit") << QKeySequence(Qt::CTRL | Qt::Key_F4) << true;
    QTest::newRow("Exit, Linux key") << QKeySequence(Qt::CTRL | Qt::Key_Q) << true;
}

void TestProjectCommands::nothingUnsavedAsksNothing()
{
    QFETCH(QKeySequence, command);
    QFETCH(bool, closes);
    // Given no answers, the answerer is here only to prove that no box appears.
    WindowSupport::MessageBoxAnswerer answerer;
    // A QPointer, because the window deletes itself when it closes and a raw pointer would dangle.
    QPointer<frmProject> window = openGardenPlanClosingForGood();
    press(window, command);
    QVERIFY(answerer.shown().isEmpty());
    QCOMPARE(WindowSupport::windowsOf<frmProject>().isEmpty(), closes);
}

void TestProjectCommands::returnToMainMenuAnswers_data()
{
    QTest::addColumn<Button>("answer");
    QTest::addColumn<bool>("written");
    QTest::addColumn<bool>("returned");
    // Yes saves and returns, No returns without saving, and Cancel does neither.
    QTest::newRow("Yes") << QMessageBox::Yes << true << true;
    QTest::newRow("No") << QMessageBox::No << false << true;
    QTest::newRow("Cancel") << QMessageBox::Cancel << false << false;
}

void TestProjectCommands::returnToMainMenuAnswers()
{
    QFETCH(Button, answer);
    QFETCH(bool, written);
    QFETCH(bool, returned);
    frmProject *window = openGardenPlanClosingForGood();
    const QByteArray before = TestSupport::readFile(window->ProjectFileName);
    tick(window, 0);
    WindowSupport::MessageBoxAnswerer answerer({answer});
    press(window, QKeySequence(Qt::CTRL | Qt::Key_M));

    // Exactly one box, asking the question, with Yes as its default.
    QCOMPARE(answerer.shown().size(), 1);
    const WindowSupport::ShownBox box = answerer.shown().constFirst();
    QCOMPARE(box.title, QStringLiteral("Save Changes?"));
    QCOMPARE(box.text, QStringLiteral("Would you like to save your changes to this project?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QCOMPARE(box.defaultButton, QMessageBox::Yes);

    // Read by path rather than through the window, which has already deleted itself whenever it
    // returned.
    const QByteArray after = TestSupport::readFile(ProjectFilePath("Garden Plan"));
    QCOMPARE(after != before, written);
    // The tick of row 0 appears in the file only when Yes saved it.
    QCOMPARE(after.contains("TaskID=\"1\" Done=\"1\""), written);
    QCOMPARE(WindowSupport::windowsOf<frmProject>().isEmpty(), returned);
    // Returning leaves exactly one welcome window in place of the project window.
    QCOMPARE(WindowSupport::windowsOf<frmProjects>().size(), returned ? 1 : 0);
    // The window is only used when it did not return, because otherwise it no longer exists.
    if (!returned) {
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
        QVERIFY(window->IsProjectDirty());
    }
}

void TestProjectCommands::exitAnsweredCancelKeepsEverything()
{
    frmProject *window = openGardenPlanClosingForGood();
    tick(window, 2);
    // A snapshot of the document in memory, to show that Cancel leaves it byte for byte unchanged.
    const QByteArray document = window->XMLProject->ToBytes();
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Cancel});
    press(window, QKeySequence(Qt::CTRL | Qt::Key_F4));
    QCOMPARE(answerer.titles(), QStringList{"Save Changes?"});
    // Still the only project window, and still open.
    QCOMPARE(WindowSupport::windowsOf<frmProject>(), QList<frmProject *>{window});
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QVERIFY(window->IsProjectDirty() && window->IsProjectLoaded());
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
}

void TestProjectCommands::closeCancelledThenEditedKeepsBothChanges()
{
    frmProject *window = openGardenPlanClosingForGood();
    tick(window, 0);
    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Cancel});
        // close() returns false once Cancel has been answered.
        QVERIFY(!window->close());
    }
    // The task dialog closing activates the window again: no reload.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    // Alt+A opens the task dialog modally, so this timer acts from inside the dialog's own event
    // loop. It types a description into each new dialog exactly once and presses its Save Task
    // button.
    QTimer typist;
    QPointer<frmTask> typedInto;
    typist.callOnTimeout([&typedInto] {
        auto *dialog = qobject_cast<frmTask *>(QApplication::activeModalWidget());
        if (dialog && dialog != typedInto) {
            typedInto = dialog;
            QTest::keyClicks(dialog->findChild<QLineEdit *>("txtDescription"), QStringLiteral("Water the roses"));
            for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
                if (button->text() == QStringLiteral("&Save Task"))
                    button->click();
            }
        }
    });
    typist.start(5);
    // An access key presses its button a moment later, as a click would.
    QTest::keyClick(window, Qt::Key_A, Qt::AltModifier);
    // Waits for 11 rows: the ten Garden Plan tasks plus the new one.
    QTRY_COMPARE(window->lstProjects->RowCount(), 11);
    typist.stop();
    // Sends a reactivation to the window by hand, to show that it keeps the unsaved changes rather
    // than reloading the file.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);

    QCOMPARE(window->lstProjects->RowCount(), 11);
    // The earlier tick and the task added afterwards (TaskID 11) are both still there.
    QCOMPARE(window->ReturnTaskID(1).AttributeValue(F::Done), QStringLiteral("1"));
    QCOMPARE(window->ReturnTaskID(11).AttributeValue(F::Description), QStringLiteral("Water the roses"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
}

void TestProjectCommands::openAnsweredNoThenCancelledStillCountsAsUnsaved()
{
    frmProject *window = openGardenPlanClosingForGood();
    // Row 4 ticks TaskID 5.
    tick(window, 4);
    {
        WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
        // The guard is answered No, and the file dialog then gets m_fileAnswer as init left it.
        press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
        QCOMPARE(answerer.titles(), QStringList{"Save Changes?"});
    }
    QCOMPARE(m_fileRequests.size(), 1);
    const Prompts::FileRequest request = m_fileRequests.constFirst();
    QCOMPARE(request.mode, Prompts::FileRequest::Mode::Open);
    QCOMPARE(request.title, QStringLiteral("Select Project to Load"));
    // The request's folder lacks the trailing separator that ProjectsFolder() ends with.
    QCOMPARE(request.folder + PathSeparator(), ProjectsFolder());
    QVERIFY(request.filter.contains("*.tlx"));

    // Answering No did not undo the tick in memory.
    QCOMPARE(window->ReturnTaskID(5).AttributeValue(F::Done), QStringLiteral("1"));
    // The star and the guard agree: the changes are still unsaved, and
    // closing asks about them.
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
    QVERIFY(window->IsProjectDirty());
    WindowSupport::MessageBoxAnswerer closing({QMessageBox::Cancel});
    QVERIFY(!window->close());
    QCOMPARE(closing.titles(), QStringList{"Save Changes?"});
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
}

void TestProjectCommands::openOfTheSameFileAnsweredNoReloadsIt()
{
    frmProject *window = openGardenPlanClosingForGood();
    tick(window, 4);
    // The same file that is already open is chosen, after No has discarded the changes.
    m_fileAnswer = ProjectFilePath("Garden Plan");
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
    press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
    // The project was read again from disk: the tick on TaskID 5 is gone, row 4 is unchecked and
    // the star has gone from the title.
    QCOMPARE(window->ReturnTaskID(5).AttributeValue(F::Done), QStringLiteral("0"));
    QCOMPARE(window->lstProjects->CellCheck(4, 1), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx"));
    QVERIFY(!window->IsProjectDirty());
}

void TestProjectCommands::openOfABrokenFileKeepsTheProject()
{
    frmProject *window = openGardenPlanClosingForGood();
    tick(window, 1);
    const QByteArray document = window->XMLProject->ToBytes();
    m_fileAnswer = ProjectsFolder() + "Broken.tlx";
    // A file that the window refuses to open, as the "Project Not Opened" box below shows.
    QVERIFY(TestSupport::writeFile(m_fileAnswer, "<P NextTaskID=\"1\"><Task TaskID=\"1\"/></P>"));
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
    press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
    // After No, the failed load is reported in a second box that names the file.
    QCOMPARE(answerer.titles(), (QStringList{"Save Changes?", "Project Not Opened"}));
    QVERIFY(answerer.shown().at(1).text.contains("Broken.tlx"));
    // The open project is kept whole: its file name, its bytes, the tick on row 1 and the star.
    QCOMPARE(window->ProjectFileName, ProjectFilePath("Garden Plan"));
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QCOMPARE(window->lstProjects->CellCheck(1, 1), 1);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
}

void TestProjectCommands::openTakesTheChosenNameAsItIs()
{
    frmProject *window = openGardenPlanClosingForGood();
    // A name without the extension, holding a document that loads.
    m_fileAnswer = ProjectsFolder() + "plain";
    QVERIFY(TestSupport::writeFile(m_fileAnswer, "<P NextTaskID=\"1\"/>"));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_O));
    QCOMPARE(window->ProjectFileName, m_fileAnswer);
    // The chosen name is kept as it is, with no ".tlx" added in either the path or the title.
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: plain"));
}

void TestProjectCommands::saveAsToAnotherExistingFile()
{
    QVERIFY(CreateProject(QStringLiteral("Other"), false));
    const QByteArray otherBefore = TestSupport::readFile(ProjectFilePath("Other"));
    frmProject *window = openGardenPlanClosingForGood();
    const QByteArray gardenBefore = TestSupport::readFile(window->ProjectFileName);
    tick(window, 0);
    m_fileAnswer = ProjectFilePath("Other");
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    saveAs(window);
    // Choosing an existing file asks before replacing it, with No as the default.
    QCOMPARE(answerer.titles(), QStringList{"Replace File?"});
    QCOMPARE(answerer.shown().constFirst().defaultButton, QMessageBox::No);
    QCOMPARE(m_fileRequests.size(), 1);
    // Save As asks for its file with a Save-mode dialog that starts in the projects folder.
    QCOMPARE(m_fileRequests.constFirst().mode, Prompts::FileRequest::Mode::Save);
    QCOMPARE(m_fileRequests.constFirst().title, QStringLiteral("Save Project as..."));
    QCOMPARE(m_fileRequests.constFirst().folder + PathSeparator(), ProjectsFolder());

    // The window now works on Other, with nothing left unsaved.
    QCOMPARE(window->ProjectFileName, ProjectFilePath("Other"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Other.tlx"));
    QVERIFY(!window->IsProjectDirty());
    const QByteArray otherAfter = TestSupport::readFile(ProjectFilePath("Other"));
    QVERIFY(otherAfter != otherBefore);
    // Other now holds Garden Plan's content, project name included, together with the tick on
    // TaskID 1.
    QVERIFY(otherAfter.contains("ProjectName=\"Garden Plan\""));
    QVERIFY(otherAfter.contains("TaskID=\"1\" Done=\"1\""));
    // The tick was written only to Other, so Garden Plan's own file is unchanged.
    QCOMPARE(TestSupport::readFile(ProjectFilePath("Garden Plan")), gardenBefore);
}

void TestProjectCommands::saveAsNamesTheFileItWrites_data()
{
    QTest::addColumn<QString>("existing"); // a project there before, if any
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Button>("answer");    // to "Replace File?"; NoButton: not asked
    QTest::addColumn<QString>("written");  // empty: nothing written
    // ".tlx" is added unless the typed name already ends in it in some case: "plan.v2" becomes
    // "plan.v2.tlx", while "PLAN.TLX" is kept as typed.
    QTest::newRow("no extension") << "" << "Copy" << Button::NoButton << "Copy.tlx";
    QTest::newRow("version number") << "" << "Garden v1.5" << Button::NoButton << "Garden v1.5.tlx";
    QTest::newRow("dotted number") << "" << "Plan 2.0" << Button::NoButton << "Plan 2.0.tlx";
    QTest::newRow("other extension") << "" << "plan.v2" << Button::NoButton << "plan.v2.tlx";
    QTest::newRow("extension in capitals") << "" << "PLAN.TLX" << Button::NoButton << "PLAN.TLX";
    QTest::newRow("non-ASCII") << "" << QStringLiteral("Gärten 2.0 \U0001F331") << Button::NoButton
                               << QStringLiteral("Gärten 2.0 \U0001F331.tlx");
    QTest::newRow("taken once the extension is added, replaced")
        << "Plan 2.0.tlx" << "Plan 2.0" << Button::Yes << "Plan 2.0.tlx";
    QTest::newRow("taken once the extension is added, kept") << "Plan 2.0.tlx" << "Plan 2.0" << Button::No << "";
    // Names are matched to existing files without regard to case: typing "EDGE" finds edge.tlx,
    // asks about it, and writes under the existing spelling.
    QTest::newRow("same name in other case, replaced") << "edge.tlx" << "EDGE" << Button::Yes << "edge.tlx";
    QTest::newRow("same name and extension in other case, kept") << "edge.tlx" << "Edge.TLX" << Button::No << "";
    // Case matching also covers non-ASCII letters, so "ÖLMÜHLE" finds "Ölmühle.tlx".
    QTest::newRow("non-ASCII in other case, replaced")
        << QStringLiteral("Ölmühle.tlx") << QStringLiteral("ÖLMÜHLE") << Button::Yes << QStringLiteral("Ölmühle.tlx");
}

void TestProjectCommands::saveAsNamesTheFileItWrites()
{
    QFETCH(QString, existing);
    QFETCH(QString, typed);
    QFETCH(Button, answer);
    QFETCH(QString, written);

    // Contents that differ from any project, so an overwrite of the existing file shows.
    const QByteArray earlier = "<Earlier NextTaskID=\"1\"/>";
    if (!existing.isEmpty())
        QVERIFY(TestSupport::writeFile(ProjectsFolder() + existing, earlier));
    frmProject *window = openGardenPlanClosingForGood();
    const QString garden = window->ProjectFileName;
    tick(window, 1);
    const QByteArray document = window->XMLProject->ToBytes();
    // The typed name goes into the projects folder exactly as typed.
    m_fileAnswer = ProjectsFolder() + typed;

    WindowSupport::MessageBoxAnswerer answerer({answer});
    saveAs(window);
    if (answer == Button::NoButton) {
        QCOMPARE(answerer.titles(), QStringList());
    } else {
        QCOMPARE(answerer.titles(), QStringList{"Replace File?"});
        const WindowSupport::ShownBox &box = answerer.shown().constFirst();
        // The question names the file already on disk in its own case, not as typed.
        QVERIFY2(box.text.contains(QDir::toNativeSeparators(ProjectsFolder() + existing)), qPrintable(box.text));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::No);
    }

    // The expected folder listing: the Garden Plan file, the existing file if any, and the written
    // file if it is a new name.
    QStringList files{FileNameOf(garden)};
    if (!existing.isEmpty())
        files.append(existing);
    if (!written.isEmpty() && !files.contains(written))
        files.append(written);
    files.sort(Qt::CaseInsensitive);
    // Never a twin that differs only in case, never a name without the extension.
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase), files);
    // When the replacement is declined, nothing changes: same file name, the existing file keeps
    // its earlier bytes, and the changes stay unsaved.
    if (written.isEmpty()) {
        QCOMPARE(window->ProjectFileName, garden);
        QCOMPARE(TestSupport::readFile(ProjectsFolder() + existing), earlier);
        QVERIFY(window->IsProjectDirty());
        return;
    }
    QCOMPARE(window->ProjectFileName, ProjectsFolder() + written);
    // The written file holds exactly the document as it stood after the tick.
    QCOMPARE(TestSupport::readFile(ProjectsFolder() + written), document);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: ") + written);
    // At once, so a printout made now pairs the new path with the new name.
    QCOMPARE(window->ProgressText(), ProgressLine(ProjectsFolder() + written, 1, 10));
}

void TestProjectCommands::failedSaveKeepsEverything_data()
{
    QTest::addColumn<QKeySequence>("command");
    QTest::addColumn<QStringList>("boxes");
    const QStringList askedThenRefused = {"Save Changes?", "Project Not Saved"};
    // Save shows only the error, while the other commands first ask to save (answered Yes) and
    // then report the failure.
    QTest::newRow("Save") << QKeySequence(Qt::CTRL | Qt::Key_S) << QStringList{"Project Not Saved"};
    QTest::newRow("Return to Main Menu") << QKeySequence(Qt::CTRL | Qt::Key_M) << askedThenRefused;
    QTest::newRow("Exit") << QKeySequence(Qt::CTRL | Qt::Key_Q) << askedThenRefused;
    QTest::newRow("Open") << QKeySequence(Qt::CTRL | Qt::Key_O) << askedThenRefused;
}

void TestProjectCommands::failedSaveKeepsEverything()
{
    QFETCH(QKeySequence, command);
    QFETCH(QStringList, boxes);
    frmProject *window = openGardenPlanClosingForGood();
    tick(window, 3);
    const QByteArray document = window->XMLProject->ToBytes();
    // The file's place became a folder while the project was open.
    QVERIFY(QFile::remove(window->ProjectFileName));
    QVERIFY(QDir().mkdir(window->ProjectFileName));
    // Gives Open a file to choose if it ever reached the file dialog; the check below expects that
    // it never does.
    m_fileAnswer = ProjectFilePath("Other");

    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    press(window, command);
    QCOMPARE(answerer.titles(), boxes);
    // The error names the project file in native form.
    QVERIFY2(answerer.shown().constLast().text.contains(QDir::toNativeSeparators(window->ProjectFileName)),
             qPrintable(answerer.shown().constLast().text));
    QCOMPARE(WindowSupport::windowsOf<frmProject>(), QList<frmProject *>{window});
    QVERIFY(WindowSupport::windowsOf<frmProjects>().isEmpty());
    // A failed save stops Open before it asks for a file.
    QVERIFY(m_fileRequests.isEmpty());
    QVERIFY(window->IsProjectDirty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
    QCOMPARE(window->XMLProject->ToBytes(), document);
    // The folder is left where it is.
    QVERIFY(QFileInfo(window->ProjectFileName).isDir());
}

void TestProjectCommands::saveWithNothingUnsavedWritesAgain()
{
    frmProject *window = openGardenPlanClosingForGood();
    // A stamp of the file's identity and change time, taken before the save.
    const FileStamp before = StampOf(window->ProjectFileName);
    WindowSupport::MessageBoxAnswerer answerer;
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(answerer.shown().isEmpty());
    const FileStamp after = StampOf(window->ProjectFileName);
    // A save with nothing unsaved still writes, which shows as a new file identity or a new change
    // time.
    QVERIFY(after.fileId != before.fileId || after.changedNs != before.changedNs);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx"));
}

// Save keeps what another program saved meanwhile as well as this
// window's changes: nobody is asked to overwrite the one or drop the other.
void TestProjectCommands::fileChangedByAnotherProgramIsMergedAtSave()
{
    frmProject *window = openGardenPlanClosingForGood();
    tick(window, 0);
    // The other program ticks the last task.
    QByteArray otherVersion = TestSupport::readFile(window->ProjectFileName);
    // Finds the last task's Done="0", which is 8 bytes long, and turns it into Done="1" as the
    // other program's change.
    const qsizetype lastDone = otherVersion.lastIndexOf("Done=\"0\"");
    QVERIFY(lastDone > 0);
    otherVersion.replace(lastDone, 8, "Done=\"1\"");
    QVERIFY(TestSupport::writeFile(window->ProjectFileName, otherVersion));

    WindowSupport::MessageBoxAnswerer answerer;
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    // Saving asks nothing, although the file on disk changed.
    QVERIFY(answerer.shown().isEmpty());
    ProjectDocument saved;
    QVERIFY(saved.LoadFromFile(window->ProjectFileName));
    // Both ticks survive the save: task 0 from this window and task 9 from the other program.
    QCOMPARE(saved.ChildCount(), 10);
    QCOMPARE(saved.ChildAt(0).AttributeValue(ProjectFormat::Done), QStringLiteral("1"));
    QCOMPARE(saved.ChildAt(9).AttributeValue(ProjectFormat::Done), QStringLiteral("1"));
    // The window's document is now what was saved.
    QCOMPARE(window->XMLProject->ToBytes(), saved.ToBytes());
    QVERIFY(!window->IsProjectDirty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx"));

    // Once saved, the window's own file merges nothing.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(answerer.shown().isEmpty());
    // The file is written back byte for byte as before.
    QCOMPARE(TestSupport::readFile(window->ProjectFileName), saved.ToBytes());
}

// Another program's save that replaces the file while it is being read is
// merged in: the window knows the file it read, not the one that took its
// name afterwards.
void TestProjectCommands::fileReplacedWhileLoadingIsMergedAtSave()
{
    QVERIFY(CreateProject(QStringLiteral("Garden Plan"), true));
    const QString path = ProjectFilePath(QStringLiteral("Küchenplan 台所"));
    // A project with three tasks and non-ASCII names in its path and text, so the path has to be
    // encoded to reach the file.
    const QByteArray read = "<?xml version=\"1.0\"?>\n<TaskmereProject ProjectName=\"Küchenplan 台所\" NextTaskID=\"4\">\n"
                            "\t<Task Description=\"Töpfe spülen\" Details=\"\" Done=\"0\" TaskID=\"1\" />\n"
                            "\t<Task Description=\"Купить хлеб\" Details=\"\" Done=\"1\" TaskID=\"2\" />\n"
                            "\t<Task Description=\"お茶\" Details=\"\" Done=\"0\" TaskID=\"3\" />\n"
                            "</TaskmereProject>\n";
    // The other program's version differs only in the description of task 1.
    const QByteArray otherVersion = QByteArray(read).replace("Töpfe spülen", "Töpfe spülen (anderes Programm)");
    QVERIFY(TestSupport::writeFile(path, read));

    auto *window = new frmProject;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->ProjectFileName = path;
    // The list is filled once the file has been read: the other program
    // saves just then, writing a new file and renaming it over the old one.
    QAbstractItemModel *model = window->lstProjects->findChild<QTableView *>()->model();
    bool replaced = false;
    // Runs when the list is filled from the file just read. std::exchange returns the old flag, so
    // the body runs only on the first reset.
    const QMetaObject::Connection hook = connect(model, &QAbstractItemModel::modelReset, this, [&] {
        if (std::exchange(replaced, true))
            return;
        // Writes a sibling file and renames it over the project, so a new file takes the project's
        // name while the window holds what it read from the old one.
        const QString fresh = path + QStringLiteral(".neu");
        QVERIFY(TestSupport::writeFile(fresh, otherVersion));
        QVERIFY(::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
    });
    QVERIFY(window->LoadProject());
    // Later resets of the list should not fire the hook.
    disconnect(hook);
    QVERIFY(replaced);
    window->show();
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    // The window shows the task as it was read, not the replacement.
    QCOMPARE(window->lstProjects->CellText(0, 2), QStringLiteral("Töpfe spülen"));

    // Row 2 ticks TaskID 3.
    tick(window, 2);
    WindowSupport::MessageBoxAnswerer answerer;
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(answerer.titles(), QStringList());
    ProjectDocument saved;
    QVERIFY(saved.LoadFromFile(path));
    // The save merges the other program's description with this window's tick, and the list shows
    // the merged text.
    QCOMPARE(saved.ReadTask(1)->description, QStringLiteral("Töpfe spülen (anderes Programm)"));
    QCOMPARE(saved.ReadTask(3)->done, 1);
    QCOMPARE(window->lstProjects->CellText(0, 2), QStringLiteral("Töpfe spülen (anderes Programm)"));
    QVERIFY(!window->IsProjectDirty());
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx"));
}

void TestProjectCommands::missingGuideIsReported()
{
    frmProject *window = openGardenPlanClosingForGood();
    WindowSupport::MessageBoxAnswerer answerer;
    // This test writes no guide file, so F1 reports it with a box that names the guide's path.
    press(window, QKeySequence(Qt::Key_F1));
    QCOMPARE(answerer.titles(), QStringList{"Users Guide"});
    QVERIFY(answerer.shown().constFirst().text.contains(QDir::toNativeSeparators(HelpFilePath())));
}

void TestProjectCommands::guideWithoutABrowserSaysWhy_data()
{
    // The desktop's opener: missing, or a script ending with this status.
    QTest::addColumn<int>("openerStatus"); // -1: no opener at all
    QTest::addColumn<QString>("why");
    // Without any xdg-open on PATH, the message names the opener it looked for.
    QTest::newRow("no opener") << -1 << "There is no program to show web pages: xdg-open";
    // The script's exit status 3 means no browser is set, 4 means one was set but failed to start,
    // and 0 means the guide was shown and no box follows.
    QTest::newRow("no browser") << 3 << "There is no program to show web pages: the desktop has none set";
    QTest::newRow("browser failed") << 4 << "The program chosen to show web pages could not be started.";
    QTest::newRow("shown") << 0 << "";
}

// F1 always ends in the guide or in a message that says why not and where
// the guide is; the opener is never left behind.
void TestProjectCommands::guideWithoutABrowserSaysWhy()
{
    QFETCH(int, openerStatus);
    QFETCH(QString, why);
    // A guide is present, so only the opener decides what happens.
    QVERIFY(TestSupport::writeFile(HelpFilePath(), "<html><title>Guide</title></html>"));
    const QTemporaryDir tools;
    const QString pidFile = tools.filePath(QStringLiteral("pid"));
    if (openerStatus >= 0) {
        const QString opener = tools.filePath(QStringLiteral("xdg-open"));
        // The script writes its own process id to pidFile and then exits with the given status.
        QVERIFY(TestSupport::writeFile(opener, "#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'\nexit "
                                                   + QByteArray::number(openerStatus) + "\n"));
        // The script needs the owner's execute permission to be run as a program.
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    // The test's own tools only: the system may have a real opener.
    qputenv("PATH", QFile::encodeName(tools.path()));
    frmProject *window = openGardenPlanClosingForGood();
    WindowSupport::MessageBoxAnswerer answerer;
    press(window, QKeySequence(Qt::Key_F1));
    // PATH is restored right after the press, before any check can fail and return early.
    qputenv("PATH", path);

    if (openerStatus >= 0) {
        // Waits until the script has run and written its process id.
        QTRY_VERIFY(!TestSupport::readFile(pidFile).isEmpty());
        // Ended and waited for: not even a finished process remains.
        QTRY_VERIFY(!QFile::exists(QStringLiteral("/proc/") + QString::fromLatin1(TestSupport::readFile(pidFile).trimmed())));
    }
    if (why.isEmpty()) {
        // Waits a little longer to be sure that no box comes late.
        QTest::qWait(100);
        QCOMPARE(answerer.shown().size(), 0);
        return;
    }
    // QTRY, because the box can appear only once the opener has finished.
    QTRY_COMPARE(answerer.titles(), QStringList{"Users Guide"});
    const WindowSupport::ShownBox &box = answerer.shown().constFirst();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // The message starts with a fixed sentence followed by the reason, and ends with the guide's
    // path.
    QVERIFY2(box.text.startsWith(QStringLiteral("The users guide could not be shown. ") + why), qPrintable(box.text));
    QVERIFY2(box.text.endsWith(QStringLiteral("Open it by hand in a web browser:\n") + QDir::toNativeSeparators(HelpFilePath())),
             qPrintable(box.text));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx"));
}

void TestProjectCommands::f1InTheDialogsShowsTheGuide_data()
{
    QTest::addColumn<QKeySequence>("opens");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("withOpener");
    // Alt+A opens a new task, Alt+E edits the current one, and F12 opens About; the last row has
    // no opener on PATH.
    QTest::newRow("Task Details, new task") << QKeySequence(Qt::ALT | Qt::Key_A) << "Task Details" << true;
    QTest::newRow("Task Details, edited task") << QKeySequence(Qt::ALT | Qt::Key_E) << "Task Details" << true;
    QTest::newRow("About") << QKeySequence(Qt::Key_F12) << "About Taskmere" << true;
    QTest::newRow("Task Details, no opener") << QKeySequence(Qt::ALT | Qt::Key_E) << "Task Details" << false;
}

// F1 works in the dialogs as in the main windows: the guide goes to the
// desktop's opener, or a message over the dialog says why not; the
// dialog stays open with what was typed in it.
void TestProjectCommands::f1InTheDialogsShowsTheGuide()
{
    QFETCH(QKeySequence, opens);
    QFETCH(QString, caption);
    QFETCH(bool, withOpener);
    QVERIFY(TestSupport::writeFile(HelpFilePath(), "<html><title>Guide</title></html>"));
    const QTemporaryDir tools;
    const QString record = tools.filePath(QStringLiteral("record"));
    if (withOpener) {
        const QString opener = tools.filePath(QStringLiteral("xdg-open"));
        // This opener writes its first argument to the record file.
        QVERIFY(TestSupport::writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" > '" + QFile::encodeName(record) + "'\n"));
        QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(tools.path()));
    frmProject *window = openGardenPlanClosingForGood();
    WindowSupport::MessageBoxAnswerer answerer;
    QString shown;
    QString typed;
    bool backInTheDialog = false;
    // Acts once the dialog is up, from inside its own event loop.
    QTimer poll;
    // Runs from inside the dialog's modal loop. It returns early if the dialog was already
    // handled, if there is no modal dialog, if the modal widget is a message box, or if the dialog
    // is not yet active.
    poll.callOnTimeout(this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!shown.isEmpty() || !dialog || qobject_cast<QMessageBox *>(dialog) || QApplication::activeWindow() != dialog)
            return;
        shown = dialog->windowTitle();
        auto *box = dialog->findChild<QLineEdit *>(QStringLiteral("txtDescription"));
        // Only the task dialog has a description field; About has none.
        if (box)
            box->insert(QStringLiteral("Grüße"));
        // F1 goes to the focused widget, or to the dialog if nothing has focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_F1);
        if (withOpener)
            QTRY_VERIFY(!TestSupport::readFile(record).isEmpty());
        else
            QTRY_COMPARE(answerer.titles(), QStringList{"Users Guide"});
        // After F1 the dialog must become the modal widget again and still be visible.
        backInTheDialog = QTest::qWaitFor([dialog] { return QApplication::activeModalWidget() == dialog; })
                          && dialog->isVisible();
        if (box)
            typed = box->text();
        // Closes the dialog so that the press in the test body can return.
        dialog->reject();
    });
    poll.start(5);
    press(window, opens);
    // A button's access key presses it a moment later.
    QTRY_VERIFY(!shown.isEmpty());
    qputenv("PATH", path);
    poll.stop();
    // The caption shows which dialog the key opened.
    QCOMPARE(shown, caption);
    // F1 leaves the dialog open, and what was typed in it.
    QVERIFY(backInTheDialog);
    if (caption == QLatin1String("Task Details"))
        QVERIFY2(typed.endsWith(QStringLiteral("Grüße")), qPrintable(typed));
    if (withOpener) {
        // The opener was given the guide as a file URL, in encoded form.
        QCOMPARE(TestSupport::readFile(record).trimmed(), QUrl::fromLocalFile(HelpFilePath()).toEncoded());
        QCOMPARE(answerer.shown().size(), 0);
    } else {
        QVERIFY(answerer.shown().constFirst().text.contains(QStringLiteral("There is no program to show web pages")));
        QVERIFY(answerer.shown().constFirst().text.contains(QDir::toNativeSeparators(HelpFilePath())));
    }
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx"));
}

// Delete, or Remove Selected Task(s), with no task selected asks nothing
// and removes nothing, but says so where the progress line stands, which
// comes back once the progress changes.
void TestProjectCommands::deleteWithNothingSelectedSaysSo()
{
    frmProject *window = openGardenPlanClosingForGood();
    // The progress line's label inside the progress panel.
    auto *progress = window->findChild<ProgressPanel *>()->findChild<QLabel *>();
    QTableView *view = window->lstProjects->findChild<QTableView *>();
    // Ctrl+Space takes the current task out of the selection, which leaves none.
    QTest::keyClick(view, Qt::Key_Space, Qt::ControlModifier);
    QVERIFY(window->lstProjects->SelectedRows().empty());
    // The current row is still 0 even though nothing is selected.
    QCOMPARE(window->lstProjects->CurrentRow(), 0);
    WindowSupport::MessageBoxAnswerer answerer;
    // Both ways of removing a task, the Delete key on the list and the Alt+R access key, get the
    // same checks.
    for (const auto &remove : {std::function<void()>([view] { QTest::keyClick(view, Qt::Key_Delete); }),
                               std::function<void()>([this, window] { press(window, QKeySequence(Qt::ALT | Qt::Key_R)); })}) {
        remove();
        QCOMPARE(answerer.shown().size(), 0);
        QCOMPARE(window->lstProjects->RowCount(), 10);
        QVERIFY(!window->IsProjectDirty());
        QCOMPARE(progress->text(), QStringLiteral("Nothing removed: no task is selected."));
        // No accessible name is set on the label itself.
        QCOMPARE(progress->accessibleName(), QString());
        // What the screen shows is what a screen reader reads of the label.
        QAccessibleInterface *label = QAccessible::queryAccessibleInterface(progress);
        QCOMPARE(label->text(QAccessible::Name), progress->text());
    }
    // Behind the message, the window's progress text is still the progress line.
    QCOMPARE(window->ProgressText(), QStringLiteral("Garden Plan Progress (0/10 - 0%)"));
    tick(window, 3);
    // The tick changes the progress to 1 of 10, which is 10%, and the progress line replaces the
    // message.
    QCOMPARE(progress->text(), QStringLiteral("Garden Plan Progress (1/10 - 10%)"));
}

QTEST_MAIN(TestProjectCommands)
#include "tst_projectcommands.moc"
