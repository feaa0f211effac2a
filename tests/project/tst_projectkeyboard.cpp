// The project window from the keyboard alone: which row a command acts on,
// and that the user can see it before it acts.

#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace WindowSupport;
using RowList = QList<int>;

namespace {

// Task n is "<word> n", done when n is a multiple of three.
const QStringList Words{QStringLiteral("Beete"), QStringLiteral("Семена"), QStringLiteral("種まき"),
                        QStringLiteral("Arroser"), QStringLiteral("Ζιζάνια")};

// Picks the word by the id modulo five, so id 7 takes Words.at(2) and id 5 wraps round to
// Words.at(0). openProject writes this same text into the file, so a test can name the expected
// description by task id alone.
QString taskText(int id)
{
    return QStringLiteral("%1 %2").arg(Words.at(id % Words.size())).arg(id);
}

// Turns the rows from SelectedRows into a RowList so that QCOMPARE can match them against RowList
// literals.
RowList asList(const std::vector<int> &rows)
{
    return RowList(rows.begin(), rows.end());
}

// The description an opened task dialog shows, read while it is open and
// then cancelled as Esc would.
class TaskDialogReader final : public QObject
{
public:
    // The reader polls the active modal widget every 5 ms instead of waiting on the key press.
    // This reads the dialog whether the press that opens it returns at once or runs the dialog in
    // its own event loop, because the timer fires while the dialog is up, including during later
    // QTRY waits.
    TaskDialogReader()
    {
        m_poll.callOnTimeout(this, [this] {
            // Only a visible frmTask counts. Any other modal widget, such as a message box, is
            // left alone and not recorded.
            auto *dialog = qobject_cast<frmTask *>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            m_seen.append(dialog->findChild<QLineEdit *>(QStringLiteral("txtDescription"))->text());
            // Rejecting closes the dialog without applying anything. Each opening therefore adds
            // exactly one entry, and the project stays unchanged.
            dialog->reject();
        });
        // The timer lives as long as the reader, so each test keeps the reader local to the step
        // that should open a dialog.
        m_poll.start(5);
    }
    // Holds the descriptions in the order they were read; it stays empty when no task dialog
    // opened.
    const QStringList &seen() const { return m_seen; }

private:
    QTimer m_poll;
    QStringList m_seen;
};

} // namespace

class TestProjectKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void loadedListStartsOnItsFirstRow_data();
    void loadedListStartsOnItsFirstRow();
    void enterEditsTheCurrentRow_data();
    void enterEditsTheCurrentRow();
    void deleteAsksTheRemoveQuestion_data();
    void deleteAsksTheRemoveQuestion();
    void removeShowsItsRowsBeforeAsking_data();
    void removeShowsItsRowsBeforeAsking();
    void tabNeverStepsCells();
    void f10OpensTheFileMenu();
    void clickAnywhereInTheDoneCellTicks_data();
    void clickAnywhereInTheDoneCellTicks();

private:
    frmProject *openProject(const QString &name, int tasks);
    bool rowInSight(int row) const;

    // Replaced in init and reset in cleanup, so each test run starts with its own folder of
    // project files.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    // Set by openProject. These three pointers refer to the window opened last.
    frmProject *m_window = nullptr;
    ListControl *m_list = nullptr;
    QTableView *m_view = nullptr;
};

