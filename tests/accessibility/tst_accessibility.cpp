// What a screen reader learns of Taskmere's windows: it walks the same
// accessible tree as an assistive technology does, from each window down.

#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QAccessible>
#include <QApplication>
#include <QTableView>
#include <QTest>

#include <functional>
#include <iterator>
#include <memory>

namespace {

// Roles a person works with or reads; their interfaces must carry a name.
bool isControl(QAccessible::Role role)
{
    // Any role not listed, such as Window, Client or Cell, falls to false, so unnamedControls
    // never asks those nodes for a name.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ProgressBar:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
        return true;
    default:
        return false;
    }
}

// The item views speak for their rows themselves; their cells are not walked.
bool isItemView(QAccessible::Role role)
{
    // walk uses this to stop going down. The same three roles count as controls in isControl, so a
    // list, table or tree must still carry a name of its own.
    return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree;
}

// Walks the tree depth first, parent before children, so every list built from it is in tree
// order. For example, a dialog's Description box comes before its Details box.
void walk(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit)
{
    // A null interface, which child(i) may give, ends the branch. So does an invisible one: a
    // hidden widget and everything under it are neither visited nor walked, which is why the tests
    // wait for their windows to be exposed first.
    if (!node || node->state().invisible)
        return;
    visit(node);
    // The view itself has been visited, but its rows and cells are not; the tests read those
    // through the table interface instead.
    if (isItemView(node->role()))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

// Builds a line that lets a failing comparison point at the widget, e.g. ` (role N, object
// QPushButton "btnAdd")` for a button with no name. An interface with no QObject reads as object
// none "".
QString describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return QStringLiteral("%1 (role %2, object %3 \"%4\")")
        .arg(node->text(QAccessible::Name))
        .arg(int(node->role()))
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("none"),
             object ? object->objectName() : QString());
}

// Controls of the window whose accessible name is empty.
QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        // trimmed() makes a name of spaces alone count as missing, just like an empty one.
        if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(describe(node));
    });
    return unnamed;
}

// Every interface of exactly this role, in walk order. The pointers come from Qt's accessibility
// layer and are never deleted here.
QList<QAccessibleInterface *> withRole(QWidget *window, QAccessible::Role role)
{
    QList<QAccessibleInterface *> found;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        if (node->role() == role)
            found.append(node);
    });
    return found;
}

QAccessibleInterface *named(QWidget *window, QAccessible::Role role, const QString &name)
{
    // The first match in walk order wins. The name must match exactly and with the same case, and
    // null means none, so QVERIFY(named(...)) fails when the control is absent or named otherwise.
    for (QAccessibleInterface *node : withRole(window, role)) {
        if (node->text(QAccessible::Name) == name)
            return node;
    }
    return nullptr;
}

QStringList names(const QList<QAccessibleInterface *> &nodes)
{
    // Names in the same order as the nodes, so comparing against a fixed list also checks the
    // order of the buttons.
    QStringList result;
    for (QAccessibleInterface *node : nodes)
        result.append(node->text(QAccessible::Name));
    return result;
}

// Every text an assistive technology can read from one interface.
QString allTexts(QAccessibleInterface *node)
{
    // Name, Description and Value are joined by newlines, so a search with contains finds a line
    // in any of them.
    QString texts = node->text(QAccessible::Name) + QLatin1Char('\n') + node->text(QAccessible::Description)
                    + QLatin1Char('\n') + node->text(QAccessible::Value);
    // Only interfaces with a text interface add their whole text, read from character 0 to
    // characterCount.
    if (QAccessibleTextInterface *text = node->textInterface())
        texts += QLatin1Char('\n') + text->text(0, text->characterCount());
    return texts;
}

// The task list's interface: the one item view of the project window.
QAccessibleTableInterface *taskTable(frmProject &project)
{
    // Tree is tried before Table; the first node of either role that offers a table interface is
    // returned, and null when there is none.
    for (const QAccessible::Role role : {QAccessible::Tree, QAccessible::Table}) {
        for (QAccessibleInterface *node : withRole(&project, role)) {
            if (node->tableInterface())
                return node->tableInterface();
        }
    }
    return nullptr;
}

// "Ремонт": five tasks with texts outside ASCII, the second and fourth ticked.
struct RepairTask
{
    // UTF-8 bytes: written raw into the project file and used as the data row's name.
    const char *description;
    // Written as Done="1" when set, Done="0" otherwise.
    bool done;
};
// Rows 1 and 3 are done, so the project starts at 2/5 (40%); unticking one gives 1/5 (20%), as
// tickTellsTheNewState expects.
constexpr RepairTask kRepairs[] = {
    {"Обои купить", false}, {"Beete umgraben", true}, {"種をまく", false}, {"Ölwechsel", true}, {"تنظيف النوافذ", false},
};
constexpr int kRepairCount = int(std::size(kRepairs));

