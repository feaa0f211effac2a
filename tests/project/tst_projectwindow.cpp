/*
 * Drives frmProject windows against project files written into a fresh program folder for each
 * test. openProject shows a window with ProjectFileName set and calls LoadProject itself only when
 * the window does not become active. The tests then read the list, the progress text and panel,
 * the caption and the document, and press keys on the list's table view. Other tests cover files
 * the window refuses, the buttons and menus of an unloaded window, and the pixel layout at the
 * minimum size and after widening.
 */
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/frmProject.h"

#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTableView>

namespace F = ProjectFormat;

// The project window: loading, progress, ticking, the caption and layout.
class TestProjectWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void loadShowsTasksInFileOrder();
    void captionAndLabelFromTheFileName_data();
    void captionAndLabelFromTheFileName();
    void tickingUpdatesDocumentProgressAndCaption();
    void fillCoversTheUnroundedShare();
    void labelWiderThanThePanelHidesTheBar();
    void activationDoesNotReload();
    void refusedFileLeavesTheWindowConsistent_data();
    void refusedFileLeavesTheWindowConsistent();
    void controlsMenusAndShortcuts();
    void layoutAtMinimumAndWidened();

private:
    frmProject *openProject(const QString &path);
    QTableView *view(frmProject *window) { return window->lstProjects->findChild<QTableView *>(); }

    std::unique_ptr<TestSupport::ProgramFolder> m_program;
};

