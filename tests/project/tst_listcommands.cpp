// Find, Hide Done Tasks, moving rows, ticking several and removing the done
// tasks, driven on the real project window from the keyboard.

#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/frmProject.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QClipboard>
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QMimeData>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QTableView>
#include <QDrag>
#include <QTest>
#include <algorithm>

using namespace WindowSupport;

namespace {

// Ids on purpose not in file order, and texts in several scripts.
const QByteArray Kitchen = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Küche" NextTaskID="20">
	<Task Description="Café au lait" Details="" Done="0" TaskID="3" />
	<Task Description="Straße kehren" Details="" Done="1" TaskID="1" />
	<Task Description="Семена купить" Details="в магазине" Done="0" TaskID="7" />
	<Task Description="種をまく" Details="" Done="1" TaskID="12" />
	<Task Description="Zaun streichen" Details="Farbe: CAFÉ-braun" Done="0" TaskID="9" />
	<Task Description="Ölwechsel" Details="" Done="0" TaskID="15" />
</TaskmereProject>
)";

const QByteArray Other = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Garten" NextTaskID="3">
	<Task Description="Rosen schneiden" Details="" Done="0" TaskID="1" />
	<Task Description="Kaffee kochen" Details="" Done="1" TaskID="2" />
</TaskmereProject>
)";

using Ids = QList<qint32>;

QAction *actionNamed(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (QString(action->text()).remove(QLatin1Char('&')) == text)
            return action;
    }
    return nullptr;
}

// The Edit menu's Undo entry, which names the step it takes back.
QString undoCaption(QWidget *window)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        const QString text = QString(action->text()).remove(QLatin1Char('&'));
        if (text.startsWith(QStringLiteral("Undo")))
            return text;
    }
    return {};
}

} // namespace

class TestListCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void menusShowEveryCommandWithItsKey();
    void findFiltersAtEveryKey_data();
    void findFiltersAtEveryKey();
    void filterThatHidesTheCurrentRow();
    void downGoesToTheFirstMatchAndEscKeepsIt();
    void hideDoneCombinesWithFind();
    void taskTickedInTheDialogLeavesWhileDoneTasksAreHidden();
    void undoWhileFiltering();
    void addWhileFilteringShowsTheNewTask();
    void findWorksInEachProjectWindow();
    void findFollowsChangesWhileOpen();
    void moveRows_data();
    void moveRows();
    void moveAmongShownRowsOnly();
    void spaceTicksEveryChosenRow_data();
    void spaceTicksEveryChosenRow();
    void removeDoneTasksAsksOnceWithTheCount();
    void copyAndPasteKeepEveryValue();
    void pasteText_data();
    void pasteText();
    void pasteTenThousandLinesIsOneStep();
    void dropMovesTheChosenRows();
    void mouseDragMovesRowsSavedAndUndone();
    void pastePastTheSizeLimitChangesNothing();
    void findBarScreenshot();

private:
    frmProject *open(const QString &name, const QByteArray &xml);
    QLineEdit *findBox(frmProject *window) { return window->findChild<QLineEdit *>(); }
    QString countText(frmProject *window);
    void press(frmProject *window, const QKeySequence &keys);
    void find(frmProject *window, const QString &text);
    // The shown rows' task ids, in their order.
    Ids shownIds(frmProject *window);
    Ids allIds(frmProject *window);
    void choose(frmProject *window, const Ids &ids);

    std::unique_ptr<TestSupport::ProgramFolder> m_program;
};

void TestListCommands::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestListCommands::cleanup()
{
    const QStringList unanswered = deleteAllWindows();
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestListCommands::open(const QString &name, const QByteArray &xml)
{
    const QString path = m_program->project(name);
    if (!TestSupport::writeFile(path, xml))
        return nullptr;
    return openProjectWindow(path);
}

QString TestListCommands::countText(frmProject *window)
{
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (label->text().endsWith(QStringLiteral(" tasks")))
            return label->text();
    }
    return {};
}

void TestListCommands::press(frmProject *window, const QKeySequence &keys)
{
    QApplication::setActiveWindow(window);
    QVERIFY(waitUntilActive(window));
    QWidget *focus = QApplication::focusWidget();
    QTest::keySequence(focus ? focus : window, keys);
}

void TestListCommands::find(frmProject *window, const QString &text)
{
    press(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    QLineEdit *box = findBox(window);
    QVERIFY(box && box->isVisible() && box->hasFocus());
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    // One key per character, as typed; QTest's key clicks know only ASCII.
    for (const QChar c : text) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &key);
    }
}

Ids TestListCommands::shownIds(frmProject *window)
{
    Ids ids;
    for (const int row : window->lstProjects->ShownRows())
        ids.append(window->lstProjects->RowData(row));
    return ids;
}

