/*
 * Drives a shown five-row ListControl with real key presses and mouse clicks on its inner table
 * and checks which rows end up ticked, current and selected, and which signals come. init connects
 * CheckClicked to a lambda that stores each reported row with its tick state at signal time, so a
 * test can tell whether the tick changed before the report. pointAt computes click positions from
 * the view's geometry and style. makeCurrent sets the current cell directly through the selection
 * model, bypassing the keys under test.
 */
#include "WindowSupport.h"
#include "ui/controls/ListControl.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTableView>

#include <memory>

using RowList = QList<int>;
// Each CheckClicked as (row, CellCheck of that row when it came).
using CheckClicks = QList<QPair<int, int>>;

namespace {

constexpr int kRows = 5;

enum class Spot { CheckBox, BesideCheckBox, Description, BelowLastRow };

RowList asList(const std::vector<int> &rows)
{
    return RowList(rows.begin(), rows.end());
}

// The events of a real double click: QTest::mouseDClick alone sends only the second.
void doubleClick(QWidget *widget, QPoint position)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, position);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, position);
}

} // namespace

// What the user does with mouse and keyboard, on a shown task list of five
// rows with rows 1 and 3 ticked.
class TestListViewInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void spaceTogglesTheCurrentRowOnce_data();
    void spaceTogglesTheCurrentRowOnce();
    void ctrlSpacePicksRowsWithoutTicking_data();
    void ctrlSpacePicksRowsWithoutTicking();
    void shiftArrowsExtendTheSelection();
    void clicks_data();
    void clicks();
    void doubleClicks_data();
    void doubleClicks();
    void programmaticChecksAreNotReported();

private:
    QPoint pointAt(Spot spot, int row) const;
    void makeCurrent(int row, int column);

    std::unique_ptr<ListControl> m_list;
    QTableView *m_view = nullptr;
    CheckClicks m_checkClicks;
};

void TestListViewInput::init()
{
    m_list = std::make_unique<ListControl>(ListControl::Kind::Tasks, QString());
    for (int row = 0; row < kRows; ++row) {
        m_list->AddRow(QStringLiteral("|Task %1").arg(row));
        m_list->SetCellCheck(row, 1, row % 2);
    }
    m_checkClicks.clear();
    // The tick is read while the signal is being handled, so ticking clear row 2 records {2, 1},
    // showing the change came first.
    connect(m_list.get(), &ListControl::CheckClicked, this,
            [this](int row) { m_checkClicks.append({row, m_list->CellCheck(row, 1)}); });
    m_list->resize(700, 400);
    m_list->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_list.get()));
    m_view = m_list->findChild<QTableView *>();
    QVERIFY(m_view);
}

void TestListViewInput::cleanup()
{
    m_list.reset();
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

QPoint TestListViewInput::pointAt(Spot spot, int row) const
{
    // Column 0 of the table is the cell that holds the box.
    const QModelIndex doneCell = m_view->model()->index(row, 0);
    switch (spot) {
    case Spot::CheckBox:
    case Spot::BesideCheckBox: {
        // Where the item delegate draws and hit-tests the box.
        QStyleOptionViewItem option;
        option.initFrom(m_view->viewport());
        option.rect = m_view->visualRect(doneCell);
        option.features = QStyleOptionViewItem::HasCheckIndicator;
        option.widget = m_view;
        // Uses the same options the delegate uses, including HasCheckIndicator, without which the
        // style gives no indicator rectangle. The BesideCheckBox spot is 4 pixels inside the
        // cell's right edge at the box's height: in the cell but off the box.
        const QRect box = m_view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, m_view);
        return spot == Spot::CheckBox ? box.center() : QPoint(option.rect.right() - 4, box.center().y());
    }
    case Spot::Description:
        return m_view->visualRect(m_view->model()->index(row, 1)).center();
    case Spot::BelowLastRow:
        // Uses the last row's description column at 5 pixels above the viewport's bottom. This
        // lies below the rows only while the five rows end higher up in the 400-pixel widget.
        return QPoint(m_view->visualRect(m_view->model()->index(kRows - 1, 1)).center().x(),
                      m_view->viewport()->height() - 5);
    }
    // Reached only with a value outside the enum.
    return {};
}