// Writes the project file straight into the current program folder rather than creating it through
// the program. NextTaskID is 6, one past the last TaskID, since rows 0 to 4 get IDs 1 to 5.
// Returns null when the file cannot be written or the window cannot be opened.
frmProject *openRepairs()
{
    const QString name = QStringLiteral("Ремонт");
    QByteArray xml = "<TaskmereProject ProjectName=\"" + name.toUtf8() + "\" NextTaskID=\"6\">\n";
    for (int row = 0; row < kRepairCount; ++row)
        xml += QByteArray("<Task Description=\"") + kRepairs[row].description + "\" Details=\"\" Done=\""
               + (kRepairs[row].done ? "1" : "0") + "\" TaskID=\"" + QByteArray::number(row + 1) + "\"/>\n";
    xml += "</TaskmereProject>\n";
    if (!TestSupport::writeFile(ProjectFilePath(name), xml))
        return nullptr;
    return WindowSupport::openProjectWindow(ProjectFilePath(name));
}

QTableView *taskView(frmProject &project)
{
    // Finds the view inside the task list control by its type; tests that need the view use this
    // instead of searching the whole window.
    return project.lstProjects->findChild<QTableView *>();
}

// What a reader reads of the cell a list says has the focus: its text and state.
QString focusedRow(QTableView *view)
{
    // The cell the view's interface reports as focused. Its Name and Description are joined by ",
    // ", so a cell with no description reads "Ölwechsel.tlx, ". A cell that is not in the focused
    // state gets " (not focused)" appended, so the comparison shows the difference.
    QAccessibleInterface *cell = QAccessible::queryAccessibleInterface(view)->focusChild();
    if (!cell)
        return QStringLiteral("no focused cell");
    return QStringLiteral("%1, %2%3")
        .arg(cell->text(QAccessible::Name), cell->text(QAccessible::Description),
             cell->state().focused ? QString() : QStringLiteral(" (not focused)"));
}

QString stateText(bool done)
{
    // The words the task list gives as each row's Description.
    return done ? QStringLiteral("done") : QStringLiteral("not done");
}

QAccessibleInterface *progressBar(frmProject &project)
{
    const QList<QAccessibleInterface *> bars = withRole(&project, QAccessible::ProgressBar);
    // Exactly one bar or null: two bars would also fail progressBarReportsItsValue.
    return bars.size() == 1 ? bars.constFirst() : nullptr;
}

} // namespace

// Each test, and each data row, gets a fresh program folder from init. Cleanup deletes every
// window and fails when a dialog or message box was still open.
class tst_Accessibility final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void welcomeWindowNamesEveryControl();
    void projectWindowNamesEveryControl();
    void taskDialogNamesEveryControl();
    void taskListReportsEachRowsCheckState();
    void rowsAreReadAsDescriptionAndState_data();
    void rowsAreReadAsDescriptionAndState();
    void projectListRowsArePlainCells();
    void enteringAListNamesItsCurrentRow_data();
    void enteringAListNamesItsCurrentRow();
    void movingNamesEachRow();
    void tickTellsTheNewState();
    void progressLabelIsReadAsItsLine();
    void progressBarReportsItsValue();

private:
    // Made in init and reset in cleanup only after every window is deleted, so no window outlives
    // the program folder it used.
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

void tst_Accessibility::init()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
}

void tst_Accessibility::cleanup()
{
    // Deleting first and comparing last: QCOMPARE returns on failure, and the program folder must
    // be restored either way.
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_folder.reset();
    QCOMPARE(unanswered, QStringList());
}

