// Opens a project in a real project window, accepting any recovery offered,
// and says what the document holds; then makes random changes (tick, add,
// edit, remove, move, paste, undo, redo) until it is killed. After each change it prints
// "state HASH", with " clean" when nothing is unsaved; now and then it waits
// until the recovery record has written every change so far and prints
// "flushed". The window hands its changes to the record only once the event
// that made them is over, so every change on disk has had its line printed.
// With "saves" it also saves now and then through the File menu, between
// the lines "saving HASH" and "saved". What another copy saved is merged in
// by the window itself, keeping both versions of a conflict; each state
// that makes is printed too, as the history moves to it.
#include "WindowSupport.h"

#include "document/ProjectDocument.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmMergeConflicts.h"
#include "ui/project/ProjectRecovery.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTableView>
#include <QUndoStack>
#include <cstdio>
#include <utility>

namespace {

QByteArray hashOf(const frmProject &window)
{
    return QCryptographicHash::hash(window.XMLProject->ToBytes(), QCryptographicHash::Sha256).toHex().left(20);
}

void say(const QByteArray &line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const QStringList Words = {QStringLiteral("Äpfel"), QStringLiteral("Тыква"), QStringLiteral("梨"), QStringLiteral("Zaun & Tor"),
                           QStringLiteral("\"Beet\""), QStringLiteral("🍂"), QStringLiteral("<Mulch>")};

QString someText(QRandomGenerator &random)
{
    return Words.at(int(random.bounded(Words.size()))) + QLatin1Char(' ') + QString::number(random.bounded(1000));
}

// Selects `count` rows from `first` on, the first current; answers the table.
QWidget *choose(ListControl &list, int first, int count)
{
    auto *table = list.findChild<QTableView *>();
    QItemSelection selection;
    selection.select(table->model()->index(first, 0), table->model()->index(first + count - 1, 1));
    table->selectionModel()->setCurrentIndex(table->model()->index(first, 1), QItemSelectionModel::NoUpdate);
    table->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    return table;
}

void changeSomething(frmProject &window, QUndoStack &history, QRandomGenerator &random)
{
    ListControl &list = *window.lstProjects;
    const int rows = list.RowCount();
    const int row = rows > 0 ? int(random.bounded(rows)) : -1;
    quint32 pick = random.bounded(12u);
    if (rows < 3 && ((pick >= 4 && pick < 6) || pick == 10))
        pick = 2;
    if (rows > 40 && (pick == 2 || pick == 11))
        pick = 4;
    switch (pick) {
    case 0:
    case 1:
        if (row >= 0) {
            auto *table = list.findChild<QTableView *>();
            table->setCurrentIndex(table->model()->index(row, 1));
            QTest::keyClick(table, Qt::Key_Space);
        }
        break;
    case 2: {
        qint32 taskId = -1;
        (void)window.saveNewTask({someText(random), random.bounded(2) ? someText(random) + QStringLiteral("\r\n") : QString(),
                                  int(random.bounded(2))},
                                 taskId);
        break;
    }
    case 3:
        if (row >= 0) {
            list.SetCurrentRow(row);
            (void)window.saveEditedTask(list.RowData(row), {someText(random), someText(random), int(random.bounded(2))});
        }
        break;
    case 4:
    case 5:
        if (row < 0)
            break;
        choose(list, row, std::min(rows - row, 1 + int(random.bounded(3))));
        for (QPushButton *button : window.findChildren<QPushButton *>()) {
            if (button->text() == QLatin1String("&Remove Selected Task(s)"))
                button->click();
        }
        break;
    case 10: {
        const QKeyCombination moves[] = {Qt::ALT | Qt::Key_Up, Qt::ALT | Qt::Key_Down, Qt::ALT | Qt::Key_Home,
                                         Qt::ALT | Qt::Key_End};
        QTest::keySequence(choose(list, row, std::min(rows - row, 1 + int(random.bounded(3)))),
                           QKeySequence(moves[random.bounded(4u)]));
        break;
    }
    case 11:
        // Copies some rows and pastes them after the current one, with new ids.
        if (row >= 0) {
            QWidget *table = choose(list, row, std::min(rows - row, 1 + int(random.bounded(3))));
            QTest::keySequence(table, QKeySequence::Copy);
            QTest::keySequence(table, QKeySequence::Paste);
        }
        break;
    case 6:
    case 7:
        history.undo();
        break;
    default:
        history.redo();
        break;
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4 || (args.size() == 4 && args.at(3) != QLatin1String("saves"))) {
        std::fprintf(stderr, "usage: %s PROJECT SEED [saves]\n", argv[0]);
        return 2;
    }
    const bool saves = args.size() == 4;
    // Yes to the recovery question and to every removal; conflicts keep both.
    WindowSupport::MessageBoxAnswerer answerer(QList<QMessageBox::StandardButton>(100000, QMessageBox::Yes));
    QTimer conflicts;
    conflicts.callOnTimeout([] {
        if (auto *dialog = qobject_cast<frmMergeConflicts *>(QApplication::activeModalWidget()))
            dialog->accept();
    });
    conflicts.start(5);
    // Said as loaded, before the window is shown: once it has the focus it
    // merges what another copy saved meanwhile.
    auto *window = new frmProject;
    window->ProjectFileName = args.at(1);
    if (!window->LoadProject()) {
        std::fprintf(stderr, "the project did not open\n");
        return 1;
    }
    QUndoStack &history = *window->findChild<QUndoStack *>();
    QAction *save = nullptr;
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == QLatin1String("&Save Project"))
            save = action;
    }
    if (!save) {
        std::fprintf(stderr, "the window has no Save command\n");
        return 1;
    }
    say("opened " + hashOf(*window) + (window->IsProjectDirty() ? " unsaved" : " saved"));
    QByteArray lastState;
    const auto sayState = [&] {
        const QByteArray state = "state " + hashOf(*window) + (window->IsProjectDirty() ? "" : " clean");
        if (state != std::exchange(lastState, state))
            say(state);
    };
    QObject::connect(&history, &QUndoStack::indexChanged, sayState);
    QObject::connect(&history, &QUndoStack::cleanChanged, sayState);
    window->show();
    QApplication::setActiveWindow(window);
    if (!WindowSupport::waitUntilActive(window)) {
        std::fprintf(stderr, "the project window did not become active\n");
        return 1;
    }
    // The look at the file that the focus asks for comes before any save,
    // which would otherwise merge what it finds into the file it writes.
    QCoreApplication::processEvents();
    QRandomGenerator random(args.at(2).toUInt());
    for (;;) {
        changeSomething(*window, history, random);
        sayState();
        if (random.bounded(4u) == 0) {
            window->Recovery().waitUntilWritten();
            say("flushed");
        }
        if (saves && random.bounded(10u) == 0) {
            say("saving " + hashOf(*window));
            save->trigger();
            say("saved");
        }
        QCoreApplication::processEvents();
    }
}
