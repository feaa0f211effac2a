/*
 * Drives the project window through its own widgets and times each step with Timing::timeMs. When
 * a step does not show its visible effect (the row count, the tick, the file name, the restored
 * bytes), FailBench ends the run. openMs, openPaintedMs, removeHalfMs and removeHalfThenUndo each
 * build their own window. saveMs, tickMs, addMs and removeQuestionMs work on a LoadedWindow the
 * caller holds, so repeated samples share that window's state.
 */
#include "WindowMeasures.h"

#include "BenchFailure.h"
#include "LoadedWindow.h"
#include "Timing.h"

#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QItemSelection>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <malloc.h>

namespace WindowMeasures {

namespace {

// Heap bytes in use: small blocks plus the large ones glibc maps on their own.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

void selectEveryOtherRow(QAbstractItemView &view)
{
    const QAbstractItemModel &model = *view.model();
    const int lastColumn = model.columnCount() - 1;
    QItemSelection selection;
    // Rows 0, 2, 4… are selected, so with 5 rows three are chosen, which is at most rowCount/2 + 1
    // ranges. Each range spans every column.
    selection.reserve(model.rowCount() / 2 + 1);
    for (int row = 0; row < model.rowCount(); row += 2)
        selection.append(QItemSelectionRange(model.index(row, 0), model.index(row, lastColumn)));
    // Remove asks only when there is a current row.
    view.selectionModel()->setCurrentIndex(model.index(0, lastColumn), QItemSelectionModel::NoUpdate);
    // ClearAndSelect drops any earlier selection, so only the even rows are removed.
    view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

} // namespace

double openMs(const QString &path)
{
    RequireFile(path);
    // The window is built outside the timed lambda, so only LoadProject is counted.
    frmProject window;
    window.ProjectFileName = path;
    bool loaded = false;
    const double ms = Timing::timeMs([&] { loaded = window.LoadProject(); });
    if (!loaded)
        FailBench(QStringLiteral("could not open %1").arg(path));
    return ms;
}

double openPaintedMs(const QString &emptyPath, const QString &path)
{
    RequireFile(path);
    LoadedWindow loaded(emptyPath);
    // Each file dialog the Open command raises is answered with path, and no dialog is shown.
    Prompts::answerFileDialogsWith([&path](const Prompts::FileRequest &) { return path; });
    QAction &open = ActionCaptioned(loaded.window(), QStringLiteral("&Open Project"));
    const double ms = Timing::timeMs([&] {
        // repaint() paints synchronously, so the first paint falls inside the timed block.
        open.trigger();
        loaded.window().repaint();
    });
    // The empty function takes the hook off again, so later dialogs are not answered with this
    // path.
    Prompts::answerFileDialogsWith({});
    if (loaded.window().ProjectFileName != path)
        FailBench(QStringLiteral("the Open command did not open %1").arg(path));
    return ms;
}

double saveMs(LoadedWindow &loaded, const QString &target)
{
    // Starts as success and is overwritten inside the lambda; only a failed save stops the run.
    Result saved = Result::success();
    const double ms = Timing::timeMs([&] { saved = loaded.window().XMLProject->SaveToFile(target); });
    if (!saved)
        FailBench(saved.message());
    return ms;
}

std::vector<double> tickMs(LoadedWindow &loaded, int ticks)
{
    QAbstractItemView &view = loaded.view();
    const QAbstractItemModel &model = *view.model();
    ListControl &list = *loaded.window().lstProjects;
    std::vector<double> samples;
    for (int tick = 0; tick < ticks; ++tick) {
        // The row is (tick × 7919 + 13) mod rowCount. With 10,000 rows, tick 1 lands on 7,932 and
        // tick 2 on 5,851, so the ticks jump across the list. The qint64 keeps the product from
        // overflowing int.
        const int row = int((qint64(tick) * 7919 + 13) % model.rowCount());
        view.selectionModel()->setCurrentIndex(model.index(row, 1),
                                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The selection change is processed before the clock starts, so the timed key press does
        // not include that work.
        QCoreApplication::processEvents();
        // The box's state is read before and after the key; an unchanged value means Space did
        // nothing, and the run fails.
        const int before = list.CellCheck(row, 1);
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        samples.push_back(Timing::timeMs([&] { QApplication::sendEvent(&view, &space); }));
        if (list.CellCheck(row, 1) == before)
            FailBench(QStringLiteral("Space did not tick row %1").arg(row));
    }
    // Events left over from the last tick are run before the window goes back to the caller.
    QCoreApplication::processEvents();
    return samples;
}

double addMs(LoadedWindow &loaded)
{
    const int rowsBefore = loaded.rowCount();
    frmTask dialog(loaded.window());
    dialog.TaskNodeID = -1;
    auto *description = dialog.findChild<QLineEdit *>(QStringLiteral("txtDescription"));
    if (!description)
        FailBench(QStringLiteral("the task dialog has no description box"));
    description->setText(QStringLiteral("Added by the benchmark"));
    // Only the click is timed; the dialog is built and filled before the clock starts.
    QPushButton &save = ButtonCaptioned(dialog, QStringLiteral("&Save Task"));
    const double ms = Timing::timeMs([&] { save.click(); });
    if (loaded.rowCount() != rowsBefore + 1)
        FailBench(QStringLiteral("the task dialog added no row"));
    return ms;
}

double removeHalfMs(const QString &path, YesAnswerer::Mode answer)
{
    LoadedWindow loaded(path);
    const int rowsBefore = loaded.rowCount();
    selectEveryOtherRow(loaded.view());
    QCoreApplication::processEvents();
    QPushButton &remove = ButtonCaptioned(loaded.window(), QStringLiteral("&Remove Selected Task(s)"));
    YesAnswerer answerer(answer);
    const double ms = Timing::timeMs([&] { remove.click(); });
    // The question must have been answered exactly once, and the rows must drop to rowsBefore / 2
    // (integer division).
    if (answerer.answered() != 1 || loaded.rowCount() != rowsBefore / 2)
        FailBench(QStringLiteral("Remove left %1 of %2 rows").arg(loaded.rowCount()).arg(rowsBefore));
    return ms;
}

UndoSample removeHalfThenUndo(const QString &path)
{
    LoadedWindow loaded(path);
    const int rowsBefore = loaded.rowCount();
    // The document's bytes before the removal; after the undo they must match byte for byte.
    const QByteArray before = loaded.window().XMLProject->ToBytes();
    selectEveryOtherRow(loaded.view());
    QCoreApplication::processEvents();
    QPushButton &remove = ButtonCaptioned(loaded.window(), QStringLiteral("&Remove Selected Task(s)"));
    YesAnswerer answerer(YesAnswerer::Mode::AtOnce);
    UndoSample sample{};
    sample.removeMs = Timing::timeMs([&] { remove.click(); });
    const int removed = rowsBefore - loaded.rowCount();
    // The Undo caption carries the removed count, so finding it also checks that the step's label
    // matches the removal.
    QAction &undo = ActionCaptioned(loaded.window(), QStringLiteral("&Undo Remove %1 Tasks").arg(removed));
    sample.undoMs = Timing::timeMs([&] { undo.trigger(); });
    if (loaded.rowCount() != rowsBefore || loaded.window().XMLProject->ToBytes() != before)
        FailBench(QStringLiteral("Undo did not bring the removed tasks back"));

    // The step's own memory: what emptying the history gives back. Measured
    // after the undo, when the tasks are back in the project and the step
    // still holds its copy of them for a redo, so nothing else has changed
    // between the two readings.
    auto *history = loaded.window().findChild<QUndoStack *>();
    if (!history)
        FailBench(QStringLiteral("the project window has no undo history"));
    // Pending events run first, so the two heap readings differ only by the cleared history.
    QCoreApplication::processEvents();
    const qint64 heldWithStep = heapInUse();
    history->clear();
    sample.heldBytes = heldWithStep - heapInUse();
    sample.removedFileBytes = 0;
    // Each task spans from its "<Task " to the next one, or to the first "</" after the last task.
    // Tasks 0, 2, 4… are counted, as rows 0, 2, 4… were selected. For example, a task at offset
    // 100 with the next at 160 counts 61 bytes.
    qsizetype lineStart = before.indexOf("<Task ");
    for (int task = 0; lineStart >= 0; ++task) {
        const qsizetype next = before.indexOf("<Task ", lineStart + 1);
        const qsizetype end = next >= 0 ? next : before.indexOf("</", lineStart);
        if (task % 2 == 0)
            sample.removedFileBytes += end - lineStart + 1; // the tab that stands before it
        lineStart = next;
    }
    return sample;
}

double removeQuestionMs(LoadedWindow &loaded, YesAnswerer::Mode answer)
{
    YesAnswerer answerer(answer);
    QMessageBox::StandardButton pressed = QMessageBox::NoButton;
    // The Remove command's own question, asked the way the command asks it.
    const double ms = Timing::timeMs([&] {
        // The title, text, buttons and default Yes are passed to Prompts::ask.
        pressed = Prompts::ask(&loaded.window(), QStringLiteral("Remove Task(s)?"),
                               QStringLiteral("Are you sure you wish to remove the selected task(s)?"),
                               QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    });
    if (pressed != QMessageBox::Yes)
        FailBench(QStringLiteral("the question was not answered Yes"));
    return ms;
}

} // namespace WindowMeasures