Ids TestListCommands::allIds(frmProject *window)
{
    Ids ids;
    for (int row = 0; row < window->lstProjects->RowCount(); ++row)
        ids.append(window->lstProjects->RowData(row));
    return ids;
}

void TestListCommands::choose(frmProject *window, const Ids &ids)
{
    std::vector<int> rows;
    for (int row = 0; row < window->lstProjects->RowCount(); ++row) {
        if (ids.contains(window->lstProjects->RowData(row)))
            rows.push_back(row);
    }
    window->lstProjects->SelectRows(rows);
}

void TestListCommands::menusShowEveryCommandWithItsKey()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    QStringList menus;
    for (QAction *menu : window->menuBar()->actions())
        menus.append(menu->text());
    QCOMPARE(menus, (QStringList{"&File", "E&dit", "&View", "&Help"}));
    const QList<QPair<QString, QKeySequence>> commands{
        {"Find...", QKeySequence(Qt::CTRL | Qt::Key_F)},
        {"Hide Done Tasks", QKeySequence(Qt::CTRL | Qt::Key_H)},
        {"Tick or Clear Selected Tasks", QKeySequence(Qt::Key_Space)},
        {"Remove Done Tasks...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D)},
        {"Move Up", QKeySequence(Qt::ALT | Qt::Key_Up)},
        {"Move Down", QKeySequence(Qt::ALT | Qt::Key_Down)},
        {"Move to Top", QKeySequence(Qt::ALT | Qt::Key_Home)},
        {"Move to Bottom", QKeySequence(Qt::ALT | Qt::Key_End)},
    };
    for (const auto &[text, keys] : commands) {
        QAction *action = actionNamed(window, text);
        QVERIFY2(action, qPrintable(text));
        QCOMPARE(action->shortcut(), keys);
    }
    // Closed, the find box takes no room and the list has its own size.
    QVERIFY(!findBox(window)->isVisible());
}

void TestListCommands::findFiltersAtEveryKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<Ids>("shown");
    QTest::addColumn<QString>("count");
    QTest::newRow("accent in the text") << "cafe" << Ids{3, 9} << "2 of 6 tasks";
    QTest::newRow("sharp s") << "STRASSE" << Ids{1} << "1 of 6 tasks";
    QTest::newRow("cyrillic, other case") << "СЕМЕНА" << Ids{7} << "1 of 6 tasks";
    QTest::newRow("notes only") << "магазин" << Ids{7} << "1 of 6 tasks";
    QTest::newRow("japanese") << "まく" << Ids{12} << "1 of 6 tasks";
    QTest::newRow("umlaut typed plain") << "olwech" << Ids{15} << "1 of 6 tasks";
    QTest::newRow("nothing") << "xyz" << Ids{} << "0 of 6 tasks";
}

void TestListCommands::findFiltersAtEveryKey()
{
    QFETCH(QString, text);
    QFETCH(Ids, shown);
    QFETCH(QString, count);

    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    const QRect listBefore = window->lstProjects->geometry();
    const QString progress = window->ProgressText();
    find(window, text);
    QCOMPARE(shownIds(window), shown);
    QCOMPARE(countText(window), count);
    // The list gives the box its room; the progress counts every task.
    QVERIFY(window->lstProjects->geometry().height() < listBefore.height());
    QCOMPARE(window->ProgressText(), progress);
    QCOMPARE(window->ProgressText(), QStringLiteral("Küche Progress (2/6 - 33%)"));
}

void TestListCommands::filterThatHidesTheCurrentRow()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    choose(window, {1, 15});
    QCOMPARE(window->lstProjects->CurrentRow(), 1);
    find(window, QStringLiteral("wechsel"));
    // Row 1 (Straße) is hidden: the next shown row takes its place, and of
    // the chosen rows only the shown one stays chosen.
    QCOMPARE(shownIds(window), Ids{15});
    QCOMPARE(window->lstProjects->CurrentRow(), 5);
    QCOMPARE(window->lstProjects->SelectedRows(), std::vector<int>{5});
    // Remove acts on what is shown and chosen only.
    MessageBoxAnswerer yes({QMessageBox::Yes});
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::Key_Delete));
    QCOMPARE(yes.titles(), QStringList{QStringLiteral("Remove Task(s)?")});
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9}));
    QCOMPARE(shownIds(window), Ids{});
    QCOMPARE(countText(window), QStringLiteral("0 of 5 tasks"));
}

