/*
 * Tests ListControl through its own methods and through the QTableView it holds, whose model is
 * read directly. A list comes in one of two kinds. Tasks have a check column and a text column.
 * Projects have a single column and a title label that labels the view. ListControl numbers its
 * columns from 1, while the view's model counts from 0, so the same column appears under two
 * numbers. Most tests fill rows with `fillTasks`, then change them by adding, removing, selecting
 * or bulk loading. They check that text, ticks, row data, the current row, the selection and the
 * row version stay consistent. `cleanup` waits until no window is left before the next test.
 */
#include "WindowSupport.h"
#include "ui/controls/ListControl.h"

#include <QAccessible>
#include <functional>
#include <QItemSelectionModel>
#include <QLabel>
#include <QHeaderView>
#include <QTest>
#include <QTableView>

using Kind = ListControl::Kind;
using RowList = QList<int>;
using RowRanges = QList<QPair<int, int>>;

namespace {

// The same text must appear as the label's text and as the view's accessible name.
const QString kProjectsTitle = QStringLiteral("Available Projects (Double Click to Open)");

QTableView *viewOf(const ListControl &list)
{
    // Takes the first QTableView child, which is the list's own view.
    return list.findChild<QTableView *>();
}

RowList asList(const std::vector<int> &rows)
{
    // QCOMPARE can then print the rows and compare them with RowList literals.
    return RowList(rows.begin(), rows.end());
}

// Rows "Task 0" to "Task n-1", every third one ticked, data 100 + row.
void fillTasks(ListControl &list, int count)
{
    for (int row = 0; row < count; ++row) {
        // `AddRow` returns the index of the new row. The leading bar leaves the check column's
        // text empty and puts "Task n" in the text column. Rows 0, 3, 6, … are ticked. The data
        // 100 + row lets a test follow a row after others are removed.
        QCOMPARE(list.AddRow(QStringLiteral("|Task %1").arg(row)), row);
        list.SetCellCheck(row, 1, row % 3 == 0 ? 1 : 0);
        list.SetRowData(row, 100 + row);
    }
}

void selectRows(const ListControl &list, const RowRanges &ranges)
{
    QTableView *view = viewOf(list);
    // All ranges go into one selection, which may overlap or come out of order. Selecting with
    // `Rows` marks whole rows even though only column 0 is given.
    QItemSelection selection;
    for (const auto &[top, bottom] : ranges)
        selection.select(view->model()->index(top, 0), view->model()->index(bottom, 0));
    view->selectionModel()->select(selection, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

} // namespace

class TestListControl : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void addRowSplitsAtTheFirstBars_data();
    void addRowSplitsAtTheFirstBars();
    void kindsHaveTheirColumns();
    void columnWidthsSurviveReloads();
    void onlyTheCheckColumnHasChecksAndOnlyTheLastHasText();
    void removeRowMovesLaterRowsUp();
    void removeRowsKeepsTheRestAndSetsTheCurrentRow_data();
    void removeRowsKeepsTheRestAndSetsTheCurrentRow();
    void selectedRowsInAscendingOrder_data();
    void selectedRowsInAscendingOrder();
    void selectedRowsOfManyRanges();
    void settingTheCurrentRow();
    void bulkLoadOfManyRows();
    void checkStateReachesAccessibility();
    void rowsVersionGrowsOnlyWhenRowsComeGoOrMove_data();
    void rowsVersionGrowsOnlyWhenRowsComeGoOrMove();
};

void TestListControl::cleanup()
{
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

void TestListControl::addRowSplitsAtTheFirstBars_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("rowText");
    QTest::addColumn<QString>("lastColumnText");
    QTest::addColumn<QString>("givenBackAs");

    // Only the first bar splits: the text before it goes to the check column and is dropped, and
    // the rest is kept as it is, bars included. `RowText` puts the bar back in front.
    QTest::newRow("task") << Kind::Tasks << "|Buy seeds" << "Buy seeds" << "|Buy seeds";
    QTest::newRow("bar in task") << Kind::Tasks << "|a|b" << "a|b" << "|a|b";
    QTest::newRow("bars only") << Kind::Tasks << "|||" << "||" << "|||";
    QTest::newRow("empty task") << Kind::Tasks << "|" << "" << "|";
    QTest::newRow("accents") << Kind::Tasks << "|Grüße ✓ 日本" << "Grüße ✓ 日本" << "|Grüße ✓ 日本";
    // The check column shows no text, so text given for it is not kept.
    QTest::newRow("text for the box") << Kind::Tasks << "x|Prune" << "Prune" << "|Prune";
    // With no bar, the whole text is taken for the check column and lost, leaving an empty task.
    QTest::newRow("no bar") << Kind::Tasks << "Prune" << "" << "|";
    // Project rows have one column and are not split, so a bar in a file name survives.
    QTest::newRow("project") << Kind::Projects << "Garden Plan.tlx" << "Garden Plan.tlx" << "Garden Plan.tlx";
    QTest::newRow("bar in file name") << Kind::Projects << "a|b.tlx" << "a|b.tlx" << "a|b.tlx";
}

void TestListControl::addRowSplitsAtTheFirstBars()
{
    QFETCH(Kind, kind);
    QFETCH(QString, rowText);
    QFETCH(QString, lastColumnText);
    QFETCH(QString, givenBackAs);

    ListControl list(kind, QString());
    const QByteArray utf8 = rowText.toUtf8();
    QCOMPARE(list.AddRow(rowText), 0);
    // The same text is added through the QString and the UTF-8 overloads, and both rows must come
    // out identical; the accents row tests the UTF-8 decoding.
    QCOMPARE(list.AddRow(QUtf8StringView(utf8)), 1);

    // In ListControl numbering, the text column is 2 for Tasks and 1 for Projects; the model index
    // below uses the 0-based `lastColumn - 1`.
    const int lastColumn = kind == Kind::Tasks ? 2 : 1;
    for (int row = 0; row < 2; ++row) {
        QCOMPARE(list.CellText(row, lastColumn), lastColumnText);
        QCOMPARE(list.RowText(row), givenBackAs);
        QCOMPARE(viewOf(list)->model()->index(row, lastColumn - 1).data().toString(), lastColumnText);
    }
}

void TestListControl::kindsHaveTheirColumns()
{
    ListControl tasks(Kind::Tasks, QString());
    QTableView *taskView = viewOf(tasks);
    QVERIFY(!taskView->horizontalHeader()->isHidden());
    QCOMPARE(taskView->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Done"));
    QCOMPARE(taskView->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Description"));
    // Column 1 is the check column, 75 wide; column 2 is the description, 600 wide.
    QCOMPARE(tasks.ColumnWidth(1), 75);
    QCOMPARE(tasks.ColumnWidth(2), 600);
    QCOMPARE(taskView->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!taskView->accessibleName().isEmpty());
    // An empty title means Tasks gets no label.
    QVERIFY(tasks.findChild<QLabel *>() == nullptr);

    ListControl projects(Kind::Projects, kProjectsTitle);
    QTableView *projectView = viewOf(projects);
    QVERIFY(projectView->horizontalHeader()->isHidden());
    QCOMPARE(projectView->model()->columnCount(), 1);
    QCOMPARE(projectView->selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(projectView->accessibleName(), kProjectsTitle);
    QLabel *title = projects.findChild<QLabel *>();
    QVERIFY(title);
    QCOMPARE(title->text(), kProjectsTitle);
    // As the label's buddy, the view takes focus from the label's mnemonic.
    QCOMPARE(title->buddy(), projectView);
}

void TestListControl::columnWidthsSurviveReloads()
{
    // The description keeps the width given to it rather than filling the view.
    ListControl list(Kind::Tasks, QString());
    list.resize(700, 300);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    // The width is set before any rows exist. Removing rows, `Clear` and a bulk load each then
    // rebuild the rows, and neither column may change width.
    list.SetColumnWidth(2, 313);
    fillTasks(list, 5);
    const std::vector<int> doomed{1, 2};
    list.RemoveRows(doomed);
    list.Clear();
    {
        // The bulk load covers only this scope; the widths are read after it has closed.
        ListControl::BulkLoad load(list);
        fillTasks(list, 5);
    }
    QCOMPARE(list.ColumnWidth(1), 75);
    QCOMPARE(list.ColumnWidth(2), 313);
}

void TestListControl::onlyTheCheckColumnHasChecksAndOnlyTheLastHasText()
{
    ListControl list(Kind::Tasks, QString());
    list.AddRow(QStringLiteral("|Mulch"));
    // A tick given to the text column is ignored: neither column reads as ticked and the checked
    // count stays 0.
    list.SetCellCheck(0, 2, 1);
    QCOMPARE(list.CellCheck(0, 1), 0);
    QCOMPARE(list.CellCheck(0, 2), 0);
    QCOMPARE(list.CheckedRowCount(), 0);

    // Text given to the check column is dropped. In the text column a bar is ordinary text, so
    // `RowText` gives back "|Mulch | beds" with only the leading bar acting as the separator.
    list.SetCellText(0, 1, QStringLiteral("lost"));
    QCOMPARE(list.CellText(0, 1), QString());
    list.SetCellText(0, 2, QStringLiteral("Mulch | beds"));
    QCOMPARE(list.CellText(0, 2), QStringLiteral("Mulch | beds"));
    QCOMPARE(list.RowText(0), QStringLiteral("|Mulch | beds"));
}

void TestListControl::removeRowMovesLaterRowsUp()
{
    ListControl list(Kind::Tasks, QString());
    fillTasks(list, 4);
    // The list starts as Task 0–3 with 0 and 3 ticked. Removing row 0 leaves Task 1–3 with data
    // 101–103 and one tick. Removing row 2, which is Task 3, leaves Task 1 and Task 2 and no tick.
    list.RemoveRow(0);
    QCOMPARE(list.RowCount(), 3);
    QCOMPARE(list.CellText(0, 2), QStringLiteral("Task 1"));
    QCOMPARE(list.RowData(2), 103);
    QCOMPARE(list.CheckedRowCount(), 1);
    list.RemoveRow(2);
    QCOMPARE(list.CellText(1, 2), QStringLiteral("Task 2"));
    QCOMPARE(list.CheckedRowCount(), 0);
}

void TestListControl::removeRowsKeepsTheRestAndSetsTheCurrentRow_data()
{
    QTest::addColumn<RowList>("removed");
    QTest::addColumn<int>("current");

    // The current row starts at 9. The expected current row is the lowest removed position, or the
    // new last row when that lies past the end, or -1 when no rows remain. For example, removing
    // 7–9 leaves 7 rows, so the current row is 6.
    QTest::newRow("apart") << RowList{1, 4, 5, 8} << 1;
    QTest::newRow("first") << RowList{0} << 0;
    QTest::newRow("tail") << RowList{7, 8, 9} << 6;
    QTest::newRow("last") << RowList{9} << 8;
    QTest::newRow("all") << RowList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << -1;
}

void TestListControl::removeRowsKeepsTheRestAndSetsTheCurrentRow()
{
    QFETCH(RowList, removed);
    QFETCH(int, current);

    ListControl list(Kind::Tasks, QString());
    fillTasks(list, 10);
    list.SetCurrentRow(9);
    const std::vector<int> doomed(removed.begin(), removed.end());
    list.RemoveRows(doomed);

    QCOMPARE(list.RowCount(), 10 - int(removed.size()));
    int row = 0;
    int checked = 0;
    // Survivors are walked in their original order, and each must keep its text, tick and data.
    for (int original = 0; original < 10; ++original) {
        if (removed.contains(original))
            continue;
        QCOMPARE(list.CellText(row, 2), QStringLiteral("Task %1").arg(original));
        QCOMPARE(list.CellCheck(row, 1), original % 3 == 0 ? 1 : 0);
        QCOMPARE(list.RowData(row), 100 + original);
        checked += list.CellCheck(row, 1);
        ++row;
    }
    // The checked count must match the surviving ticks, so removing rows has to update it.
    QCOMPARE(list.CheckedRowCount(), checked);
    QCOMPARE(list.CurrentRow(), current);
    // Current, yet not selected: a second Remove removes nothing unpicked.
    QCOMPARE(asList(list.SelectedRows()), RowList{});
}

void TestListControl::selectedRowsInAscendingOrder_data()
{
    QTest::addColumn<RowRanges>("ranges");
    QTest::addColumn<RowList>("expected");

    // However the ranges are given, out of order or overlapping, `SelectedRows` lists each row
    // once in ascending order.
    QTest::newRow("none") << RowRanges{} << RowList{};
    QTest::newRow("one") << RowRanges{{4, 4}} << RowList{4};
    QTest::newRow("apart, out of order") << RowRanges{{8, 9}, {0, 0}, {4, 5}} << RowList{0, 4, 5, 8, 9};
    QTest::newRow("overlapping") << RowRanges{{2, 5}, {4, 7}} << RowList{2, 3, 4, 5, 6, 7};
}

void TestListControl::selectedRowsInAscendingOrder()
{
    QFETCH(RowRanges, ranges);
    QFETCH(RowList, expected);

    ListControl list(Kind::Tasks, QString());
    fillTasks(list, 10);
    selectRows(list, ranges);

    QCOMPARE(asList(list.SelectedRows()), expected);
    // `RowSelected` must agree with `SelectedRows` for every row, selected or not.
    for (int row = 0; row < list.RowCount(); ++row)
        QCOMPARE(list.RowSelected(row), expected.contains(row));
}

void TestListControl::selectedRowsOfManyRanges()
{
    ListControl list(Kind::Tasks, QString());
    {
        ListControl::BulkLoad load(list);
        fillTasks(list, 20000);
    }
    RowRanges everyOther;
    // Every odd row becomes its own range, giving 10000 separate ranges to gather.
    for (int row = 1; row < 20000; row += 2)
        everyOther.append({row, row});
    selectRows(list, everyOther);

    const std::vector<int> selected = list.SelectedRows();
    QCOMPARE(selected.size(), size_t(10000));
    // The i-th selected row is 2i + 1.
    for (size_t i = 0; i < selected.size(); ++i)
        QCOMPARE(selected[i], int(2 * i + 1));

    // The even rows remain, so row 9999 holds Task 19998 (2 × 9999). The current row becomes 1,
    // the first removed position.
    list.RemoveRows(selected);
    QCOMPARE(list.RowCount(), 10000);
    QCOMPARE(list.CellText(9999, 2), QStringLiteral("Task 19998"));
    QCOMPARE(list.CurrentRow(), 1);
}

void TestListControl::settingTheCurrentRow()
{
    ListControl list(Kind::Tasks, QString());
    fillTasks(list, 6);

    // Making a row current selects it alone.
    list.SetCurrentRow(2);
    QCOMPARE(list.CurrentRow(), 2);
    QCOMPARE(asList(list.SelectedRows()), RowList{2});

    // Making the current row current again leaves a wider selection alone.
    selectRows(list, {{3, 4}});
    list.SetCurrentRow(2);
    QCOMPARE(asList(list.SelectedRows()), (RowList{2, 3, 4}));

    list.SetCurrentRow(5);
    QCOMPARE(list.CurrentRow(), 5);
    QCOMPARE(asList(list.SelectedRows()), RowList{5});

    // With the selection cleared, making the same row current selects it again.
    viewOf(list)->selectionModel()->clearSelection();
    list.SetCurrentRow(5);
    QCOMPARE(asList(list.SelectedRows()), RowList{5});

    list.SetCurrentRow(-1);
    QCOMPARE(list.CurrentRow(), -1);
    // Six rows end at 5, so 6 gives no current row.
    list.SetCurrentRow(6);
    QCOMPARE(list.CurrentRow(), -1);
}

void TestListControl::bulkLoadOfManyRows()
{
    ListControl list(Kind::Tasks, QString());
    fillTasks(list, 3);
    list.Clear();
    QCOMPARE(list.RowCount(), 0);
    QCOMPARE(list.CheckedRowCount(), 0);
    {
        ListControl::BulkLoad load(list);
        fillTasks(list, 100000);
    }
    QCOMPARE(list.RowCount(), 100000);
    QCOMPARE(viewOf(list)->model()->rowCount(), 100000);
    // Rows 0, 3, …, 99999 are ticked: 99999 / 3 + 1 = 33334.
    QCOMPARE(list.CheckedRowCount(), 33334);
    QCOMPARE(list.RowText(99999), QStringLiteral("|Task 99999"));
    // Row 50000 holds 100 + 50000.
    QCOMPARE(list.RowData(50000), 50100);
}

void TestListControl::checkStateReachesAccessibility()
{
    ListControl list(Kind::Tasks, QStringLiteral("Tasks of Garden Plan"));
    fillTasks(list, 2);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The view must offer a table interface to accessibility tools, named by the title the list
    // was given.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(viewOf(list));
    QVERIFY(table && table->tableInterface());
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Tasks of Garden Plan"));
    for (int row = 0; row < 2; ++row) {
        // Model column 0 is ListControl's check column 1. It must report as checkable, and as
        // checked exactly when `CellCheck` says so.
        QAccessibleInterface *box = table->tableInterface()->cellAt(row, 0);
        QVERIFY(box);
        QVERIFY(box->state().checkable);
        QCOMPARE(bool(box->state().checked), list.CellCheck(row, 1) == 1);
    }
}

void TestListControl::rowsVersionGrowsOnlyWhenRowsComeGoOrMove_data()
{
    using Change = std::function<void(ListControl &)>;
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("grows");
    QTest::addColumn<RowList>("shownAfter");
    // Rows 0-5 hold data 100-105; the filter shows rows of even data.
    const std::vector<qint32> swapFirstTwo{1, 0};
    QTest::newRow("row added") << Change([](ListControl &list) { list.AddRow(QStringLiteral("|Neue Aufgabe")); }) << true
                               << RowList{0, 2, 4, 6};
    QTest::newRow("row removed") << Change([](ListControl &list) { list.RemoveRow(0); }) << true << RowList{1, 3};
    QTest::newRow("rows removed") << Change([](ListControl &list) { list.RemoveRows(std::vector<int>{1, 2}); }) << true
                                  << RowList{0, 2};
    QTest::newRow("row put back") << Change([](ListControl &list) {
        list.RestoreRows(std::vector<PlacedRow>{{1, QUtf8StringView("Zurück"), 200, 0}});
    }) << true << RowList{0, 1, 3, 5};
    QTest::newRow("rows moved") << Change([swapFirstTwo](ListControl &list) {
        list.ArrangeRows(std::vector<qint32>{0, 1}, swapFirstTwo);
    }) << true << RowList{1, 2, 4};
    QTest::newRow("cleared") << Change([](ListControl &list) { list.Clear(); }) << true << RowList{};
    // Ticking a row, changing its text or making it current leaves the rows where they are, so the
    // version and the shown rows stay the same.
    QTest::newRow("ticked") << Change([](ListControl &list) { list.SetCellCheck(2, 1, 1); }) << false << RowList{0, 2, 4};
    QTest::newRow("text changed") << Change([](ListControl &list) { list.SetCellText(2, 2, QStringLiteral("Łódź")); })
                                  << false << RowList{0, 2, 4};
    QTest::newRow("selected") << Change([](ListControl &list) { list.SetCurrentRow(3); }) << false << RowList{0, 2, 4};
}

// Whatever is kept by row number, such as what Find found, holds while the
// version stays; the filter is asked again about the rows as they now are.
void TestListControl::rowsVersionGrowsOnlyWhenRowsComeGoOrMove()
{
    QFETCH(std::function<void(ListControl &)>, change);
    QFETCH(bool, grows);
    QFETCH(RowList, shownAfter);
    ListControl list(Kind::Tasks, QString());
    fillTasks(list, 6);
    quint64 versionAsked = 0;
    // The filter is given the row count and fills `shownRows`. It records the version it saw, so
    // the test can tell it was asked again after the rows changed.
    list.SetRowFilter([&list, &versionAsked](int rowCount, std::vector<int> &shownRows) {
        versionAsked = list.RowsVersion();
        for (int row = 0; row < rowCount; ++row) {
            if (list.RowData(row) % 2 == 0)
                shownRows.push_back(row);
        }
    });
    QCOMPARE(asList(list.ShownRows()), (RowList{0, 2, 4}));
    const quint64 before = list.RowsVersion();
    change(list);
    // The version must grow exactly when rows came, went or moved.
    QCOMPARE(list.RowsVersion() > before, grows);
    QCOMPARE(asList(list.ShownRows()), shownAfter);
    // When the version grew, the filter must have been asked again under the new version.
    if (grows)
        QCOMPARE(versionAsked, list.RowsVersion());
}

QTEST_MAIN(TestListControl)
#include "tst_listcontrol.moc"
