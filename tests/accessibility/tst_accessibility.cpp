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
    return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree;
}

void walk(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit)
{
    if (!node || node->state().invisible)
        return;
    visit(node);
    if (isItemView(node->role()))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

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
        if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(describe(node));
    });
    return unnamed;
}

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
    for (QAccessibleInterface *node : withRole(window, role)) {
        if (node->text(QAccessible::Name) == name)
            return node;
    }
    return nullptr;
}

QStringList names(const QList<QAccessibleInterface *> &nodes)
{
    QStringList result;
    for (QAccessibleInterface *node : nodes)
        result.append(node->text(QAccessible::Name));
    return result;
}

// Every text an assistive technology can read from one interface.
QString allTexts(QAccessibleInterface *node)
{
    QString texts = node->text(QAccessible::Name) + QLatin1Char('\n') + node->text(QAccessible::Description)
                    + QLatin1Char('\n') + node->text(QAccessible::Value);
    if (QAccessibleTextInterface *text = node->textInterface())
        texts += QLatin1Char('\n') + text->text(0, text->characterCount());
    return texts;
}

// The task list's interface: the one item view of the project window.
QAccessibleTableInterface *taskTable(frmProject &project)
{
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
    const char *description;
    bool done;
};
constexpr RepairTask kRepairs[] = {
    {"Обои купить", false}, {"Beete umgraben", true}, {"種をまく", false}, {"Ölwechsel", true}, {"تنظيف النوافذ", false},
};
constexpr int kRepairCount = int(std::size(kRepairs));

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
    return project.lstProjects->findChild<QTableView *>();
}

// A view reports changes to its rows only while a reader listens, which
// never happens on the offscreen platform: the tests report them as the view
// does.
void reportModelChange(QTableView *view, QAccessibleTableModelChangeEvent::ModelChangeType type, int firstRow,
                       int lastRow, int firstColumn, int lastColumn)
{
    QAccessibleTableModelChangeEvent event(view, type);
    event.setFirstRow(firstRow);
    event.setLastRow(lastRow);
    event.setFirstColumn(firstColumn);
    event.setLastColumn(lastColumn);
    QAccessible::queryAccessibleInterface(view)->tableInterface()->modelChange(&event);
}

QAccessibleInterface *progressBar(frmProject &project)
{
    const QList<QAccessibleInterface *> bars = withRole(&project, QAccessible::ProgressBar);
    return bars.size() == 1 ? bars.constFirst() : nullptr;
}

} // namespace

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
    void doneCellsAreCheckBoxes();
    void projectListRowsArePlainCells();
    void toggleActionTicksAsSpaceDoes_data();
    void toggleActionTicksAsSpaceDoes();
    void viewEventsNameTheRightCells();
    void cellsFollowTheirRows();
    void progressLabelIsReadAsItsLine();
    void progressBarReportsItsValue();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

void tst_Accessibility::init()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
}

void tst_Accessibility::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_folder.reset();
    QCOMPARE(unanswered, QStringList());
}

void tst_Accessibility::welcomeWindowNamesEveryControl()
{
    auto *welcome = new frmProjects;
    welcome->show();
    QVERIFY(QTest::qWaitForWindowExposed(welcome));

    QCOMPARE(unnamedControls(welcome), QStringList());
    // The name box is announced by what its label says.
    QVERIFY(named(welcome, QAccessible::EditableText, QStringLiteral("Project Name")));
    QVERIFY(named(welcome, QAccessible::CheckBox, QStringLiteral("Use Default Project To Do List")));
    QVERIFY(named(welcome, QAccessible::PushButton, QStringLiteral("Create New Project")));
    // A window like the project window, not a filler.
    QCOMPARE(QAccessible::queryAccessibleInterface(welcome)->role(), QAccessible::Window);
    const QList<QAccessibleInterface *> lists = withRole(welcome, QAccessible::List) + withRole(welcome, QAccessible::Tree)
                                                + withRole(welcome, QAccessible::Table);
    QCOMPARE(lists.size(), 1);
    QVERIFY2(lists.constFirst()->text(QAccessible::Name).contains(QStringLiteral("Available Projects")),
             qPrintable(lists.constFirst()->text(QAccessible::Name)));
}