void TestListViewInput::makeCurrent(int row, int column)
{
    // ClearAndSelect with Rows leaves exactly this row selected and current, in the given column.
    m_view->selectionModel()->setCurrentIndex(m_view->model()->index(row, column),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TestListViewInput::spaceTogglesTheCurrentRowOnce_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");

    QTest::newRow("clear, on its box") << 2 << 0;
    QTest::newRow("clear, on its text") << 2 << 1;
    QTest::newRow("ticked, on its box") << 3 << 0;
    QTest::newRow("ticked, on its text") << 3 << 1;
}

// With rows 1 and 3 ticked at the start, Space on clear row 2 records {2, 1} and makes 3 checked
// rows; on row 3 it records {3, 0} and leaves 1. Either way there is exactly one report.
void TestListViewInput::spaceTogglesTheCurrentRowOnce()
{
    QFETCH(int, row);
    QFETCH(int, column);

    const int before = m_list->CellCheck(row, 1);
    makeCurrent(row, column);
    QTest::keyClick(m_view, Qt::Key_Space);

    const int after = 1 - before;
    QCOMPARE(m_list->CellCheck(row, 1), after);
    QCOMPARE(m_checkClicks, (CheckClicks{{row, after}}));
    QCOMPARE(m_list->CheckedRowCount(), 2 + (after ? 1 : -1));
    QCOMPARE(m_list->CurrentRow(), row);
}

void TestListViewInput::ctrlSpacePicksRowsWithoutTicking_data()
{
    QTest::addColumn<int>("column");

    QTest::newRow("on the boxes") << 0;
    QTest::newRow("on the texts") << 1;
}

// Ctrl+Down moves the current row without touching the selection, and Ctrl+Space then adds row 2
// beside row 0. Picking a row this way must not tick it.
void TestListViewInput::ctrlSpacePicksRowsWithoutTicking()
{
    QFETCH(int, column);

    makeCurrent(0, column);
    QTest::keyClick(m_view, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_Down, Qt::ControlModifier);
    QTest::keyClick(m_view, Qt::Key_Space, Qt::ControlModifier);

    QCOMPARE(asList(m_list->SelectedRows()), (RowList{0, 2}));
    QCOMPARE(m_list->CurrentRow(), 2);
    QCOMPARE(m_list->CellCheck(2, 1), 0);
    QVERIFY(m_checkClicks.isEmpty());
}

// From row 1, two Shift+Down select rows 1 to 3; a plain Down then drops the range and selects row
// 4 alone.
void TestListViewInput::shiftArrowsExtendTheSelection()
{
    m_list->SetCurrentRow(1);
    QTest::keyClick(m_view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(asList(m_list->SelectedRows()), (RowList{1, 2, 3}));
    QCOMPARE(m_list->CurrentRow(), 3);

    QTest::keyClick(m_view, Qt::Key_Down);
    QCOMPARE(asList(m_list->SelectedRows()), RowList{4});
    QCOMPARE(m_list->CurrentRow(), 4);
    QVERIFY(m_checkClicks.isEmpty());
}

void TestListViewInput::clicks_data()
{
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("toggles");

    QTest::newRow("box of a clear row") << Spot::CheckBox << 2 << true;
    QTest::newRow("box of a ticked row") << Spot::CheckBox << 3 << true;
    // The whole Done cell is the box's target.
    QTest::newRow("beside the box, clear row") << Spot::BesideCheckBox << 2 << true;
    QTest::newRow("beside the box, ticked row") << Spot::BesideCheckBox << 3 << true;
    QTest::newRow("description") << Spot::Description << 3 << false;
}

// Starts with row 0 current, so a click that only ticks leaves row 0 picked, while a click on row
// 3's description picks row 3 without ticking it.
void TestListViewInput::clicks()
{
    QFETCH(Spot, spot);
    QFETCH(int, row);
    QFETCH(bool, toggles);

    m_list->SetCurrentRow(0);
    const int before = m_list->CellCheck(row, 1);
    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, pointAt(spot, row));

    const int after = toggles ? 1 - before : before;
    QCOMPARE(m_list->CellCheck(row, 1), after);
    QCOMPARE(m_checkClicks, (toggles ? CheckClicks{{row, after}} : CheckClicks{}));
    // A click on a box only toggles it; any other click picks the row.
    const int picked = toggles ? 0 : row;
    QCOMPARE(m_list->CurrentRow(), picked);
    QCOMPARE(asList(m_list->SelectedRows()), RowList{picked});
}

void TestListViewInput::doubleClicks_data()
{
    QTest::addColumn<Spot>("spot");
    QTest::addColumn<int>("row");
    QTest::addColumn<RowList>("reported");
    QTest::addColumn<CheckClicks>("checkClicks");
    QTest::addColumn<int>("checkedAfter");

    QTest::newRow("description") << Spot::Description << 2 << RowList{2} << CheckClicks{} << 2;
    // Row 3 is ticked, so the single reported toggle clears it ({3, 0}) and the count falls from 2
    // to 1; the below-the-rows case reports a double click with row -1.
    QTest::newRow("beside the box") << Spot::BesideCheckBox << 3 << RowList{} << CheckClicks{{3, 0}} << 1;
    QTest::newRow("below the last row") << Spot::BelowLastRow << -1 << RowList{-1} << CheckClicks{} << 2;
    // The table takes the second click as part of the double click: one
    // reported toggle and no row double click.
    QTest::newRow("check box") << Spot::CheckBox << 1 << RowList{} << CheckClicks{{1, 0}} << 1;
}

void TestListViewInput::doubleClicks()
{
    QFETCH(Spot, spot);
    QFETCH(int, row);
    QFETCH(RowList, reported);
    QFETCH(CheckClicks, checkClicks);
    QFETCH(int, checkedAfter);

    QSignalSpy doubleClicked(m_list.get(), &ListControl::RowDoubleClicked);
    // pointAt builds an index from the row before choosing the spot, so -1 is clamped to 0; the
    // spot below the rows does not depend on it.
    doubleClick(m_view->viewport(), pointAt(spot, qMax(row, 0)));

    RowList seen;
    // Each spy entry holds one emission's arguments, the first being the row.
    for (const QList<QVariant> &arguments : doubleClicked)
        seen.append(arguments.at(0).toInt());
    QCOMPARE(seen, reported);
    QCOMPARE(m_checkClicks, checkClicks);
    QCOMPARE(m_list->CheckedRowCount(), checkedAfter);
    // The first click has made the row current.
    if (!reported.isEmpty() && row >= 0)
        QCOMPARE(m_list->CurrentRow(), row);
}

// Ticks row 0 and clears row 1 in code: the count stays 2 (rows 0 and 3) and CheckClicked stays
// silent, since it reports only what the user does.
void TestListViewInput::programmaticChecksAreNotReported()
{
    m_list->SetCurrentRow(0);
    m_list->SetCellCheck(0, 1, 1);
    m_list->SetCellCheck(1, 1, 0);
    QCOMPARE(m_list->CheckedRowCount(), 2);
    QVERIFY(m_checkClicks.isEmpty());
}

QTEST_MAIN(TestListViewInput)
#include "tst_listviewinput.moc"