void tst_Accessibility::welcomeWindowNamesEveryControl()
{
    // Left without an owner: the window deletes itself when closed, and otherwise cleanup deletes
    // it.
    auto *welcome = new frmProjects;
    welcome->show();
    // walk skips invisible nodes, so before the window is exposed nothing would be found.
    QVERIFY(QTest::qWaitForWindowExposed(welcome));

    QCOMPARE(unnamedControls(welcome), QStringList());
    // The name box is announced by what its label says.
    QVERIFY(named(welcome, QAccessible::EditableText, QStringLiteral("Project Name")));
    QVERIFY(named(welcome, QAccessible::CheckBox, QStringLiteral("Use Default Project To Do List")));
    QVERIFY(named(welcome, QAccessible::PushButton, QStringLiteral("Create New Project")));
    // A window like the project window, not a filler.
    QCOMPARE(QAccessible::queryAccessibleInterface(welcome)->role(), QAccessible::Window);
    // Item views of any of the three roles are counted together, so the single project list passes
    // whichever role it reports.
    const QList<QAccessibleInterface *> lists = withRole(welcome, QAccessible::List) + withRole(welcome, QAccessible::Tree)
                                                + withRole(welcome, QAccessible::Table);
    QCOMPARE(lists.size(), 1);
    QVERIFY2(lists.constFirst()->text(QAccessible::Name).contains(QStringLiteral("Available Projects")),
             qPrintable(lists.constFirst()->text(QAccessible::Name)));
}

void tst_Accessibility::projectWindowNamesEveryControl()
{
    // openGardenPlan gives up its own ownership on success; the unique_ptr deletes the window at
    // the end of the test.
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);

    QCOMPARE(unnamedControls(project.get()), QStringList());
    // The buttons are announced by their captions, access-key marks left out.
    QCOMPARE(names(withRole(project.get(), QAccessible::PushButton)),
             (QStringList{QStringLiteral("Add New Task"), QStringLiteral("Edit Selected Task"),
                          QStringLiteral("Remove Selected Task(s)")}));
    QVERIFY(taskTable(*project));
}

void tst_Accessibility::taskDialogNamesEveryControl()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    // A task dialog for the project, on the stack, so it is gone before cleanup looks for leftover
    // dialogs.
    frmTask dialog(*project);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(unnamedControls(&dialog), QStringList());
    const QStringList boxes = names(withRole(&dialog, QAccessible::EditableText));
    // The two edit boxes in walk order: Description first, then Details.
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(0).contains(QStringLiteral("Description")) && boxes.at(1).contains(QStringLiteral("Details")),
             qPrintable(boxes.join(QStringLiteral(", "))));
    QVERIFY(named(&dialog, QAccessible::CheckBox, QStringLiteral("Mark As Completed")));
    QCOMPARE(names(withRole(&dialog, QAccessible::PushButton)),
             (QStringList{QStringLiteral("Save Task"), QStringLiteral("Cancel")}));
}

void tst_Accessibility::taskListReportsEachRowsCheckState()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    ListControl &list = *project->lstProjects;
    // Ticks rows 2 and 9 of the ten default tasks; only those two may read as checked below.
    list.SetCellCheck(2, 1, 1);
    list.SetCellCheck(9, 1, 1);

    QAccessibleTableInterface *table = taskTable(*project);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 2);
    for (int row = 0; row < 10; ++row) {
        // Column 0 is the checkable Done cell; column 1 holds the description and also reads out
        // the row's state.
        QAccessibleInterface *done = table->cellAt(row, 0);
        QAccessibleInterface *description = table->cellAt(row, 1);
        QVERIFY2(done && description, qPrintable(QStringLiteral("row %1 has no cells").arg(row)));
        QVERIFY2(done->state().checkable, qPrintable(QStringLiteral("row %1").arg(row)));
        // bool() because the checked state is a one-bit field, not a bool.
        QCOMPARE(bool(done->state().checked), row == 2 || row == 9);
        QCOMPARE(description->text(QAccessible::Name), QString::fromUtf8(DefaultTaskDescriptions[size_t(row)]));
        QCOMPARE(description->text(QAccessible::Description),
                 row == 2 || row == 9 ? QStringLiteral("done") : QStringLiteral("not done"));
    }
    QCOMPARE(table->columnDescription(0), QStringLiteral("Done"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Description"));

    // A tick made later is reported too: the interface follows the rows.
    list.SetCellCheck(2, 1, 0);
    QVERIFY(!table->cellAt(2, 0)->state().checked);
    QCOMPARE(table->cellAt(2, 1)->text(QAccessible::Description), QStringLiteral("not done"));
}

void tst_Accessibility::rowsAreReadAsDescriptionAndState_data()
{
    QTest::addColumn<int>("row");
    // Each data row is named by its description, so a failure names the task in its own script.
    for (int row = 0; row < kRepairCount; ++row)
        QTest::newRow(kRepairs[row].description) << row;
}

void tst_Accessibility::rowsAreReadAsDescriptionAndState()
{
    QFETCH(int, row);
    // init runs before each data row, so every row writes and opens the project in a new folder.
    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    QAccessibleTableInterface *table = taskTable(*project);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), kRepairCount);
    QAccessibleInterface *done = table->cellAt(row, 0);
    QAccessibleInterface *description = table->cellAt(row, 1);
    QVERIFY(done && description);

    // A reader speaks the row's text, then its state, whichever cell it is on.
    const bool ticked = kRepairs[row].done;
    QCOMPARE(description->text(QAccessible::Name), QString::fromUtf8(kRepairs[row].description));
    QCOMPARE(description->text(QAccessible::Description), stateText(ticked));
    // The Done cell has no name; a reader on it hears only the state, given as its Description.
    QCOMPARE(done->text(QAccessible::Name), QString());
    QCOMPARE(done->text(QAccessible::Description), stateText(ticked));
    QVERIFY(done->state().checkable);
    QCOMPARE(bool(done->state().checked), ticked);
    QVERIFY(!description->state().checkable);

    // Ticking or clearing it changes what is read, and only for that row.
    project->lstProjects->SetCellCheck(row, 1, ticked ? 0 : 1);
    QCOMPARE(description->text(QAccessible::Description), stateText(!ticked));
    QCOMPARE(bool(done->state().checked), !ticked);
    for (int other = 0; other < kRepairCount; ++other) {
        if (other != row)
            QCOMPARE(table->cellAt(other, 1)->text(QAccessible::Description), stateText(kRepairs[other].done));
    }
}