void tst_Accessibility::projectWindowNamesEveryControl()
{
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
    frmTask dialog(*project);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(unnamedControls(&dialog), QStringList());
    const QStringList boxes = names(withRole(&dialog, QAccessible::EditableText));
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
    list.SetCellCheck(2, 1, 1);
    list.SetCellCheck(9, 1, 1);

    QAccessibleTableInterface *table = taskTable(*project);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 2);
    for (int row = 0; row < 10; ++row) {
        QAccessibleInterface *done = table->cellAt(row, 0);
        QAccessibleInterface *description = table->cellAt(row, 1);
        QVERIFY2(done && description, qPrintable(QStringLiteral("row %1 has no cells").arg(row)));
        QVERIFY2(done->state().checkable, qPrintable(QStringLiteral("row %1").arg(row)));
        QCOMPARE(done->role(), QAccessible::CheckBox);
        QCOMPARE(bool(done->state().checked), row == 2 || row == 9);
        QCOMPARE(description->text(QAccessible::Name), QString::fromUtf8(DefaultTaskDescriptions[size_t(row)]));
    }
    QCOMPARE(table->columnDescription(0), QStringLiteral("Done"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Description"));

    // A tick made later is reported too: the interface follows the rows.
    list.SetCellCheck(2, 1, 0);
    QVERIFY(!table->cellAt(2, 0)->state().checked);
}

void tst_Accessibility::doneCellsAreCheckBoxes()
{
    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    QAccessibleTableInterface *table = taskTable(*project);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), kRepairCount);
    QCOMPARE(table->columnCount(), 2);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(taskView(*project));
    QCOMPARE(list->role(), QAccessible::Table);

    for (int row = 0; row < kRepairCount; ++row) {
        const QString where = QStringLiteral("row %1").arg(row);
        QAccessibleInterface *done = table->cellAt(row, 0);
        QAccessibleInterface *description = table->cellAt(row, 1);
        QVERIFY2(done && description, qPrintable(where));

        // A clear box is a check box as much as a ticked one, named by its column.
        QCOMPARE(done->role(), QAccessible::CheckBox);
        QVERIFY2(done->state().checkable, qPrintable(where));
        QCOMPARE(bool(done->state().checked), kRepairs[row].done);
        QCOMPARE(done->text(QAccessible::Name), QStringLiteral("Done"));
        QVERIFY2(done->actionInterface(), qPrintable(where));
        QCOMPARE(done->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::toggleAction()});

        QCOMPARE(description->role(), QAccessible::Cell);
        QVERIFY(!description->state().checkable);
        QVERIFY(!description->state().checked);
        QCOMPARE(description->text(QAccessible::Name), QString::fromUtf8(kRepairs[row].description));
        QVERIFY2(!description->actionInterface(), qPrintable(where));

        // Each cell knows its place and its column's title.
        for (QAccessibleInterface *cell : {done, description}) {
            QCOMPARE(cell->parent(), list);
            QCOMPARE(list->child(list->indexOfChild(cell)), cell);
            QCOMPARE(cell->tableCellInterface()->rowIndex(), row);
            const QList<QAccessibleInterface *> titles = cell->tableCellInterface()->columnHeaderCells();
            QCOMPARE(titles.size(), 1);
            QCOMPARE(titles.constFirst()->role(), QAccessible::ColumnHeader);
            QCOMPARE(titles.constFirst()->text(QAccessible::Name),
                     table->columnDescription(cell->tableCellInterface()->columnIndex()));
            QVERIFY(cell->tableCellInterface()->rowHeaderCells().isEmpty());
        }
    }
    QCOMPARE(list->childCount(), (kRepairCount + 1) * 3);
    // The first row is current and selected once the project is open.
    QCOMPARE(table->selectedRows(), QList<int>{0});
    QVERIFY(table->cellAt(0, 1)->state().selected);
    QVERIFY(!table->cellAt(1, 1)->state().selected);
    QCOMPARE(list->focusChild(), table->cellAt(0, taskView(*project)->currentIndex().column()));

    // A reader picks whole rows, several at once as Ctrl+Space does.
    QVERIFY(table->selectRow(3));
    QCOMPARE(table->selectedRows(), (QList<int>{0, 3}));
    QCOMPARE(table->selectedCellCount(), 4);
    QVERIFY(table->unselectRow(0));
    QCOMPARE(project->lstProjects->SelectedRows(), std::vector<int>{3});
    QVERIFY(!table->selectColumn(1));
    QVERIFY(!table->selectRow(kRepairCount));
}

