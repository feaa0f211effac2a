/*
 * Measures what the crash-recovery record costs on a generated project, each figure against the
 * open of that project. It covers handing a change to a RecoveryWriter from the window's thread
 * and the time until that change is on disk. It also covers recording and undoing the removal of
 * half the tasks, and rebuilding a project from 1,000 recorded changes. Records land in a state
 * folder inside a temporary folder, and each measure drops its records before the next, because
 * the recovery measure requires exactly one unclaimed record of the project. Changes are taken
 * from the window's own undo history.
 */
#include "RecoveryMeasures.h"

#include "BenchFailure.h"
#include "GeneratedProject.h"
#include "LoadedWindow.h"
#include "Targets.h"
#include "Timing.h"
#include "WindowMeasures.h"
#include "YesAnswerer.h"

#include "document/ProjectDocument.h"
#include "recovery/RecoveryRecord.h"
#include "recovery/RecoveryWriter.h"
#include "ui/controls/ListControl.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/frmProject.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFileInfo>
#include <QItemSelection>
#include <QKeyEvent>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdio>
#include <ctime>

namespace RecoveryMeasures {

namespace {

constexpr int Runs = 7;
constexpr int Ticks = 51;
constexpr int RecordedChanges = 1000;

QUndoStack &historyOf(frmProject &window)
{
    // Dereferenced without a check, so the window must have an undo stack among its children.
    return *window.findChild<QUndoStack *>();
}

// The change the history's step carries: every step is a ChangeCommand.
const TaskListChange &changeAt(frmProject &window, int step)
{
    // command() gives null for a step outside the history, which the benchmark turns into a
    // failure.
    const QUndoCommand *command = historyOf(window).command(step);
    if (!command)
        FailBench(QStringLiteral("the history has no such step"));
    return static_cast<const ChangeCommand *>(command)->change();
}

// Neither the window's record nor the benchmark's own outlives a measure:
// a record left behind would be offered when the project is next opened.
void dropRecords(frmProject &window, RecoveryWriter &writer)
{
    // Each side is dropped and then waited for, so no write is still pending when the next measure
    // begins.
    window.Recovery().dropChanges();
    window.Recovery().waitUntilWritten();
    writer.discard();
    writer.waitUntilWritten();
}

double threadCpuMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// What the window's thread does for the record after a change: copy the
// change off the history's step and hand it to the writer. Counted in the
// thread's own processor time: on a machine shared with other work, the
// wall-clock of a few milliseconds mostly measures the other work.
double recordMs(RecoveryWriter &writer, frmProject &window, int step, bool forward)
{
    // The change is looked up before the clock starts, so only the hand-over to the writer is
    // counted.
    const TaskListChange &change = changeAt(window, step);
    const double start = threadCpuMs();
    writer.record(forward ? change.forward : change.backward);
    return threadCpuMs() - start;
}

void tickRow(LoadedWindow &loaded, int row)
{
    QAbstractItemView &view = loaded.view();
    // The row becomes the current and only selected one, and a space key sent to the view ticks it
    // as a user would, pushing one step onto the history.
    view.selectionModel()->setCurrentIndex(view.model()->index(row, 1), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QApplication::sendEvent(&view, &space);
}

void measureTicks(Figures &figures, const QString &path)
{
    LoadedWindow loaded(path);
    frmProject &window = loaded.window();
    RecoveryWriter writer;
    tickRow(loaded, 0);
    const RecordedChange &first = changeAt(window, 0).forward;
    figures.firstChangeOnDisk = Timing::timeMs([&] {
        // The first change starts the record from the file itself, so this time includes copying
        // the snapshot as well as syncing the change.
        writer.startFromFile(path, StampOf(path), first);
        writer.waitUntilWritten();
    });
    std::vector<double> record, onDisk;
    for (int tick = 1; tick <= Ticks; ++tick) {
        // Rows spread over the list: with 10,000 rows, tick 1 hits 7932 and tick 2 hits 15851 %
        // 10000 = 5851.
        tickRow(loaded, int((qint64(tick) * 7919 + 13) % loaded.rowCount()));
        // index() is one past the newest step, so this is the step the tick just pushed.
        const int step = historyOf(window).index() - 1;
        onDisk.push_back(Timing::timeMs([&] {
            // The processor time of the hand-over is collected inside the wall-clock measure,
            // which also covers the wait for the disk.
            record.push_back(recordMs(writer, window, step, true));
            writer.waitUntilWritten();
        }));
    }
    figures.tickRecord = Timing::median(record);
    figures.tickOnDisk = Timing::median(onDisk);
    dropRecords(window, writer);
}

void measureRemoval(Figures &figures, const QString &path)
{
    std::vector<double> remove, undo;
    for (int run = 0; run < Runs; ++run) {
        LoadedWindow loaded(path);
        frmProject &window = loaded.window();
        RecoveryWriter writer;
        // A tick first gives the history a step 0 for the writer to start its record from, so the
        // removal below is step 1.
        tickRow(loaded, 1);
        writer.startFromFile(path, StampOf(path), changeAt(window, 0).forward);
        QAbstractItemView &view = loaded.view();
        const QAbstractItemModel &model = *view.model();
        QItemSelection selection;
        // Every other row, all columns: rows 0, 2, 4 …, which is half the tasks, 5,000 of 10,000.
        for (int row = 0; row < model.rowCount(); row += 2)
            selection.append(QItemSelectionRange(model.index(row, 0), model.index(row, model.columnCount() - 1)));
        view.selectionModel()->setCurrentIndex(model.index(0, 1), QItemSelectionModel::NoUpdate);
        view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        {
            // Answers the confirmation the Remove button asks, and only while this block lasts.
            YesAnswerer yes(YesAnswerer::Mode::AtOnce);
            ButtonCaptioned(window, QStringLiteral("&Remove Selected Task(s)")).click();
        }
        // The history must hold exactly the tick and the removal, or step 1 below would be the
        // wrong change.
        if (loaded.rowCount() != model.rowCount() || historyOf(window).count() != 2)
            FailBench(QStringLiteral("the removal of half the tasks did not happen"));
        // Timed with the writer idle: it works on the other processor.
        writer.waitUntilWritten();
        remove.push_back(recordMs(writer, window, 1, true));
        historyOf(window).undo();
        writer.waitUntilWritten();
        // After the undo, step 1 is the undone removal, and its backward change is what the record
        // now needs.
        undo.push_back(recordMs(writer, window, 1, false));
        dropRecords(window, writer);
    }
    figures.removeRecord = Timing::median(remove);
    figures.undoRemoveRecord = Timing::median(undo);
}

// A record of 1,000 changes as a day's work makes them: mostly ticks, then
// edits and new tasks.
void writeRecordOfChanges(const QString &path)
{
    ProjectDocument document;
    if (!document.LoadFromFile(path))
        FailBench(QStringLiteral("cannot load %1").arg(path));
    // A fixed seed, so every run writes the same record.
    QRandomGenerator random(27);
    RecoveryWriter writer;
    for (int i = 0; i < RecordedChanges; ++i) {
        // Planned as the window plans its commands.
        const int kind = i % 10;
        const qint32 id[] = {qint32(1 + random.bounded(document.ChildCount()))};
        const TaskContent edited{QStringLiteral("Edited %1 — ändern").arg(i), QStringLiteral("Note\r\nline"), 1};
        const TaskContent added{QStringLiteral("New %1 — 新しい").arg(i), QString(), 0};
        // i % 10 gives 7 in 10 done-state changes to 0 or 1, 2 in 10 rewrites and 1 in 10
        // insertions at the end. Each change is applied before the next is planned, so later plans
        // see the earlier ones.
        RecordedChange change = kind < 7   ? document.PlanSetDone(id, int(random.bounded(2))).forward
                                : kind < 9 ? document.PlanRewriteTask(id[0], edited).change.forward
                                           : document.PlanInsertTasks(document.ChildCount(), std::span(&added, 1)).change.forward;
        if (!ApplyChange(document, change))
            FailBench(QStringLiteral("a planned change did not apply"));
        if (i == 0)
            writer.startFromFile(path, StampOf(path), std::move(change));
        else
            writer.record(std::move(change));
    }
    // The whole record must be on disk before the recovery measure looks for it.
    writer.waitUntilWritten();
}

// Interleaved with opening the project, so both see the same state of
// caches and memory.
void measureOpenAndRecovery(Figures &figures, const QString &path)
{
    writeRecordOfChanges(path);
    // The same project under another name, which has no record to offer.
    const QString twin = QFileInfo(path).absolutePath() + QStringLiteral("/twin.tlx");
    if (!QFile::copy(path, twin))
        FailBench(QStringLiteral("cannot copy %1").arg(path));
    std::vector<double> open, recover;
    QByteArray first;
    for (int run = 0; run < Runs; ++run) {
        open.push_back(WindowMeasures::openMs(twin));
        // Checked on every run: each recovery must leave the one record in place for the next.
        const QList<RecoveryRecord> records = UnclaimedRecords(path);
        if (records.size() != 1)
            FailBench(QStringLiteral("%1 records of %2 instead of one").arg(records.size()).arg(path));
        frmProject window;
        window.ProjectFileName = path;
        window.Recovery().acceptOnLoad(records.constFirst());
        bool loaded = false;
        recover.push_back(Timing::timeMs([&] { loaded = window.LoadProject(); }));
        // A recovered project differs from its file, so it must come back dirty.
        if (!loaded || !window.IsProjectDirty())
            FailBench(QStringLiteral("the recorded changes did not come back"));
        const QByteArray bytes = window.XMLProject->ToBytes();
        // Each run's bytes are compared with the previous run's, so all runs must rebuild the same
        // project.
        if (run > 0 && bytes != first)
            FailBench(QStringLiteral("two recoveries of one record differ"));
        first = bytes;
        window.Recovery().waitUntilWritten();
    }
    figures.open = Timing::median(open);
    figures.recover = Timing::median(recover);
}

} // namespace

Figures Measure(int tasks)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        FailBench(QStringLiteral("cannot make a temporary folder"));
    // The records go into the benchmark's own state folder.
    qputenv("XDG_STATE_HOME", QFile::encodeName(folder.path() + QStringLiteral("/state")));
    std::fprintf(stderr, "taskmere-bench: recovery record (%d tasks)\n", tasks);
    const QString path = WriteGeneratedProject(folder.path(), tasks);