void TestListCommands::downGoesToTheFirstMatchAndEscKeepsIt()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    const QRect listBefore = window->lstProjects->geometry();
    find(window, QStringLiteral("zaun"));
    QTest::keyClick(findBox(window), Qt::Key_Down);
    QCOMPARE(window->lstProjects->CurrentRow(), 4);
    QVERIFY(window->lstProjects->findChild<QTableView *>()->hasFocus());
    press(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    QTest::keyClick(findBox(window), Qt::Key_Escape);
    QVERIFY(!findBox(window)->isVisible());
    QCOMPARE(shownIds(window), allIds(window));
    QCOMPARE(window->lstProjects->CurrentRow(), 4);
    QCOMPARE(window->lstProjects->geometry(), listBefore);
    QVERIFY(window->lstProjects->findChild<QTableView *>()->hasFocus());
}

void TestListCommands::hideDoneCombinesWithFind()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_H));
    QCOMPARE(shownIds(window), (Ids{3, 7, 9, 15}));
    // A Latin e, which the Cyrillic е of task 7 is not.
    find(window, QStringLiteral("e"));
    QCOMPARE(shownIds(window), (Ids{3, 9, 15}));
    find(window, QStringLiteral("stra"));
    QCOMPARE(shownIds(window), Ids{});
    QCOMPARE(countText(window), QStringLiteral("0 of 6 tasks"));
    // Ticking a shown task with Hide Done on takes it out of sight.
    find(window, QString());
    choose(window, {9});
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::Key_Space));
    QCOMPARE(shownIds(window), (Ids{3, 7, 15}));
    QCOMPARE(window->ProgressText(), QStringLiteral("Küche Progress (3/6 - 50%)"));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_H));
    QCOMPARE(shownIds(window), allIds(window));
}

void TestListCommands::taskTickedInTheDialogLeavesWhileDoneTasksAreHidden()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_H));
    QCOMPARE(shownIds(window), (Ids{3, 7, 9, 15}));
    // Ticked in the task dialog, as the Edit button opens it, one after the other.
    for (const qint32 id : {7, 15}) {
        choose(window, {id});
        QTimer ticker;
        bool ticked = false;
        ticker.callOnTimeout([&] {
            auto *dialog = QApplication::activeModalWidget();
            if (!dialog || ticked || !dialog->findChild<QCheckBox *>("chkComplete"))
                return;
            ticked = true;
            dialog->findChild<QCheckBox *>("chkComplete")->click();
            dialog->findChild<QPushButton *>("cmdSave")->click();
        });
        ticker.start(5);
        press(window, QKeySequence(Qt::ALT | Qt::Key_E));
        QTRY_VERIFY(ticked && !QApplication::activeModalWidget());
    }
    QCOMPARE(shownIds(window), (Ids{3, 9}));
    QCOMPARE(window->ProgressText(), QStringLiteral("Küche Progress (4/6 - 67%)"));
    // Undo brings the last one back, unticked, with done tasks still hidden.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(shownIds(window), (Ids{3, 9, 15}));
    QVERIFY(actionNamed(window, QStringLiteral("Hide Done Tasks"))->isChecked());
}

void TestListCommands::undoWhileFiltering()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    find(window, QStringLiteral("caf"));
    choose(window, {3, 9});
    MessageBoxAnswerer yes({QMessageBox::Yes});
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::Key_Delete));
    QCOMPARE(allIds(window), (Ids{1, 7, 12, 15}));
    QCOMPARE(countText(window), QStringLiteral("0 of 4 tasks"));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9, 15}));
    QCOMPARE(shownIds(window), (Ids{3, 9}));
    QCOMPARE(countText(window), QStringLiteral("2 of 6 tasks"));
    QCOMPARE(window->lstProjects->SelectedRows(), (std::vector<int>{0, 4}));
    // Redone, the removal takes both out of sight again.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(shownIds(window), Ids{});
}

void TestListCommands::addWhileFilteringShowsTheNewTask()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_H));
    find(window, QStringLiteral("café"));
    TaskContent content{QStringLiteral("Tee kochen"), QString(), 1};
    qint32 taskId = 0;
    QVERIFY(window->saveNewTask(content, taskId));
    QCOMPARE(taskId, 20);
    // Neither the find text nor Hide Done lets it through: both give way.
    QCOMPARE(findBox(window)->text(), QString());
    QVERIFY(!actionNamed(window, QStringLiteral("Hide Done Tasks"))->isChecked());
    QCOMPARE(window->lstProjects->CurrentRow(), 6);
    QCOMPARE(window->lstProjects->RowData(6), 20);
    QCOMPARE(countText(window), QStringLiteral("7 of 7 tasks"));
}