void tst_Accessibility::projectListRowsArePlainCells()
{
    // Three projects whose file names are outside ASCII. Their contents matter only as far as they
    // let them be listed, since the list shows file names, not ProjectName.
    const QStringList files = {QStringLiteral("Ölwechsel.tlx"), QStringLiteral("Ремонт.tlx"), QStringLiteral("種.tlx")};
    for (const QString &file : files)
        QVERIFY(TestSupport::writeFile(m_folder->project(file), "<TaskmereProject ProjectName=\"x\" NextTaskID=\"1\"/>"));
    auto *welcome = new frmProjects;
    welcome->show();
    QVERIFY(QTest::qWaitForWindowExposed(welcome));

    const QList<QAccessibleInterface *> tables = withRole(welcome, QAccessible::Table);
    QCOMPARE(tables.size(), 1);
    QAccessibleTableInterface *table = tables.constFirst()->tableInterface();
    QCOMPARE(table->rowCount(), files.size());
    QCOMPARE(table->columnCount(), 1);
    QStringList read;
    for (int row = 0; row < table->rowCount(); ++row) {
        QAccessibleInterface *cell = table->cellAt(row, 0);
        QCOMPARE(cell->role(), QAccessible::Cell);
        QVERIFY(!cell->state().checkable);
        // A project has no state to tell.
        QCOMPARE(cell->text(QAccessible::Description), QString());
        read.append(cell->text(QAccessible::Name));
    }
    // The rows must read as the file names, in this order.
    QCOMPARE(read, files);

    // One project at a time: picking a row lets go of the other.
    QVERIFY(table->selectRow(2));
    QVERIFY(table->selectRow(1));
    QCOMPARE(table->selectedRows(), QList<int>{1});
}

void tst_Accessibility::enteringAListNamesItsCurrentRow_data()
{
    QTest::addColumn<bool>("tasks");
    QTest::addColumn<QString>("read");

    // The project row has no description, so what is read ends in ", ".
    QTest::newRow("projects") << false << QStringLiteral("Ölwechsel.tlx, ");
    QTest::newRow("tasks") << true << QStringLiteral("Обои купить, not done");
}

void tst_Accessibility::enteringAListNamesItsCurrentRow()
{
    QFETCH(bool, tasks);
    QFETCH(QString, read);

    // Written for both data rows, so both windows start from the same program folder.
    for (const char *file : {"Ölwechsel.tlx", "Ремонт.tlx", "種.tlx"})
        QVERIFY(TestSupport::writeFile(m_folder->project(QString::fromUtf8(file)),
                                       "<TaskmereProject ProjectName=\"x\" NextTaskID=\"1\"/>"));
    std::unique_ptr<frmProject> project;
    QWidget *window = nullptr;
    if (tasks) {
        project.reset(openRepairs());
        window = project.get();
    } else {
        // Owned by nobody here; cleanup deletes it.
        window = new frmProjects;
        window->show();
    }
    QVERIFY(window && QTest::qWaitForWindowExposed(window));
    // Exactly one table view in either window: the list being entered.
    const QList<QTableView *> views = window->findChildren<QTableView *>();
    QCOMPARE(views.size(), 1);
    QTableView *list = views.constFirst();

    // A reader that comes to the list is told of its current row, which the
    // list says is focused.
    list->setFocus(Qt::TabFocusReason);
    QVERIFY(list->hasFocus());
    QCOMPARE(focusedRow(list), read);
}