void TestProjectKeyboard::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestProjectKeyboard::cleanup()
{
    // The windows are deleted first, collecting anything they left unanswered, and the folder is
    // removed only after they are gone. The comparison comes last because a failing QCOMPARE
    // returns at once and would otherwise skip the teardown.
    const QStringList unanswered = deleteAllWindows();
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestProjectKeyboard::openProject(const QString &name, int tasks)
{
    // NextTaskID is one past the last task, and tasks are written with ids 1 to tasks in order, so
    // row n holds task n + 1. With 6 tasks, tasks 3 and 6 are marked done.
    QByteArray xml = "<TaskmereProject ProjectName=\"" + name.toUtf8() + "\" NextTaskID=\""
                     + QByteArray::number(tasks + 1) + "\">\n";
    for (int id = 1; id <= tasks; ++id)
        xml += "<Task Description=\"" + taskText(id).toUtf8() + "\" Details=\"\" Done=\"" + (id % 3 == 0 ? "1" : "0")
               + "\" TaskID=\"" + QByteArray::number(id) + "\"/>\n";
    xml += "</TaskmereProject>\n";
    // Every failure on the way yields nullptr, so callers need only one QVERIFY.
    if (!TestSupport::writeFile(ProjectFilePath(name), xml))
        return nullptr;
    m_window = openProjectWindow(ProjectFilePath(name));
    if (!m_window)
        return nullptr;
    m_list = m_window->lstProjects;
    m_view = m_list->findChild<QTableView *>();
    // Also requires the list's table view to hold the keyboard focus after opening, because the
    // keys in these tests are typed from there.
    return m_view && QApplication::focusWidget() == m_view ? m_window : nullptr;
}

bool TestProjectKeyboard::rowInSight(int row) const
{
    // contains() with a rectangle is true only when the whole column-1 cell fits inside the
    // viewport. A row cut off at the top or bottom edge therefore counts as out of sight.
    return m_view->viewport()->rect().contains(m_view->visualRect(m_view->model()->index(row, 1)));
}

void TestProjectKeyboard::loadedListStartsOnItsFirstRow_data()
{
    QTest::addColumn<int>("tasks");
    QTest::newRow("no task") << 0;
    QTest::newRow("one task") << 1;
    QTest::newRow("twelve tasks") << 12;
}

void TestProjectKeyboard::loadedListStartsOnItsFirstRow()
{
    QFETCH(int, tasks);

    QVERIFY(openProject(QStringLiteral("Gartenplan"), tasks));
    // With no tasks there is no current row, which is reported as -1, and the selection is empty.
    QCOMPARE(m_list->CurrentRow(), tasks > 0 ? 0 : -1);
    QCOMPARE(asList(m_list->SelectedRows()), tasks > 0 ? RowList{0} : RowList{});

    // Edit acts on the row that is marked, and only on one that is.
    TaskDialogReader reader;
    // Alt+E is the mnemonic of the "&Edit Selected Task" button. The Edit menu uses D as its
    // mnemonic, so this key does not open a menu.
    QTest::keyClick(m_window, Qt::Key_E, Qt::AltModifier);
    // With 1 or 12 tasks, the first row (task 1) is edited. With none, no dialog opens and the
    // reader stays empty.
    QTRY_COMPARE(reader.seen(), tasks > 0 ? QStringList{taskText(1)} : QStringList{});
}

void TestProjectKeyboard::enterEditsTheCurrentRow_data()
{
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("taskId");

    // Each row gives the keys pressed first, the key that opens the dialog and the expected task.
    // Since row n holds task n + 1, two Downs end on row 2 (task 3), End ends on row 11 (task 12),
    // and End, Home, Down ends on row 1 (task 2).
    QTest::newRow("first row") << QList<int>{} << int(Qt::Key_Return) << 1;
    QTest::newRow("two down") << QList<int>{Qt::Key_Down, Qt::Key_Down} << int(Qt::Key_Return) << 3;
    QTest::newRow("End, keypad Enter") << QList<int>{Qt::Key_End} << int(Qt::Key_Enter) << 12;
    QTest::newRow("End, Home, Down") << QList<int>{Qt::Key_End, Qt::Key_Home, Qt::Key_Down} << int(Qt::Key_Return) << 2;
}

void TestProjectKeyboard::enterEditsTheCurrentRow()
{
    QFETCH(QList<int>, moves);
    QFETCH(int, key);
    QFETCH(int, taskId);

    QVERIFY(openProject(QStringLiteral("Gartenplan"), 12));
    for (const int move : moves)
        QTest::keyClick(m_view, Qt::Key(move));
    TaskDialogReader reader;
    // Keypad Enter is sent with KeypadModifier, as a real keypad press carries it; Return is sent
    // without one.
    QTest::keyClick(m_view, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QTRY_COMPARE(reader.seen(), QStringList{taskText(taskId)});
    // The RowData of the current row is its task id, so this confirms the dialog left the current
    // row where the keys put it.
    QCOMPARE(m_list->RowData(m_list->CurrentRow()), taskId);
    QVERIFY(!m_window->IsProjectDirty());
}

void TestProjectKeyboard::deleteAsksTheRemoveQuestion_data()
{
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Delete") << Qt::KeyboardModifiers();
    QTest::newRow("keypad Delete") << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestProjectKeyboard::deleteAsksTheRemoveQuestion()
{
    QFETCH(Qt::KeyboardModifiers, modifiers);

    QVERIFY(openProject(QStringLiteral("Gartenplan"), 8));
    // Rows 2 to 4 picked with Shift+Down from row 2.
    QTest::keyClick(m_view, Qt::Key_Down);
    QTest::keyClick(m_view, Qt::Key_Down);
    QTest::keyClick(m_view, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_view, Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(asList(m_list->SelectedRows()), (RowList{2, 3, 4}));

    {
        MessageBoxAnswerer answerer({QMessageBox::Yes});
        QTest::keyClick(m_view, Qt::Key_Delete, modifiers);
        // Exactly one box appears, even though three rows are removed.
        QCOMPARE(answerer.shown().size(), 1);
        const ShownBox box = answerer.shown().constFirst();
        QCOMPARE(box.title, QStringLiteral("Remove Task(s)?"));
        QCOMPARE(box.text, QStringLiteral("Are you sure you wish to remove the selected task(s)?"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.defaultButton, QMessageBox::Yes);
    }
    // Rows 2 to 4 held tasks 3, 4 and 5, so tasks 1, 2, 6, 7 and 8 remain, in that order.
    const QStringList remaining{taskText(1), taskText(2), taskText(6), taskText(7), taskText(8)};
    QStringList shown;
    for (int row = 0; row < m_list->RowCount(); ++row)
        shown.append(m_list->CellText(row, 2));
    QCOMPARE(shown, remaining);
    // The document behind the list has lost the same three tasks.
    QCOMPARE(m_window->XMLProject->ChildCount(), 5);
    // The row that moved up is current, and nothing is selected.
    QCOMPARE(m_list->CurrentRow(), 2);
    QCOMPARE(asList(m_list->SelectedRows()), RowList{});
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Taskmere: Gartenplan.tlx*"));

    // Back in the window once the question has gone (the offscreen platform
    // has no window manager to hand the activation back), the list has the focus.
    QApplication::setActiveWindow(m_window);
    QVERIFY(waitUntilActive(m_window));
    QTRY_COMPARE(QApplication::focusWidget(), m_view);
    // A second Delete, with a current row but none picked, asks nothing.
    {
        MessageBoxAnswerer answerer({QMessageBox::Yes});
        QTest::keyClick(m_view, Qt::Key_Delete, modifiers);
        // No box means nothing is removed, and the counts below confirm this for both the list and
        // the document.
        QCOMPARE(answerer.shown().size(), 0);
    }
    QCOMPARE(m_list->RowCount(), 5);
    QCOMPARE(m_window->XMLProject->ChildCount(), 5);
}

void TestProjectKeyboard::removeShowsItsRowsBeforeAsking_data()
{
    QTest::addColumn<RowList>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<RowList>("inSight");

    // Each row gives the picked rows, the current row and the rows that must be visible once the
    // question is up. In the last row, only the current row 2900 is required.
    QTest::newRow("picked row, list scrolled to the end") << RowList{5} << 5 << RowList{5};
    QTest::newRow("picked row near the current one") << RowList{40} << 44 << RowList{40, 44};
    QTest::newRow("current far below the picked rows") << RowList{6, 7} << 2900 << RowList{2900};
}

void TestProjectKeyboard::removeShowsItsRowsBeforeAsking()
{
    QFETCH(RowList, selected);
    QFETCH(int, current);
    QFETCH(RowList, inSight);

    // With 3000 tasks the list is far taller than its viewport, so scrolling really takes rows out
    // of sight.
    QVERIFY(openProject(QStringLiteral("Großes Projekt"), 3000));
    QItemSelectionModel *selection = m_view->selectionModel();
    // Clear together with setCurrentIndex empties the selection and moves the current row without
    // selecting it. This lets the current row and the picked rows differ.
    selection->setCurrentIndex(m_view->model()->index(current, 1), QItemSelectionModel::Clear);
    for (const int row : selected)
        selection->select(m_view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // The user scrolls away with the scroll bar, which leaves the rows as they are.
    m_view->scrollToBottom();
    // The current row must start out of view, or the check after the question would prove nothing.
    QVERIFY(!rowInSight(current));

    // Answering No keeps all 3000 rows and the selection, which the last two checks confirm.
    MessageBoxAnswerer answerer({QMessageBox::No});
    // Alt+R is the mnemonic of the "&Remove Selected Task(s)" button.
    QTest::keyClick(m_window, Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(answerer.shown().size(), 1);
    for (const int row : inSight)
        QVERIFY2(rowInSight(row), qPrintable(QString::number(row)));
    QCOMPARE(m_list->RowCount(), 3000);
    QCOMPARE(asList(m_list->SelectedRows()), selected);
}

void TestProjectKeyboard::tabNeverStepsCells()
{
    QVERIFY(openProject(QStringLiteral("Gartenplan"), 6));
    QTest::keyClick(m_view, Qt::Key_Down);
    const QModelIndex current = m_view->currentIndex();
    for (const Qt::KeyboardModifiers modifiers : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        for (int press = 0; press < 3; ++press) {
            // Each press goes to whatever has the focus at that moment. If a Tab moved the focus
            // away, the next press would land elsewhere, and the focus check after the loops
            // catches this.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, modifiers);
            QCOMPARE(m_view->currentIndex(), current);
            QCOMPARE(asList(m_list->SelectedRows()), RowList{1});
        }
    }
    // The buttons are no tab stops, so the list keeps the focus and Space
    // still ticks the row.
    QCOMPARE(QApplication::focusWidget(), m_view);
    QTest::keyClick(m_view, Qt::Key_Space);
    // Row 1 is task 2, which starts clear. Tasks 3 and 6 are already done, so progress goes from
    // 2/6 to 3/6, shown as 50%.
    QCOMPARE(m_list->CellCheck(1, 1), 1);
    QCOMPARE(m_window->ProgressText(), QStringLiteral("Gartenplan Progress (3/6 - 50%)"));
}

void TestProjectKeyboard::f10OpensTheFileMenu()
{
    QVERIFY(openProject(QStringLiteral("Gartenplan"), 3));
    // F10 is pressed on the list rather than the window, so the list must pass the key on for the
    // menu to open.
    QTest::keyClick(m_view, Qt::Key_F10);
    QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    QCOMPARE(menu->title(), QStringLiteral("&File"));
    QTest::keyClick(menu, Qt::Key_Escape);
    // Escape closes the menu, and waiting until no popup remains leaves none open for cleanup.
    QTRY_VERIFY(!QApplication::activePopupWidget());
}

void TestProjectKeyboard::clickAnywhereInTheDoneCellTicks_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("across");

    // Every third task is done, so rows 1 and 3 (tasks 2 and 4) start clear and row 2 (task 3)
    // starts ticked. The across value is the fraction of the cell's width where the click lands.
    QTest::newRow("left edge, clear row") << 1 << 0.05;
    QTest::newRow("middle, clear row") << 3 << 0.5;
    QTest::newRow("right edge, ticked row") << 2 << 0.95;
}

void TestProjectKeyboard::clickAnywhereInTheDoneCellTicks()
{
    QFETCH(int, row);
    QFETCH(double, across);
    QVERIFY(openProject(QStringLiteral("Gartenplan"), 6));
    const QString before = m_window->ProgressText();
    const int ticked = m_list->CellCheck(row, 1);
    const QRect cell = m_view->visualRect(m_view->model()->index(row, 0));
    // cell.width() - 1 is the offset of the last pixel, so 0.95 stays inside the cell. For a
    // 40-pixel cell starting at x 0, the clicks land at x 1, 19 and 37, each truncated by int.
    const QPoint spot(cell.left() + int(across * (cell.width() - 1)), cell.center().y());

    QTest::mouseClick(m_view->viewport(), Qt::LeftButton, {}, spot);
    // 1 - ticked flips 0 to 1 and 1 to 0.
    QCOMPARE(m_list->CellCheck(row, 1), 1 - ticked);
    QVERIFY(m_window->ProgressText() != before);
    QVERIFY(m_window->windowTitle().endsWith(QLatin1Char('*')));

    // Undone like a tick by Space.
    QTest::keyClick(m_window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(m_list->CellCheck(row, 1), ticked);
    QCOMPARE(m_window->ProgressText(), before);
    QVERIFY(!m_window->windowTitle().endsWith(QLatin1Char('*')));
}

QTEST_MAIN(TestProjectKeyboard)
#include "tst_projectkeyboard.moc"