void TestProjectWindow::init()
{
    // A new folder for each test, so files written by one test never reach another.
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestProjectWindow::cleanup()
{
    // The windows go first, and the comparison comes last so that a failure cannot skip removing
    // the folder.
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestProjectWindow::openProject(const QString &path)
{
    // The window is left for cleanup to delete along with all the others.
    auto *window = new frmProject;
    window->ProjectFileName = path;
    window->show();
    // If the window does not become active, LoadProject is called here directly so that the test
    // still works on a loaded window.
    if (!QTest::qWaitForWindowActive(window))
        window->LoadProject();
    return window;
}

void TestProjectWindow::loadShowsTasksInFileOrder()
{
    const QString path = ProjectsFolder() + "Mixed.tlx";
    // The root element is P, the ids are out of order, and one description contains a bar. The
    // list must keep the file's order, with RowData carrying each id.
    QVERIFY(TestSupport::writeFile(path, R"(<P ProjectName="Mixed" NextTaskID="20">
        <Task Description="first" Details="" Done="1" TaskID="4"/>
        <Task Description="second | with bar" Details="n" Done="0" TaskID="2"/>
        <Task Description="third" Details="" Done="1" TaskID="19"/></P>)"));
    frmProject *window = openProject(path);
    QVERIFY(window->IsProjectLoaded());
    QVERIFY(!window->IsProjectDirty());
    ListControl *list = window->lstProjects;
    QCOMPARE(list->RowCount(), 3);
    const QStringList texts = {list->CellText(0, 2), list->CellText(1, 2), list->CellText(2, 2)};
    QCOMPARE(texts, (QStringList{"first", "second | with bar", "third"}));
    QCOMPARE((QList<int>{list->CellCheck(0, 1), list->CellCheck(1, 1), list->CellCheck(2, 1)}), (QList<int>{1, 0, 1}));
    QCOMPARE((QList<int>{list->RowData(0), list->RowData(1), list->RowData(2)}), (QList<int>{4, 2, 19}));
    // Two of three done is 66.7%, which is shown as 67%.
    QCOMPARE(window->ProgressText(), QStringLiteral("Mixed Progress (2/3 - 67%)"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Mixed.tlx"));
    QCOMPARE(window->ReturnTaskID(19).AttributeValue(F::Description), QStringLiteral("third"));
    // No task has id 3, so the lookup returns a null element.
    QVERIFY(window->ReturnTaskID(3).isNull());
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view(window)));
}

void TestProjectWindow::captionAndLabelFromTheFileName_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("label");
    // The progress name drops the extension whatever its case, and both ".tlx" parts of
    // "a.tlx.b.tlx", leaving "a.b". The caption keeps the file name as written.
    QTest::newRow("upper-case extension") << "Plan.TLX" << "Plan Progress (0/0 - 0%)";
    QTest::newRow("extension twice") << "a.tlx.b.tlx" << "a.b Progress (0/0 - 0%)";
}

void TestProjectWindow::captionAndLabelFromTheFileName()
{
    QFETCH(QString, fileName);
    QFETCH(QString, label);
    const QString path = ProjectsFolder() + fileName;
    QVERIFY(TestSupport::writeFile(path, "<P NextTaskID=\"1\"/>"));
    frmProject *window = openProject(path);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: ") + fileName);
    QCOMPARE(window->ProgressText(), label);
    // With no tasks the progress shows 0/0 and 0%, and the panel draws no fill.
    QVERIFY(window->findChild<ProgressPanel *>()->fillGeometry().isEmpty());
}

void TestProjectWindow::tickingUpdatesDocumentProgressAndCaption()
{
    QVERIFY(CreateProject(QStringLiteral("Garden Plan"), true));
    frmProject *window = openProject(ProjectFilePath("Garden Plan"));
    // The project created here has ten tasks, none of them done.
    QCOMPARE(window->ProgressText(), QStringLiteral("Garden Plan Progress (0/10 - 0%)"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx"));

    QTableView *tree = view(window);
    tree->setCurrentIndex(tree->model()->index(0, 1));
    QTest::keyClick(tree, Qt::Key_Space);
    const TaskElement first = window->ReturnTaskID(1);
    QCOMPARE(first.AttributeValue(F::Done), QStringLiteral("1"));
    // After the tick the task's attributes are in this order, with Done last.
    QCOMPARE(first.AttributeNames(), (QStringList{"Description", "Details", "TaskID", "Done"}));
    QCOMPARE(window->ProgressText(), QStringLiteral("Garden Plan Progress (1/10 - 10%)"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
    QVERIFY(window->IsProjectDirty());

    tree->setCurrentIndex(tree->model()->index(3, 1));
    // Two presses on row 3 tick task 4 and then clear it again. Progress returns to 1/10, and the
    // caption keeps its asterisk from task 1's tick.
    QTest::keyClick(tree, Qt::Key_Space);
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(window->ReturnTaskID(4).AttributeValue(F::Done), QStringLiteral("0"));
    QCOMPARE(window->ProgressText(), QStringLiteral("Garden Plan Progress (1/10 - 10%)"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Garden Plan.tlx*"));
    // Nothing reaches the file before a save.
    ProjectDocument onDisk;
    QVERIFY(onDisk.LoadFromFile(ProjectFilePath("Garden Plan")));
    QCOMPARE(onDisk.FindTask(1).AttributeValue(F::Done), QStringLiteral("0"));
}

// One of eight done is 12.5%. The label rounds it to 13%, but the fill must cover 12.5% of the
// bar. With a bar wider than 100 pixels the two differ: a 400-pixel bar gets a fill of 50 rather
// than 52.
void TestProjectWindow::fillCoversTheUnroundedShare()
{
    QByteArray tasks;
    for (int id = 1; id <= 8; ++id)
        tasks += "<Task Description=\"t\" Details=\"\" Done=\"" + QByteArray(id == 1 ? "1" : "0") + "\" TaskID=\""
                 + QByteArray::number(id) + "\"/>";
    const QString path = ProjectsFolder() + "Eighth.tlx";
    QVERIFY(TestSupport::writeFile(path, "<P NextTaskID=\"9\">" + tasks + "</P>"));
    frmProject *window = openProject(path);
    QCOMPARE(window->ProgressText(), QStringLiteral("Eighth Progress (1/8 - 13%)"));
    const auto *panel = window->findChild<ProgressPanel *>();
    const QRect bar = panel->barGeometry();
    const QRect fill = panel->fillGeometry();
    QVERIFY(bar.width() > 100);
    QCOMPARE(fill.left(), bar.left());
    QCOMPARE(fill.width(), qRound(bar.width() * 0.125));
}

void TestProjectWindow::labelWiderThanThePanelHidesTheBar()
{
    // A name of 120 letters makes the label wider than the panel, and then neither the bar nor the
    // fill is drawn.
    const QString path = ProjectsFolder() + QString(120, QLatin1Char('W')) + ".tlx";
    QVERIFY(TestSupport::writeFile(path, "<P NextTaskID=\"2\"><Task Description=\"t\" Details=\"\" Done=\"1\" TaskID=\"1\"/></P>"));
    frmProject *window = openProject(path);
    const auto *panel = window->findChild<ProgressPanel *>();
    QVERIFY(panel->barGeometry().isEmpty());
    QVERIFY(panel->fillGeometry().isEmpty());
    // Wide enough again, the bar comes back with its fill.
    window->resize(window->width() + 1200, window->height());
    QTRY_VERIFY(!panel->barGeometry().isEmpty());
    // The only task is done, so once the bar is back its fill covers all of it.
    QCOMPARE(panel->fillGeometry().width(), panel->barGeometry().width());
}

void TestProjectWindow::activationDoesNotReload()
{
    QVERIFY(CreateProject(QStringLiteral("Stay"), true));
    frmProject *window = openProject(ProjectFilePath("Stay"));
    QTableView *tree = view(window);
    tree->setCurrentIndex(tree->model()->index(2, 0));
    // Ticks task 3 in row 2 without saving it.
    QTest::keyClick(tree, Qt::Key_Space);
    QVERIFY(window->IsProjectDirty());

    // A dialog closing over the window activates it again.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activate);
    // Neither the activation nor a direct LoadProject on a loaded window rereads the file, so the
    // unsaved tick on task 3 and the asterisk remain.
    QVERIFY(window->LoadProject());
    QCOMPARE(window->lstProjects->CellCheck(2, 1), 1);
    QCOMPARE(window->ReturnTaskID(3).AttributeValue(F::Done), QStringLiteral("1"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Stay.tlx*"));
    QVERIFY(window->IsProjectDirty());
}

void TestProjectWindow::refusedFileLeavesTheWindowConsistent_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    // Each case gives the file's contents and a phrase that the error message must contain.
    QTest::newRow("not XML") << QByteArray("just words") << "no XML element";
    QTest::newRow("repeated id") << QByteArray("<P NextTaskID=\"5\"><Task Done=\"0\" TaskID=\"1\"/><Task Done=\"0\" TaskID=\"1\"/></P>")
                                 << "TaskID 1 is given to more than one task";
    QTest::newRow("truncated") << QByteArray("<P NextTaskID=\"5\"><Task Done=\"0\" TaskID=\"1\"/><Task Do") << "well-formed";
}

void TestProjectWindow::refusedFileLeavesTheWindowConsistent()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = ProjectsFolder() + "Bad.tlx";
    QVERIFY(TestSupport::writeFile(path, content));
    WindowSupport::MessageBoxAnswerer answerer;
    // The window is never shown, so loading happens only through the LoadProject call below.
    auto *window = new frmProject;
    window->ProjectFileName = path;
    QVERIFY(!window->LoadProject());
    QCOMPARE(answerer.shown().size(), 1);
    const WindowSupport::ShownBox box = answerer.shown().constFirst();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QVERIFY2(box.text.contains(path) && box.text.contains(reason), qPrintable(box.text));
    // After a refusal there is no document and no rows, the caption is the default one, and the
    // window is not dirty.
    QVERIFY(!window->XMLProject);
    QCOMPARE(window->lstProjects->RowCount(), 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere - Project Name"));
    QVERIFY(!window->IsProjectDirty());
    // Nothing can write an empty document over the refused file.
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    window->close();
    QCOMPARE(TestSupport::readFile(path), content);
}

void TestProjectWindow::controlsMenusAndShortcuts()
{
    // A window with no project loaded. All its buttons refuse focus, which keeps Tab on the list,
    // and all of them carry an icon.
    auto *window = new frmProject;
    QStringList buttons;
    for (const QPushButton *button : window->findChildren<QPushButton *>()) {
        buttons << button->text();
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        QVERIFY(!button->icon().isNull());
    }
    QCOMPARE(buttons, (QStringList{"&Add New Task", "&Edit Selected Task", "&Remove Selected Task(s)"}));

    QStringList entries;
    for (QAction *menu : window->menuBar()->actions()) {
        entries << menu->text();
        for (QAction *entry : menu->menu()->actions()) {
            if (entry->isSeparator())
                entries << "-";
            else
                entries << entry->text() + " " + QKeySequence::listToString(entry->shortcuts());
        }
    }
    QCOMPARE(entries, (QStringList{"&File", "&Save Project Ctrl+S", "Save Project &As ", "-", "&Open Project Ctrl+O", "-",
                                   "&Print Task List Ctrl+P", "-", "Return to &Main Menu Ctrl+M",
                                   "E&xit Program Ctrl+F4; Ctrl+Q", "E&dit", "&Undo Ctrl+Z", "&Redo Ctrl+Y; Ctrl+Shift+Z", "-", "Cu&t Ctrl+X",
                                   "&Copy Ctrl+C", "&Paste Ctrl+V", "-", "&Find... Ctrl+F", "-",
                                   "&Tick or Clear Selected Tasks Space", "Remove D&one Tasks... Ctrl+Shift+D", "-",
                                   "Move &Up Alt+Up", "Move Do&wn Alt+Down", "Move to &Top Alt+Home",
                                   "Move to &Bottom Alt+End", "&View", "&Hide Done Tasks Ctrl+H",
                                   "&Help", "&Users Guide F1", "&About F12"}));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere - Project Name"));
}

void TestProjectWindow::layoutAtMinimumAndWidened()
{
    QVERIFY(CreateProject(QStringLiteral("Layout Check"), true));
    frmProject *window = openProject(ProjectFilePath("Layout Check"));
    // The qWait lets the window settle back at its minimum before anything is measured.
    window->resize(100, 100); // springs back to the minimum
    QTest::qWait(20);
    QWidget *client = window->centralWidget();
    QCOMPARE(client->width(), 743);
    QCOMPARE(client->height(), 287);
    auto *buttons = window->findChild<QPushButton *>()->parentWidget();
    QCOMPARE(buttons->x(), 7); // 105 twips
    QCOMPARE(window->lstProjects->ColumnWidth(2), 632);
    // At 15 twips per pixel this matches the layout's minimum. The list sits at 120 and 840 twips
    // (8 and 56 pixels) and measures 10905 by 2340 twips (727 by 156 pixels).
    QCOMPARE(window->lstProjects->geometry(), QRect(8, 56, 727, 156));
    // The screenshots go into the build folder for inspection only; nothing compares them.
    window->grab().save(QStringLiteral(TASKMERE_BUILD_DIR "/screenshot-project-minimum.png"));

    const QRect barBefore = window->findChild<ProgressPanel *>()->barGeometry();
    window->resize(window->width() + 200, window->height() + 100);
    QTest::qWait(20);
    // Adding 200 pixels of width widens the column and the bar by 200 and moves the buttons right
    // by half of that, 100. The extra 100 pixels of height all go to the list: 156 + 100 = 256.
    QCOMPARE(window->lstProjects->ColumnWidth(2), 832);
    QCOMPARE(buttons->x(), 107);
    QCOMPARE(window->lstProjects->height(), 256);
    QCOMPARE(window->findChild<ProgressPanel *>()->barGeometry().width(), barBefore.width() + 200);
    window->grab().save(QStringLiteral(TASKMERE_BUILD_DIR "/screenshot-project-widened.png"));
}

QTEST_MAIN(TestProjectWindow)
#include "tst_projectwindow.moc"