void TestListCommands::findWorksInEachProjectWindow()
{
    frmProject *kitchen = open(QStringLiteral("Küche.tlx"), Kitchen);
    frmProject *garden = open(QStringLiteral("Garten.tlx"), Other);
    QVERIFY(kitchen && garden);
    find(garden, QStringLiteral("kaffee"));
    find(kitchen, QStringLiteral("café"));
    QCOMPARE(shownIds(garden), Ids{2});
    QCOMPARE(shownIds(kitchen), (Ids{3, 9}));
    QCOMPARE(countText(garden), QStringLiteral("1 of 2 tasks"));
}

// The find box folds the texts when it opens; every change made while it
// is open is searched as it stands, typed before or after the change.
void TestListCommands::findFollowsChangesWhileOpen()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    // As the task dialog edits: the task of the current row.
    const auto edit = [window](qint32 taskId, const TaskContent &content) {
        window->lstProjects->SetCurrentRow(int(window->XMLProject->ChildCount() - 1));
        for (int row = 0; row < window->lstProjects->RowCount(); ++row) {
            if (window->lstProjects->RowData(row) == taskId)
                window->lstProjects->SetCurrentRow(row);
        }
        return bool(window->saveEditedTask(taskId, content));
    };
    press(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    qint32 taskId = 0;
    QVERIFY(window->saveNewTask({QStringLiteral("Zaunlatte holen"), QString(), 0}, taskId));
    QVERIFY(edit(15, {QStringLiteral("Öl für den ZAUN"), QString(), 0}));
    find(window, QStringLiteral("zaun"));
    QCOMPARE(shownIds(window), (Ids{9, 15, taskId}));
    // Edited and moved while the text stands.
    QVERIFY(edit(9, {QStringLiteral("Tor streichen"), QStringLiteral("Farbe: grün"), 0}));
    QCOMPARE(shownIds(window), (Ids{15, taskId}));
    choose(window, {taskId});
    press(window, QKeySequence(Qt::ALT | Qt::Key_Home));
    QCOMPARE(shownIds(window), (Ids{taskId, 15}));
    QCOMPARE(countText(window), QStringLiteral("2 of 7 tasks"));
    // Each undo is searched anew, down to the task as it was loaded; from
    // the list, as in the find box Ctrl+Z takes back typing.
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(shownIds(window), (Ids{15, taskId}));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(shownIds(window), (Ids{9, 15, taskId}));
    // Typed again after a change: what was found before the change is not reused.
    find(window, QString());
    QVERIFY(edit(12, {QStringLiteral("種とZaun"), QString(), 1}));
    find(window, QStringLiteral("za"));
    find(window, QStringLiteral("zaun"));
    QCOMPARE(shownIds(window), (Ids{12, 9, 15, taskId}));
    QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
}

void TestListCommands::moveRows_data()
{
    QTest::addColumn<Ids>("chosen");
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<Ids>("after");
    const QKeySequence up(Qt::ALT | Qt::Key_Up);
    const QKeySequence down(Qt::ALT | Qt::Key_Down);
    const QKeySequence top(Qt::ALT | Qt::Key_Home);
    const QKeySequence bottom(Qt::ALT | Qt::Key_End);
    QTest::newRow("first row up stays") << Ids{3} << up << Ids{3, 1, 7, 12, 9, 15};
    QTest::newRow("first row down") << Ids{3} << down << Ids{1, 3, 7, 12, 9, 15};
    QTest::newRow("last row down stays") << Ids{15} << down << Ids{3, 1, 7, 12, 9, 15};
    QTest::newRow("last row up") << Ids{15} << up << Ids{3, 1, 7, 12, 15, 9};
    QTest::newRow("last row to top") << Ids{15} << top << Ids{15, 3, 1, 7, 12, 9};
    QTest::newRow("first row to bottom") << Ids{3} << bottom << Ids{1, 7, 12, 9, 15, 3};
    QTest::newRow("two apart up") << Ids{1, 12} << up << Ids{1, 3, 12, 7, 9, 15};
    QTest::newRow("block down") << Ids{7, 12} << down << Ids{3, 1, 9, 7, 12, 15};
    QTest::newRow("two apart to top") << Ids{7, 15} << top << Ids{7, 15, 3, 1, 12, 9};
    QTest::newRow("two apart to bottom") << Ids{3, 12} << bottom << Ids{1, 7, 9, 15, 3, 12};
}

