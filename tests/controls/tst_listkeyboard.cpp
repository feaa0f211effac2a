// The list's key table: which row each key makes current and selects, on a
// shown task list between two other controls, as a keyboard user meets it.

#include "WindowSupport.h"
#include "ui/controls/ListControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using RowList = QList<int>;

namespace {

// Forty rows with a start in the middle leave room above and below row 20 for a full page step
// either way, whatever the window's row height turns out to be.
constexpr int kRows = 40;
constexpr int kStart = 20;

// Where a key should leave the current row.
enum class Target { First, Last, Start, Above, Below, PageAbove, PageBelow };

// Rows take these descriptions in turn by row % 5, with the row number appended, so row 7 reads as
// the third description followed by 7 and no two row texts are equal.
const QStringList Descriptions{QStringLiteral("Beete umgraben"), QStringLiteral("Семена купить"),
                               QStringLiteral("種をまく"), QStringLiteral("Arroser à l'aube"),
                               QStringLiteral("Ζιζάνια")};

// SelectedRows gives a std::vector, and QCOMPARE needs a Qt list to compare and print; the order
// is kept as given.
RowList asList(const std::vector<int> &rows)
{
    return RowList(rows.begin(), rows.end());
}

// Gives the inclusive run of rows between the two ends in ascending order, whichever end is
// larger, e.g. span(20, 17) is {17, 18, 19, 20} and span(20, 20) is {20}. That is the selection a
// Shift key should leave after moving from kStart.
RowList span(int from, int to)
{
    RowList rows;
    for (int row = std::min(from, to); row <= std::max(from, to); ++row)
        rows.append(row);
    return rows;
}

} // namespace

class TestListKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keysMoveByRows_data();
    void keysMoveByRows();
    void tabLeavesTheList_data();
    void tabLeavesTheList();
    void enterIsTheDoubleClickOfTheCurrentRow_data();
    void enterIsTheDoubleClickOfTheCurrentRow();
    void keysOnAnEmptyListDoNothing_data();
    void keysOnAnEmptyListDoNothing();
    void currentRowIsFramedAcrossItsWidth_data();
    void currentRowIsFramedAcrossItsWidth();

private:
    // Row 0 stands for every row's height. The integer division drops a partly shown row, so a
    // 250-pixel viewport with 30-pixel rows counts 8.
    int rowHeight() const { return m_view->rowHeight(0); }
    int visibleRows() const { return m_view->viewport()->height() / rowHeight(); }

    // The window owns the layout and all child widgets, so resetting it deletes them; the raw
    // pointers below are valid only between init and cleanup.
    std::unique_ptr<QWidget> m_window;
    QLineEdit *m_before = nullptr;
    ListControl *m_list = nullptr;
    QLineEdit *m_after = nullptr;
    QTableView *m_view = nullptr;
};

// Runs before every data row, so each key starts from the same state: row 20 current, focus in the
// list's table, a line edit before and after the list in the tab chain.
void TestListKeyboard::init()
{
    m_window = std::make_unique<QWidget>();
    auto *layout = new QVBoxLayout(m_window.get());
    m_before = new QLineEdit(m_window.get());
    m_list = new ListControl(ListControl::Kind::Tasks, QString(), m_window.get());
    m_after = new QLineEdit(m_window.get());
    layout->addWidget(m_before);
    layout->addWidget(m_list);
    layout->addWidget(m_after);
    for (int row = 0; row < kRows; ++row) {
        m_list->AddRow(QStringLiteral("|%1 %2").arg(Descriptions.at(row % Descriptions.size())).arg(row));
        // Ticks every third row (0, 3, …, 39), 14 rows, which keysMoveByRows expects to be
        // unchanged after each key.
        m_list->SetCellCheck(row, 1, row % 3 == 0 ? 1 : 0);
        m_list->SetRowData(row, 1000 + row);
    }
    m_window->resize(700, 320);
    m_window->show();
    // The window must be active, or setFocus does not make the table the application's focus
    // widget, and the focus checks would fail.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    // Keys are sent to this inner table, not to the ListControl, because it is the widget that
    // ends up holding the focus.
    m_view = m_list->findChild<QTableView *>();
    QVERIFY(m_view);
    m_list->SetCurrentRow(kStart);
    m_list->setFocus();
    // Giving focus to the control must land it in its table, otherwise the key clicks below would
    // test a widget the user never types into.
    QCOMPARE(QApplication::focusWidget(), m_view);
    // Pages are several rows, so a page key differs from an arrow.
    QVERIFY(visibleRows() >= 4);
}