void tst_Accessibility::projectListRowsArePlainCells()
{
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
        QVERIFY(!cell->actionInterface());
        // The list shows no titles, so none is offered.
        QVERIFY(cell->tableCellInterface()->columnHeaderCells().isEmpty());
        read.append(cell->text(QAccessible::Name));
    }
    QCOMPARE(read, files);

    // One project at a time: picking a row lets go of the other.
    QVERIFY(table->selectRow(2));
    QVERIFY(table->selectRow(1));
    QCOMPARE(table->selectedRows(), QList<int>{1});
}

void tst_Accessibility::toggleActionTicksAsSpaceDoes_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("progress");

    const QString toggle = QAccessibleActionInterface::toggleAction();
    const QString press = QAccessibleActionInterface::pressAction();
    QTest::newRow("tick first") << 0 << toggle << QStringLiteral("Ремонт Progress (3/5 - 60%)");
    QTest::newRow("clear second") << 1 << toggle << QStringLiteral("Ремонт Progress (1/5 - 20%)");
    QTest::newRow("tick last by press") << 4 << press << QStringLiteral("Ремонт Progress (3/5 - 60%)");
    QTest::newRow("clear fourth by press") << 3 << press << QStringLiteral("Ремонт Progress (1/5 - 20%)");
}

void tst_Accessibility::toggleActionTicksAsSpaceDoes()
{
    QFETCH(int, row);
    QFETCH(QString, action);
    QFETCH(QString, progress);

    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    const QString before = QStringLiteral("Ремонт Progress (2/5 - 40%)");
    QCOMPARE(project->ProgressText(), before);
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: Ремонт.tlx"));
    QAccessibleInterface *box = taskTable(*project)->cellAt(row, 0);
    QVERIFY(box && box->actionInterface());

    box->actionInterface()->doAction(action);
    QCOMPARE(project->lstProjects->CellCheck(row, 1), kRepairs[row].done ? 0 : 1);
    QCOMPARE(bool(box->state().checked), !kRepairs[row].done);
    QCOMPARE(project->ProgressText(), progress);
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: Ремонт.tlx*"));
    QCOMPARE(project->lstProjects->CurrentRow(), row);
    for (int other = 0; other < kRepairCount; ++other) {
        if (other != row)
            QCOMPARE(project->lstProjects->CellCheck(other, 1), kRepairs[other].done ? 1 : 0);
    }

    // The tick went onto the undo history like any other.
    QTest::keyClick(project.get(), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(bool(box->state().checked), kRepairs[row].done);
    QCOMPARE(project->ProgressText(), before);
    QCOMPARE(project->windowTitle(), QStringLiteral("Taskmere: Ремонт.tlx"));
}

void tst_Accessibility::viewEventsNameTheRightCells()
{
    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    QAccessibleTableInterface *table = taskTable(*project);
    QTableView *view = taskView(*project);

    // QTableView names the cell of its focus and selection events by this
    // number: a header row first, a row header before each row.
    for (int row = 0; row < kRepairCount; ++row) {
        for (int column = 0; column < 2; ++column) {
            QAccessibleEvent focus(view, QAccessible::Focus);
            focus.setChild((row + 1) * 3 + column + 1);
            QCOMPARE(focus.accessibleInterface(), table->cellAt(row, column));
        }
        QAccessibleEvent rowHeader(view, QAccessible::Focus);
        rowHeader.setChild((row + 1) * 3);
        QCOMPARE(rowHeader.accessibleInterface()->role(), QAccessible::RowHeader);
        QVERIFY(rowHeader.accessibleInterface()->state().invisible);
    }
    QAccessibleInterface *doneTitle = table->cellAt(0, 0)->tableCellInterface()->columnHeaderCells().constFirst();
    QAccessibleEvent title(view, QAccessible::Focus);
    title.setChild(1);
    QCOMPARE(title.accessibleInterface(), doneTitle);
    QCOMPARE(doneTitle->text(QAccessible::Name), QStringLiteral("Done"));
}

void tst_Accessibility::cellsFollowTheirRows()
{
    const std::unique_ptr<frmProject> project(openRepairs());
    QVERIFY(project);
    QTableView *view = taskView(*project);
    QAccessibleTableInterface *table = taskTable(*project);
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    // Held as a reader holds them: by id, as a cell whose row went is deleted.
    const QAccessible::Id first = QAccessible::uniqueId(table->cellAt(0, 1));
    QAccessibleInterface *third = table->cellAt(2, 1);
    QAccessibleInterface *fourthBox = table->cellAt(3, 0);
    const QAccessible::Id thirdId = QAccessible::uniqueId(third);
    const QAccessible::Id fourthBoxId = QAccessible::uniqueId(fourthBox);
    ListControl &rows = *project->lstProjects;

    rows.RemoveRow(0);
    reportModelChange(view, QAccessibleTableModelChangeEvent::RowsRemoved, 0, 0, 0, 1);
    QVERIFY(!QAccessible::accessibleInterface(first));
    QCOMPARE(table->rowCount(), kRepairCount - 1);
    QCOMPARE(list->childCount(), kRepairCount * 3);
    QCOMPARE(table->cellAt(1, 1), third);
    QCOMPARE(third->text(QAccessible::Name), QStringLiteral("種をまく"));
    QCOMPARE(list->child(list->indexOfChild(third)), third);
    QCOMPARE(table->cellAt(2, 0), fourthBox);
    QVERIFY(fourthBox->state().checked);

    const int added = rows.AddRow(QStringLiteral("|Fenster putzen – 窓"));
    reportModelChange(view, QAccessibleTableModelChangeEvent::RowsInserted, added, added, 0, 1);
    QCOMPARE(table->rowCount(), kRepairCount);
    QCOMPARE(table->cellAt(added, 1)->text(QAccessible::Name), QStringLiteral("Fenster putzen – 窓"));
    QCOMPARE(table->cellAt(added, 0)->role(), QAccessible::CheckBox);
    QVERIFY(!table->cellAt(added, 0)->state().checked);
    QCOMPARE(table->cellAt(1, 1), third);

    // Removing several rows resets the list: every cell handed out is gone.
    const int gone[] = {0, 2};
    rows.RemoveRows(gone);
    reportModelChange(view, QAccessibleTableModelChangeEvent::ModelReset, -1, -1, -1, -1);
    QVERIFY(!QAccessible::accessibleInterface(thirdId));
    QVERIFY(!QAccessible::accessibleInterface(fourthBoxId));
    QCOMPARE(table->rowCount(), kRepairCount - 2);
    QCOMPARE(table->cellAt(1, 1)->text(QAccessible::Name), QString::fromUtf8(kRepairs[4].description));
    QCOMPARE(list->child(list->indexOfChild(table->cellAt(1, 1))), table->cellAt(1, 1));
}

void tst_Accessibility::progressLabelIsReadAsItsLine()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    project->lstProjects->SetCellCheck(0, 1, 1);
    project->RefreshProgress();
    const QString line = QStringLiteral("Garden Plan Progress (1/10 - 10%)");
    QCOMPARE(project->ProgressText(), line);

    QAccessibleInterface *label = nullptr;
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
    project->lstProjects->SetCellCheck(0, 1, 1);
    project->lstProjects->SetCellCheck(1, 1, 1);
    project->lstProjects->SetCellCheck(2, 1, 1);
    project->RefreshProgress();

    QAccessibleInterface *bar = progressBar(*project);
    QVERIFY2(bar, "the project window has no interface with the progress bar role");
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    QAccessibleValueInterface *value = bar->valueInterface();
    QVERIFY2(value, "the progress bar does not report a value");
    QCOMPARE(value->minimumValue().toDouble(), 0.0);
    QCOMPARE(value->maximumValue().toDouble(), 100.0);
    QCOMPARE(value->currentValue().toDouble(), 30.0);

    project->lstProjects->SetCellCheck(2, 1, 0);
    project->RefreshProgress();
    QCOMPARE(value->currentValue().toDouble(), 20.0);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