void TestListCommands::moveRows()
{
    QFETCH(Ids, chosen);
    QFETCH(QKeySequence, keys);
    QFETCH(Ids, after);

    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    const Ids before = allIds(window);
    const QString progress = window->ProgressText();
    choose(window, chosen);
    window->lstProjects->setFocus();
    press(window, keys);
    QCOMPARE(allIds(window), after);
    // The moved rows stay chosen and the file keeps the new order and the ids.
    Ids stillChosen;
    for (const int row : window->lstProjects->SelectedRows())
        stillChosen.append(window->lstProjects->RowData(row));
    std::sort(stillChosen.begin(), stillChosen.end());
    Ids sortedChosen = chosen;
    std::sort(sortedChosen.begin(), sortedChosen.end());
    QCOMPARE(stillChosen, sortedChosen);
    QCOMPARE(window->ProgressText(), progress);
    QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    ProjectDocument saved;
    QVERIFY(saved.LoadFromFile(window->ProjectFileName));
    Ids savedIds;
    saved.VisitTaskRows([&](const TaskRow &task) { savedIds.append(task.taskId); });
    QCOMPARE(savedIds, after);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(window), before);
    QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Y));
    QCOMPARE(allIds(window), after);
}

void TestListCommands::moveAmongShownRowsOnly()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    press(window, QKeySequence(Qt::CTRL | Qt::Key_H));
    QCOMPARE(shownIds(window), (Ids{3, 7, 9, 15}));
    choose(window, {15});
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::ALT | Qt::Key_Up));
    // Past the shown row above it; the hidden done tasks keep their places.
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 15, 9}));
    press(window, QKeySequence(Qt::ALT | Qt::Key_Home));
    QCOMPARE(allIds(window), (Ids{15, 1, 3, 12, 7, 9}));
    QCOMPARE(shownIds(window), (Ids{15, 3, 7, 9}));
    QCOMPARE(window->lstProjects->CurrentRow(), 0);
}

void TestListCommands::spaceTicksEveryChosenRow_data()
{
    QTest::addColumn<Ids>("chosen");
    QTest::addColumn<QString>("progress");
    QTest::addColumn<QString>("undoText");
    QTest::newRow("some ticked: all ticked") << Ids{1, 7, 15} << "Küche Progress (4/6 - 67%)" << "Undo Tick 3 Tasks";
    QTest::newRow("all ticked: all cleared") << Ids{1, 12} << "Küche Progress (0/6 - 0%)" << "Undo Clear 2 Ticks";
    QTest::newRow("one row") << Ids{3} << "Küche Progress (3/6 - 50%)" << "Undo Tick";
}

void TestListCommands::spaceTicksEveryChosenRow()
{
    QFETCH(Ids, chosen);
    QFETCH(QString, progress);
    QFETCH(QString, undoText);

    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    const QByteArray original = window->XMLProject->ToBytes();
    choose(window, chosen);
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::Key_Space));
    QCOMPARE(window->ProgressText(), progress);
    QCOMPARE(undoCaption(window), undoText);
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->XMLProject->ToBytes(), original);
    QCOMPARE(window->ProgressText(), QStringLiteral("Küche Progress (2/6 - 33%)"));
}

void TestListCommands::removeDoneTasksAsksOnceWithTheCount()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    {
        MessageBoxAnswerer no({QMessageBox::No});
        press(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        QCOMPARE(no.shown().size(), 1);
        QCOMPARE(no.shown().front().title, QStringLiteral("Remove Done Tasks?"));
        QCOMPARE(no.shown().front().text, QStringLiteral("Are you sure you wish to remove the 2 done tasks?"));
    }
    QCOMPARE(allIds(window).size(), 6);
    {
        MessageBoxAnswerer yes({QMessageBox::Yes});
        press(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        QCOMPARE(yes.shown().size(), 1);
    }
    QCOMPARE(allIds(window), (Ids{3, 7, 9, 15}));
    QCOMPARE(window->ProgressText(), QStringLiteral("Küche Progress (0/4 - 0%)"));
    {
        MessageBoxAnswerer ok;
        press(window, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D));
        QCOMPARE(ok.shown().front().text, QStringLiteral("There are no done tasks to remove."));
    }
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9, 15}));
}