// Deleting the window takes every child with it. QTRY_COMPARE keeps retrying and handling events,
// so windows that go away only after pending events still count as gone.
void TestListKeyboard::cleanup()
{
    m_window.reset();
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

// Each row pairs a key and its modifiers with where the current row must end and whether the
// selection must reach back to the start row. Ctrl and keypad variants of Home and End must act as
// the plain keys do.
void TestListKeyboard::keysMoveByRows_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<Target>("target");
    QTest::addColumn<bool>("extends");

    const Qt::KeyboardModifiers none;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const Qt::KeyboardModifiers keypad = Qt::KeypadModifier;

    QTest::newRow("Home") << int(Qt::Key_Home) << none << Target::First << false;
    QTest::newRow("End") << int(Qt::Key_End) << none << Target::Last << false;
    QTest::newRow("keypad Home") << int(Qt::Key_Home) << keypad << Target::First << false;
    QTest::newRow("keypad End") << int(Qt::Key_End) << keypad << Target::Last << false;
    QTest::newRow("Ctrl+Home") << int(Qt::Key_Home) << ctrl << Target::First << false;
    QTest::newRow("Ctrl+End") << int(Qt::Key_End) << ctrl << Target::Last << false;
    QTest::newRow("Shift+Home") << int(Qt::Key_Home) << shift << Target::First << true;
    QTest::newRow("Shift+End") << int(Qt::Key_End) << shift << Target::Last << true;
    QTest::newRow("Ctrl+Shift+Home") << int(Qt::Key_Home) << ctrlShift << Target::First << true;
    QTest::newRow("Ctrl+Shift+End") << int(Qt::Key_End) << ctrlShift << Target::Last << true;
    QTest::newRow("PgUp") << int(Qt::Key_PageUp) << none << Target::PageAbove << false;
    QTest::newRow("PgDn") << int(Qt::Key_PageDown) << none << Target::PageBelow << false;
    QTest::newRow("Shift+PgUp") << int(Qt::Key_PageUp) << shift << Target::PageAbove << true;
    QTest::newRow("Shift+PgDn") << int(Qt::Key_PageDown) << shift << Target::PageBelow << true;
    QTest::newRow("Up") << int(Qt::Key_Up) << none << Target::Above << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << none << Target::Below << false;
    QTest::newRow("Shift+Up") << int(Qt::Key_Up) << shift << Target::Above << true;
    QTest::newRow("Shift+Down") << int(Qt::Key_Down) << shift << Target::Below << true;
    // Left and Right would step between the cells of one row: they stay.
    QTest::newRow("Left") << int(Qt::Key_Left) << none << Target::Start << false;
    QTest::newRow("Right") << int(Qt::Key_Right) << none << Target::Start << false;
}