void tst_Accessibility::movingNamesEachRow()
{
    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    QTableView *view = taskView(*project);
    // Opened with the focus on the list and row 0 current, so the first Down moves to row 1.
    QVERIFY(view->hasFocus());

    for (const int row : {1, 2, 3}) {
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(focusedRow(view), QStringLiteral("%1, %2").arg(QString::fromUtf8(kRepairs[row].description),
                                                                stateText(kRepairs[row].done)));
    }
    // Home goes to row 0 and End to row 4, the last.
    QTest::keyClick(view, Qt::Key_Home);
    QCOMPARE(focusedRow(view), QStringLiteral("Обои купить, not done"));
    QTest::keyClick(view, Qt::Key_End);
    QCOMPARE(focusedRow(view), QStringLiteral("تنظيف النوافذ, not done"));
    // A click in a row's Done cell ticks it and makes it the current row:
    // the reader moves there and hears the new state.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).topRight());
    QCOMPARE(focusedRow(view), QStringLiteral("種をまく, done"));
}

void tst_Accessibility::tickTellsTheNewState()
{
    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    QTableView *view = taskView(*project);
    // Row 1 starts done, as kRepairs has it.
    QTest::keyClick(view, Qt::Key_Down);
    QCOMPARE(focusedRow(view), QStringLiteral("Beete umgraben, done"));

    // Space clears the current row's tick: 2 done of 5 becomes 1, i.e. 20%.
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(focusedRow(view), QStringLiteral("Beete umgraben, not done"));
    QCOMPARE(project->ProgressText(), QStringLiteral("Ремонт Progress (1/5 - 20%)"));
    // Ctrl+Z is sent to the project window, not the view, and brings back 2/5, i.e. 40%.
    QTest::keyClick(project.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(focusedRow(view), QStringLiteral("Beete umgraben, done"));
    QCOMPARE(project->ProgressText(), QStringLiteral("Ремонт Progress (2/5 - 40%)"));
}

void tst_Accessibility::progressLabelIsReadAsItsLine()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    // One tick of ten default tasks gives 1/10, i.e. 10%, once RefreshProgress runs.
    project->lstProjects->SetCellCheck(0, 1, 1);
    project->RefreshProgress();
    const QString line = QStringLiteral("Garden Plan Progress (1/10 - 10%)");
    QCOMPARE(project->ProgressText(), line);

    QAccessibleInterface *label = nullptr;
    // Any static text carrying the line passes; its name, description, value or full text may hold
    // it.
    for (QAccessibleInterface *node : withRole(project.get(), QAccessible::StaticText)) {
        if (allTexts(node).contains(line))
            label = node;
    }
    // The line itself must reach the listener, not only a fixed title.
    QVERIFY2(label, qPrintable(QStringLiteral("no text of the window reads \"%1\"; static texts: %2")
                                   .arg(line, names(withRole(project.get(), QAccessible::StaticText)).join(QStringLiteral(", ")))));
}

void tst_Accessibility::progressBarReportsItsValue()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    // Three ticks of ten give 30 on the bar's 0 to 100 scale.
    project->lstProjects->SetCellCheck(0, 1, 1);
    project->lstProjects->SetCellCheck(1, 1, 1);
    project->lstProjects->SetCellCheck(2, 1, 1);
    project->RefreshProgress();

    QAccessibleInterface *bar = progressBar(*project);
    QVERIFY2(bar, "the project window has no interface with the progress bar role");
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    // The same value interface is read again after the change, to show it follows the bar rather
    // than keeping an old value.
    QAccessibleValueInterface *value = bar->valueInterface();
    QVERIFY2(value, "the progress bar does not report a value");
    QCOMPARE(value->minimumValue().toDouble(), 0.0);
    QCOMPARE(value->maximumValue().toDouble(), 100.0);
    QCOMPARE(value->currentValue().toDouble(), 30.0);

    // One tick cleared leaves two of ten, so the bar reads 20.
    project->lstProjects->SetCellCheck(2, 1, 0);
    project->RefreshProgress();
    QCOMPARE(value->currentValue().toDouble(), 20.0);
}

// Makes the application object and runs every private slot in the order declared, with init before
// and cleanup after each test and each data row.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