void TestListCommands::copyAndPasteKeepEveryValue()
{
    frmProject *kitchen = open(QStringLiteral("Küche.tlx"), Kitchen);
    frmProject *garden = open(QStringLiteral("Garten.tlx"), Other);
    QVERIFY(kitchen && garden);
    choose(kitchen, {1, 7});
    kitchen->lstProjects->setFocus();
    press(kitchen, QKeySequence::Copy);
    QCOMPARE(QApplication::clipboard()->text(),
             QStringLiteral("- [x] Straße kehren\n- [ ] Семена купить\n  в магазине\n"));
    // Into the other project, after its first row, with ids of its own.
    garden->lstProjects->SetCurrentRow(0);
    garden->lstProjects->setFocus();
    press(garden, QKeySequence::Paste);
    QCOMPARE(allIds(garden), (Ids{1, 3, 4, 2}));
    QCOMPARE(garden->XMLProject->ReadTask(4)->details, QStringLiteral("в магазине"));
    QCOMPARE(garden->XMLProject->ReadTask(3)->done, 1);
    QCOMPARE(garden->lstProjects->SelectedRows(), (std::vector<int>{1, 2}));
    QCOMPARE(garden->ProgressText(), QStringLiteral("Garten Progress (2/4 - 50%)"));
    // Cut is one step too, and Undo brings the tasks back.
    press(kitchen, QKeySequence::Cut);
    QCOMPARE(allIds(kitchen), (Ids{3, 12, 9, 15}));
    press(kitchen, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(kitchen), (Ids{3, 1, 7, 12, 9, 15}));
    press(garden, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(garden), (Ids{1, 2}));
    // Ids once given out are never given again, even after Undo.
    QCOMPARE(garden->XMLProject->ToBytes(), QByteArray(Other).replace("NextTaskID=\"3\"", "NextTaskID=\"5\""));
}

void TestListCommands::pasteText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("descriptions");
    QTest::addColumn<QString>("lastNotes");
    QTest::addColumn<int>("ticked");
    const QString longLine = QStringLiteral("Ein sehr langer Satz über das Umgraben der Beete im Frühling, Teil 2");
    QTest::newRow("plain lines") << "Äpfel\n\nBirnen\n" << QStringList{"Äpfel", "Birnen"} << "" << 2;
    QTest::newRow("checklist") << "- [x] 種\n- [ ] Zaun\n    Farbe\n" << QStringList{"種", "Zaun"} << "  Farbe" << 3;
    QTest::newRow("long line") << longLine << QStringList{longLine.left(50).trimmed()} << longLine << 2;
}

void TestListCommands::pasteText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, descriptions);
    QFETCH(QString, lastNotes);
    QFETCH(int, ticked);

    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    QApplication::clipboard()->setText(text);
    window->lstProjects->SetCurrentRow(5);
    window->lstProjects->setFocus();
    press(window, QKeySequence::Paste);
    QStringList pasted;
    for (int row = 6; row < window->lstProjects->RowCount(); ++row)
        pasted.append(window->lstProjects->CellText(row, 2));
    QCOMPARE(pasted, descriptions);
    QCOMPARE(window->XMLProject->ReadTask(window->lstProjects->RowData(window->lstProjects->RowCount() - 1))->details,
             lastNotes);
    QCOMPARE(window->lstProjects->CheckedRowCount(), ticked);
    QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
}

void TestListCommands::pasteTenThousandLinesIsOneStep()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    QString lines;
    for (int line = 0; line < 10000; ++line)
        lines += QStringLiteral("- [%1] Zeile %2 — строка\n").arg(line % 2 ? ' ' : 'x').arg(line);
    QApplication::clipboard()->setText(lines);
    // While filtering: the pasted tasks do not match, so the filter gives way.
    find(window, QStringLiteral("café"));
    window->lstProjects->SetCurrentRow(0);
    window->lstProjects->setFocus();
    press(window, QKeySequence::Paste);
    QCOMPARE(window->lstProjects->RowCount(), 10006);
    QCOMPARE(window->lstProjects->ShownRowCount(), 10006);
    QCOMPARE(window->lstProjects->CellText(1, 2), QStringLiteral("Zeile 0 — строка"));
    QCOMPARE(window->lstProjects->RowData(1), 20);
    QCOMPARE(window->lstProjects->RowData(10000), 10019);
    QCOMPARE(window->lstProjects->CellText(10001, 2), QStringLiteral("Straße kehren"));
    QCOMPARE(window->ProgressText(), QStringLiteral("Küche Progress (5002/10006 - 50%)"));
    QCOMPARE(window->XMLProject->TaskIndexProblem(), QString());
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9, 15}));
    // The pasted tasks' ids stay given out.
    QCOMPARE(window->XMLProject->NextTaskID().value_or(0), 10020);
}

void TestListCommands::dropMovesTheChosenRows()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    choose(window, {3, 1});
    // A drag cannot be made without a window system; the view reports a
    // drop before its row 4 as it does when the mouse lets go there.
    auto *view = window->lstProjects->findChild<QTableView *>();
    QVERIFY(view->dragEnabled() && view->showDropIndicator());
    std::unique_ptr<QMimeData> dragged(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
    QVERIFY(dragged && view->model()->canDropMimeData(dragged.get(), Qt::MoveAction, 4, 0, QModelIndex()));
    QVERIFY(QMetaObject::invokeMethod(view, "RowsDropped", Q_ARG(int, 4)));
    QCOMPARE(allIds(window), (Ids{7, 12, 3, 1, 9, 15}));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9, 15}));
}