// Worked case: Shift+Up from row 20 must leave row 19 current and rows {19, 20} selected; plain
// Down leaves row 21 current and only {21} selected.
void TestListKeyboard::keysMoveByRows()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(Target, target);
    QFETCH(bool, extends);

    // Taken before the key so that the later check shows only the row changed, not the column.
    const int column = m_view->currentIndex().column();
    // Spies are set up just before the key so that only signals caused by the key itself are
    // counted.
    QSignalSpy checks(m_list, &ListControl::CheckClicked);
    QSignalSpy doubleClicks(m_list, &ListControl::RowDoubleClicked);
    QTest::keyClick(m_view, Qt::Key(key), modifiers);

    const int row = m_list->CurrentRow();
    switch (target) {
    case Target::First:
        QCOMPARE(row, 0);
        break;
    case Target::Last:
        QCOMPARE(row, kRows - 1);
        break;
    case Target::Start:
        QCOMPARE(row, kStart);
        break;
    case Target::Above:
        QCOMPARE(row, kStart - 1);
        break;
    case Target::Below:
        QCOMPARE(row, kStart + 1);
        break;
    case Target::PageAbove:
        // A page step must go further than one arrow step but not past one screenful: with 8
        // visible rows, PgUp from 20 must land on a row from 11 to 18.
        QVERIFY2(row < kStart - 1 && row >= kStart - visibleRows() - 1, qPrintable(QString::number(row)));
        break;
    case Target::PageBelow:
        QVERIFY2(row > kStart + 1 && row <= kStart + visibleRows() + 1, qPrintable(QString::number(row)));
        break;
    }
    // Rows, never cells: the current cell stays in its column.
    QCOMPARE(m_view->currentIndex().column(), column);
    // With extends the selection is every row from 20 to the new row, so Shift+End gives rows 20
    // to 39; without it only the new row is selected.
    QCOMPARE(asList(m_list->SelectedRows()), extends ? span(kStart, row) : RowList{row});
    // The row moved to is in sight.
    QVERIFY(m_view->viewport()->rect().intersects(m_view->visualRect(m_view->currentIndex())));
    QCOMPARE(QApplication::focusWidget(), m_view);
    // None of these keys may tick a box or count as a double click: the checked count stays at (40
    // + 2) / 3 = 14.
    QVERIFY(checks.isEmpty());
    QVERIFY(doubleClicks.isEmpty());
    QCOMPARE(m_list->CheckedRowCount(), (kRows + 2) / 3);
}

void TestListKeyboard::tabLeavesTheList_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("forward");

    QTest::newRow("Tab") << Qt::KeyboardModifiers() << true;
    QTest::newRow("Shift+Tab") << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

// Tab leaves the table for the following line edit and Shift+Tab for the preceding one, while the
// current cell and the one-row selection stay as they were.
void TestListKeyboard::tabLeavesTheList()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, forward);

    // Kept so that leaving the list and coming back can both be checked against the same cell.
    const QModelIndex current = m_view->currentIndex();
    QTest::keyClick(m_view, Qt::Key_Tab, modifiers);
    QCOMPARE(QApplication::focusWidget(), forward ? m_after : m_before);
    QCOMPARE(m_view->currentIndex(), current);
    QCOMPARE(asList(m_list->SelectedRows()), RowList{kStart});

    // Back into the list: the same row is still current.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, forward ? Qt::ShiftModifier : Qt::NoModifier);
    // The return key is sent to whichever edit now holds focus, and it must bring focus back to
    // the table, not to some other child of the control.
    QCOMPARE(QApplication::focusWidget(), m_view);
    QCOMPARE(m_view->currentIndex(), current);
}

void TestListKeyboard::enterIsTheDoubleClickOfTheCurrentRow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("row");

    QTest::newRow("Enter, first row") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 0;
    QTest::newRow("Enter, middle row") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << kStart;
    QTest::newRow("keypad Enter, last row") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier)
                                            << kRows - 1;
}

// Return, or Enter on the keypad, must emit RowDoubleClicked exactly once with the current row,
// covering the first, middle and last rows, without ticking anything or changing the selection.
void TestListKeyboard::enterIsTheDoubleClickOfTheCurrentRow()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, row);

    m_list->SetCurrentRow(row);
    QSignalSpy doubleClicks(m_list, &ListControl::RowDoubleClicked);
    QSignalSpy checks(m_list, &ListControl::CheckClicked);
    QTest::keyClick(m_view, Qt::Key(key), modifiers);

    QCOMPARE(doubleClicks.size(), 1);
    // The spy's first entry is the first emission and its first argument is the row, e.g. 39 for
    // the keypad case.
    QCOMPARE(doubleClicks.constFirst().constFirst().toInt(), row);
    QVERIFY(checks.isEmpty());
    QCOMPARE(m_list->CurrentRow(), row);
    QCOMPARE(asList(m_list->SelectedRows()), RowList{row});
}