    Figures figures;
    figures.tasks = tasks;
    // Order matters: the two earlier measures drop their records, leaving only the one the
    // recovery measure writes.
    measureTicks(figures, path);
    measureRemoval(figures, path);
    measureOpenAndRecovery(figures, path);
    return figures;
}

void PrintFigures(const Figures &figures)
{
    std::printf("| recovery record, %d tasks (median) | ms |\n|---|---:|\n", figures.tasks);
    std::printf("| open: LoadProject | %.3f |\n", figures.open);
    std::printf("| record a tick: change copied and handed to the writer (window's thread, processor time) | %.4f |\n", figures.tickRecord);
    std::printf("| a tick from hand-over to synced on disk (writer's thread) | %.3f |\n", figures.tickOnDisk);
    std::printf("| the first change of a record on disk: file copied as snapshot, change synced | %.3f |\n", figures.firstChangeOnDisk);
    std::printf("| record a removal of %d tasks (window's thread, processor time) | %.3f |\n", figures.tasks / 2, figures.removeRecord);
    std::printf("| record the undo of that removal (window's thread, processor time) | %.3f |\n", figures.undoRemoveRecord);
    std::printf("| recover %d recorded changes: LoadProject | %.3f |\n\n", RecordedChanges, figures.recover);
}

bool PrintTargets(const Figures &figures)
{
    // A recorded tick may cost at most 0.01 of the open. The disk target takes the slower of the
    // first change and a later tick, limited to 2,000 ms.
    bool holds = printTarget("record-tick-vs-open", figures.tickRecord / figures.open, 0.01, percent);
    holds &= printTarget("record-remove-half-vs-open", figures.removeRecord / figures.open, 0.1, ratio);
    holds &= printTarget("change-on-disk-ms", std::max(figures.firstChangeOnDisk, figures.tickOnDisk), 2000, milliseconds);
    holds &= printTarget("recover-1000-changes-vs-open", figures.recover / figures.open, 1.5, ratio);
    return holds;
}

} // namespace RecoveryMeasures