namespace {

// The task ids in the order a project file holds them.
Ids idsOnDisk(const QString &path)
{
    Ids ids;
    static const QRegularExpression taskId(QStringLiteral(" TaskID=\"(\\d+)\""));
    const QString text = QString::fromUtf8(TestSupport::readFile(path));
    for (const QRegularExpressionMatch &match : taskId.globalMatch(text))
        ids.append(match.captured(1).toInt());
    return ids;
}

// The middle of a row's description cell, or a point in its upper quarter.
QPoint rowPoint(QTableView *view, int row, bool upperQuarter = false)
{
    const QRect cell = view->visualRect(view->model()->index(row, 1));
    return upperQuarter ? QPoint(cell.center().x(), cell.top() + cell.height() / 4) : cell.center();
}

// The view's drop handler. Qt hands a drop only to the target its own drag
// loop entered, and the offscreen platform's drag loop ends at once, so
// the test gives the view the drop as that loop would; the handler is
// reached through a member pointer, which keeps its virtual call.
struct DropHandler : QTableView
{
    using QTableView::dropEvent;
};

void dropHandler(QTableView *view, QDropEvent *drop)
{
    const auto handler = &DropHandler::dropEvent;
    (view->*handler)(drop);
}

// What the drags a view starts offer. On this platform a drag ends as soon
// as it starts, and its object is deleted soon after: it is read then.
class DragWatcher final : public QObject
{
public:
    explicit DragWatcher(QWidget *source) { source->installEventFilter(this); }

    int drags = 0;
    Qt::DropActions offered;
    Qt::DropAction proposed = Qt::IgnoreAction;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Still being made when it is added: watched until it goes.
        if (event->type() == QEvent::ChildAdded)
            static_cast<QChildEvent *>(event)->child()->installEventFilter(this);
        if (const auto *drag = qobject_cast<QDrag *>(watched); drag && event->type() == QEvent::DeferredDelete) {
            ++drags;
            offered = drag->supportedActions();
            proposed = drag->defaultAction();
        }
        return false;
    }
};

} // namespace

// Rows chosen and dragged with the mouse, up to the drop (see dropHandler).
void TestListCommands::mouseDragMovesRowsSavedAndUndone()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    auto *view = window->lstProjects->findChild<QTableView *>();
    QWidget *viewport = view->viewport();
    // "Семена купить", "種をまく" and "Ölwechsel", chosen by Ctrl+clicks.
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, rowPoint(view, 2));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(view, 3));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, rowPoint(view, 5));
    QCOMPARE(window->lstProjects->SelectedRows(), (std::vector<int>{2, 3, 5}));
    // Pressed on a chosen row and moved in steps past the drag distance, as
    // a hand moves a pointer (the first step readies the drag, a later one
    // starts it), the drag takes every chosen row and leaves the choice as
    // it was. Here the drag ends at once, where a window system's would
    // take the pointer's further moves.
    const QPoint start = rowPoint(view, 5);
    const QPoint past = start - QPoint(0, QApplication::startDragDistance() + 10);
    DragWatcher watcher(view);
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, start);
    QTest::mouseMove(viewport, start - QPoint(0, 2));
    QTest::mouseMove(viewport, past);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, past);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The drag offers to move the rows, as a window system needs before it
    // lets them land: offering nothing, it never drops them anywhere.
    QCOMPARE(watcher.drags, 1);
    QCOMPARE(watcher.offered, Qt::DropActions(Qt::MoveAction));
    QCOMPARE(watcher.proposed, Qt::MoveAction);
    QCOMPARE(window->lstProjects->SelectedRows(), (std::vector<int>{2, 3, 5}));
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9, 15}));
    // Let go over the upper part of "Straße kehren": the chosen rows go before it.
    std::unique_ptr<QMimeData> dragged(view->model()->mimeData(view->selectionModel()->selectedIndexes()));
    QVERIFY(dragged);
    QDropEvent drop(rowPoint(view, 1, true), Qt::MoveAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
    dropHandler(view, &drop);
    QVERIFY(drop.isAccepted());
    QCOMPARE(allIds(window), (Ids{3, 7, 12, 15, 1, 9}));
    QCOMPARE(window->lstProjects->SelectedRows(), (std::vector<int>{1, 2, 3}));
    QCOMPARE(undoCaption(window), QStringLiteral("Undo Move Tasks"));
    QVERIFY(window->IsProjectDirty());

    const QString path = window->ProjectFileName;
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QVERIFY(!window->IsProjectDirty());
    QCOMPARE(idsOnDisk(path), (Ids{3, 7, 12, 15, 1, 9}));
    QVERIFY(TestSupport::readFile(path).contains("Description=\"Семена купить\" Details=\"в магазине\""));
    window->lstProjects->setFocus();
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(allIds(window), (Ids{3, 1, 7, 12, 9, 15}));
    QCOMPARE(window->lstProjects->SelectedRows(), (std::vector<int>{2, 3, 5}));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(TestSupport::readFile(path), Kitchen);
}