void TestListKeyboard::keysOnAnEmptyListDoNothing_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Space") << int(Qt::Key_Space);
    QTest::newRow("Home") << int(Qt::Key_Home);
    QTest::newRow("End") << int(Qt::Key_End);
    QTest::newRow("PgDn") << int(Qt::Key_PageDown);
    QTest::newRow("Down") << int(Qt::Key_Down);
}

// After Clear there is no current row (-1). No key may create one or emit either signal, and Tab
// must still carry focus out to the next edit, so the empty list does not trap the keyboard.
void TestListKeyboard::keysOnAnEmptyListDoNothing()
{
    QFETCH(int, key);

    m_list->Clear();
    m_list->setFocus();
    QSignalSpy doubleClicks(m_list, &ListControl::RowDoubleClicked);
    QSignalSpy checks(m_list, &ListControl::CheckClicked);
    QTest::keyClick(m_view, Qt::Key(key));
    QCOMPARE(m_list->CurrentRow(), -1);
    QVERIFY(doubleClicks.isEmpty());
    QVERIFY(checks.isEmpty());
    QTest::keyClick(m_view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), m_after);
}

void TestListKeyboard::currentRowIsFramedAcrossItsWidth_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("selected");

    QTest::newRow("selected row") << 3 << true;
    QTest::newRow("row beside the selection") << 5 << false;
}

// Makes a row current and checks from a screen grab that its focus frame is drawn in the matching
// text colour across the whole row. The frame must vanish once focus leaves.
void TestListKeyboard::currentRowIsFramedAcrossItsWidth()
{
    QFETCH(int, row);
    QFETCH(bool, selected);

    // Scrolling to the top keeps rows 3 to 9 near the top of the viewport, so their positions are
    // valid lines in the grabbed image.
    m_view->scrollToTop();
    m_list->SetCurrentRow(3);
    // Moves only the current index to row 5 with NoUpdate, leaving row 3 selected, so the current
    // row is one that is not selected.
    if (!selected)
        m_view->selectionModel()->setCurrentIndex(m_view->model()->index(row, 1), QItemSelectionModel::NoUpdate);
    QCOMPARE(m_list->CurrentRow(), row);
    QCOMPARE(m_list->RowSelected(row), selected);

    const QImage image = m_view->viewport()->grab().toImage();
    // The frame takes the highlighted text colour on a selected row and the plain text colour
    // otherwise.
    const QColor frame = m_view->palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Counts the pixels on line y that are exactly the frame colour; anti-aliased or blended
    // pixels do not count.
    const auto frameDotsOnLine = [&](int y) {
        int dots = 0;
        for (int x = 0; x < image.width(); ++x)
            dots += image.pixelColor(x, y) == frame ? 1 : 0;
        return dots;
    };
    // The row's band at full viewport width, so the checks below reach past both cells to the
    // right edge.
    const QRect rect(0, m_view->rowViewportPosition(row), image.width(), m_view->rowHeight(row));
    // The frame's top and bottom lines run the whole width of the row, past
    // both cells, dotted.
    QVERIFY(frameDotsOnLine(rect.top()) > image.width() / 4);
    QVERIFY(frameDotsOnLine(rect.bottom()) > image.width() / 4);
    int rightEdgeDots = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        rightEdgeDots += image.pixelColor(image.width() - 1, y) == frame ? 1 : 0;
    // The last pixel column, checked down the row's height, shows that the frame's right side
    // reaches the viewport's edge and does not stop at the last cell.
    QVERIFY(rightEdgeDots >= rect.height() / 4);
    // Other rows carry no frame (on a selected row it is drawn in the
    // colour of the plain rows' background).
    if (!selected)
        QCOMPARE(frameDotsOnLine(m_view->rowViewportPosition(row + 4)), 0);

    // Without the focus, no row claims it.
    m_after->setFocus();
    // The same count as frameDotsOnLine, but on a fresh grab taken after focus has moved to the
    // line edit.
    const QImage unfocused = m_view->viewport()->grab().toImage();
    int dots = 0;
    for (int x = 0; x < unfocused.width(); ++x)
        dots += unfocused.pixelColor(x, rect.top()) == frame ? 1 : 0;
    QCOMPARE(dots, 0);
}

QTEST_MAIN(TestListKeyboard)
#include "tst_listkeyboard.moc"