// A project a little below the size Taskmere opens, and a paste that
// would take it past: refused with a message, nothing changed anywhere.
void TestListCommands::pastePastTheSizeLimitChangesNothing()
{
    // Tasks as the task dialog makes them, the longest notes it allows; the
    // last task's notes bring the tasks to 150 bytes below the limit.
    const QByteArray description = "Beet Nr. ü";
    const qint64 perTask = 64 + description.size() + 30000;
    const qint64 target = ProjectFormat::MaxFileBytes - 150;
    const qint64 fullTasks = (target - 64 - description.size()) / perTask;
    const qint64 lastNotes = target - fullTasks * perTask - 64 - description.size();
    QVERIFY(lastNotes >= 0 && lastNotes <= 30000);
    QByteArray xml = "<?xml version=\"1.0\"?>\n<TaskmereProject ProjectName=\"Groß\" NextTaskID=\""
                     + QByteArray::number(fullTasks + 2) + "\">\n";
    for (qint64 id = 1; id <= fullTasks + 1; ++id)
        xml += "\t<Task Description=\"" + description + "\" Details=\"" + QByteArray(id > fullTasks ? lastNotes : 30000, 'x')
               + "\" Done=\"0\" TaskID=\"" + QByteArray::number(id) + "\" />\n";
    xml += "</TaskmereProject>\n";
    QVERIFY(xml.size() <= ProjectFormat::MaxFileBytes);
    frmProject *window = open(QStringLiteral("Groß.tlx"), xml);
    QVERIFY(window);
    QCOMPARE(window->XMLProject->TaskBytes(), target);
    const QString path = window->ProjectFileName;
    const QDateTime written = QFileInfo(path).lastModified();

    // Two tasks: 2 * 64 bytes and their texts, 167 in all, 17 too many.
    QApplication::clipboard()->setText(QStringLiteral("- [ ] Zaun streichen\n- [x] Семена купить\n"));
    window->lstProjects->SetCurrentRow(0);
    window->lstProjects->setFocus();
    {
        MessageBoxAnswerer answerer;
        press(window, QKeySequence::Paste);
        QCOMPARE(answerer.titles(), QStringList{"Tasks Not Pasted"});
        QCOMPARE(answerer.shown().constFirst().icon, QMessageBox::Warning);
        QCOMPARE(answerer.shown().constFirst().text,
                 QStringLiteral("The 2 tasks on the clipboard would make this project larger than the 64 MB a project "
                                "may have, so nothing was pasted."));
    }
    QCOMPARE(window->lstProjects->RowCount(), int(fullTasks + 1));
    QCOMPARE(window->XMLProject->ChildCount(), int(fullTasks + 1));
    QCOMPARE(window->XMLProject->NextTaskID(), qint32(fullTasks + 2));
    QCOMPARE(window->XMLProject->TaskBytes(), target);
    QCOMPARE(undoCaption(window), QStringLiteral("Undo"));
    QVERIFY(!actionNamed(window, QStringLiteral("Undo"))->isEnabled());
    QVERIFY(!window->IsProjectDirty());
    QVERIFY(!window->windowTitle().endsWith(QLatin1Char('*')));
    QCOMPARE(QFileInfo(path).lastModified(), written);
    QCOMPARE(TestSupport::readFile(path), xml);

    // One short task still fits: the limit is where the file would pass it.
    QApplication::clipboard()->setText(QStringLiteral("Öl"));
    MessageBoxAnswerer none;
    press(window, QKeySequence::Paste);
    QCOMPARE(none.titles(), QStringList());
    QCOMPARE(window->lstProjects->CellText(1, 2), QStringLiteral("Öl"));
    QCOMPARE(window->XMLProject->TaskBytes(), target + 64 + 3);
}

void TestListCommands::findBarScreenshot()
{
    frmProject *window = open(QStringLiteral("Küche.tlx"), Kitchen);
    QVERIFY(window);
    find(window, QStringLiteral("cafe"));
    QCOMPARE(shownIds(window), (Ids{3, 9}));
    const QString folder = QStringLiteral(TASKMERE_BUILD_DIR "/screenshots");
    // The box's count settles its width in the next layout pass.
    QApplication::processEvents();
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(window->grab().save(folder + QStringLiteral("/find-bar.png")));
}

QTEST_MAIN(TestListCommands)
#include "tst_listcommands.moc"
