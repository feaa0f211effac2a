/*
 * Measures list commands on one generated project of 100000 tasks and relates each figure to the
 * time of opening that project. MeasureListCommands times the open, then drives one loaded window
 * through find, hide done, moving and pasting by triggering actions found by their captions. The
 * moves and pastes are undone between runs, so each run starts from the same list.
 * PrintListCommandFigures prints the medians as a table of ratios to open, and
 * PrintListCommandTargets checks them against fixed limits.
 */
#include "ListCommandMeasures.h"

#include "BenchFailure.h"
#include "FloorMeasures.h"
#include "GeneratedProject.h"
#include "LoadedWindow.h"
#include "Targets.h"
#include "Timing.h"
#include "WindowMeasures.h"

#include "ui/controls/ListControl.h"
#include "ui/project/frmProject.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QUndoStack>
#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {

constexpr int Tasks = 100000;
constexpr int Runs = 7;
constexpr int MovedTogether = 1000;
constexpr int PastedLines = 10000;

// Heap bytes in use from glibc's mallinfo2: allocated ordinary blocks plus the space in
// mmap-allocated blocks.
qint64 heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The command as the user gives it, up to the list ready to be drawn, as
// the tick and add figures of the main table are taken.
double commandMs(QAction &action)
{
    return Timing::timeMs([&] { action.trigger(); });
}

// The Edit menu's Undo, whose caption names the step it takes back.
void undo(frmProject &window)
{
    // Takes the first action whose caption starts with &Undo; a window without one ends the
    // benchmark.
    for (QAction *action : window.findChildren<QAction *>()) {
        if (action->text().startsWith(QStringLiteral("&Undo"))) {
            action->trigger();
            return;
        }
    }
    FailBench(QStringLiteral("no Undo command"));
}

// Counts the paint events a widget receives.
class PaintCounter final : public QObject
{
public:
    // Installs itself as the widget's event filter at once and removes itself in the destructor,
    // so the widget must outlive the counter.
    explicit PaintCounter(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override { m_widget->removeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Adds one for each Paint event, and returning false lets every event go on to the widget.
        m_count += event->type() == QEvent::Paint;
        return false;
    }

private:
    QWidget *m_widget;
    int m_count = 0;
};

// Ctrl+F folds the tasks' texts and shows the find box; then keys typed
// into the box as a user types them, each only searching the texts.
struct FindSample
{
    double openBarMs = 0;
    double firstKeyMs = 0;
    double laterKeyMs = 0;
    double heapRatio = 0;
};

// Opens the find box through the Find action, then times one key and eight later keys in the same
// box. The heap ratio is taken right after the first key, while the filter is applied, against the
// heap before the box was opened.
FindSample measureFind(LoadedWindow &loaded)
{
    frmProject &window = loaded.window();
    const qint64 heapBefore = heapInUse();
    FindSample sample;
    QAction &find = ActionCaptioned(window, QStringLiteral("&Find..."));
    sample.openBarMs = Timing::timeMs([&] {
        find.trigger();
        window.repaint();
    });
    QCoreApplication::processEvents();
    // The first QLineEdit child of the window is taken as the find box; a missing or hidden box
    // ends the benchmark.
    auto *box = window.findChild<QLineEdit *>();
    if (!box || !box->isVisible())
        FailBench(QStringLiteral("Ctrl+F shows no find box"));
    // A key as the user has it: the event, then what the event loop redraws
    // of the window because of it, the list among it.
    PaintCounter listPaints(loaded.view().viewport());
    // Times the key together with the events it leads to; a key after which the list viewport got
    // no paint ends the benchmark, so every sample includes a redraw.
    const auto keyMs = [&](auto key) {
        const int paintsBefore = listPaints.count();
        const double ms = Timing::timeMs([&] {
            QTest::keyClick(box, key);
            QCoreApplication::processEvents();
        });
        if (listPaints.count() == paintsBefore)
            FailBench(QStringLiteral("a key in the find box left the list as it was drawn"));
        return ms;
    };
    sample.firstKeyMs = keyMs('e');
    sample.heapRatio = double(heapInUse()) / double(heapBefore);
    std::vector<double> later;
    // "e", "em", "ema" ... and back: every key redraws a list of another length.
    for (const char key : QByteArray("mail"))
        later.push_back(keyMs(key));
    // Four backspaces take "email" back to "e", which leaves the filter on for the check below.
    for (int i = 0; i < 4; ++i)
        later.push_back(keyMs(Qt::Key_Backspace));
    sample.laterKeyMs = Timing::median(later);
    // With "e" still typed, fewer rows must be shown than the list holds.
    if (window.lstProjects->ShownRowCount() >= window.lstProjects->RowCount())
        FailBench(QStringLiteral("the find box filtered nothing"));
    // Escape ends this run's find before the next run triggers Find again.
    QTest::keyClick(box, Qt::Key_Escape);
    return sample;
}

// Spreads count rows evenly from 1 to rows: count 1000 and rows 99998 give 1, 100, 200 and so on,
// up to 999 * 99998 / 1000 + 1 = 99899.
std::vector<int> spreadRows(int count, int rows)
{
    std::vector<int> chosen;
    for (int i = 0; i < count; ++i)
        chosen.push_back(int(qint64(i) * rows / count) + 1);
    return chosen;
}

} // namespace

ListCommandFigures MeasureListCommands()
{
    std::fprintf(stderr, "taskmere-bench: list commands (%d tasks)\n", Tasks);
    QTemporaryDir folder;
    if (!folder.isValid())
        FailBench(QStringLiteral("cannot make a temporary folder"));
    const QString path = WriteGeneratedProject(folder.path(), Tasks);
    // Open as the main table measures it, interleaved with the bare parse,
    // so both figures see the same state of memory.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailBench(QStringLiteral("cannot read %1").arg(path));
    const QByteArray bytes = file.readAll();
    std::vector<double> opens;
    for (int run = 0; run < Runs; ++run) {
        // The parse result is discarded; it only puts the same work before each open as the main
        // table's open figure has.
        FloorMeasures::parseMs(bytes);
        opens.push_back(WindowMeasures::openMs(path));
    }
    const double open = Timing::median(opens);

    LoadedWindow loaded(path);
    frmProject &window = loaded.window();
    ListControl &list = *window.lstProjects;
    std::vector<FindSample> finds;
    // All seven find runs use the one window.
    for (int run = 0; run < Runs; ++run)
        finds.push_back(measureFind(loaded));

    QAction &hideDone = ActionCaptioned(window, QStringLiteral("&Hide Done Tasks"));
    std::vector<double> hideOn, hideOff;
    for (int run = 0; run < Runs; ++run) {
        // Each run switches Hide Done and then switches it back, so every pair starts from the
        // state the previous pair left.
        hideOn.push_back(commandMs(hideDone));
        hideOff.push_back(commandMs(hideDone));
    }

    QAction &down = ActionCaptioned(window, QStringLiteral("Move Do&wn"));
    std::vector<double> moveOne;
    for (int run = 0; run < 21; ++run) {
        // 21 samples, each starting from a different row near the middle: row Tasks / 2 + run.
        list.SetCurrentRow(Tasks / 2 + run);
        moveOne.push_back(commandMs(down));
    }

    QAction &top = ActionCaptioned(window, QStringLiteral("Move to &Top"));
    std::vector<double> moveMany;
    for (int run = 0; run < Runs; ++run) {
        // Selects 1000 rows spread up to row Tasks - 2 and moves them to the top, then undoes, so
        // the next run moves the same list.
        list.SelectRows(spreadRows(MovedTogether, Tasks - 2));
        moveMany.push_back(commandMs(top));
        undo(window);
    }

    QString lines;
    for (int line = 0; line < PastedLines; ++line)
        lines += QStringLiteral("- [%1] Pasted line %2 for the garden shed\n").arg(line % 4 ? ' ' : 'x').arg(line);
    QApplication::clipboard()->setText(lines);
    QAction &paste = ActionCaptioned(window, QStringLiteral("&Paste"));
    std::vector<double> pastes;
    for (int run = 0; run < Runs; ++run) {
        list.SetCurrentRow(Tasks / 3);
        pastes.push_back(commandMs(paste));
        // A paste that does not add exactly PastedLines rows ends the benchmark, reporting how
        // many rows it did add.
        if (list.RowCount() != Tasks + PastedLines)
            FailBench(QStringLiteral("the paste added %1 rows").arg(list.RowCount() - Tasks));
        // Undo brings the list back to Tasks rows before the next paste.
        undo(window);
    }

    std::vector<double> openBars, firstKeys, laterKeys, heap;
    // Each field of the seven find samples gets its own median.
    for (const FindSample &sample : finds) {
        openBars.push_back(sample.openBarMs);
        firstKeys.push_back(sample.firstKeyMs);
        laterKeys.push_back(sample.laterKeyMs);
        heap.push_back(sample.heapRatio);
    }
    return {.tasks = Tasks,
            .open = open,
            .findBar = Timing::median(openBars),
            .firstKey = Timing::median(firstKeys),
            .laterKey = Timing::median(laterKeys),
            .hideOn = Timing::median(hideOn),
            .hideOff = Timing::median(hideOff),
            .moveOne = Timing::median(moveOne),
            .moveMany = Timing::median(moveMany),
            .paste = Timing::median(pastes),
            .heapRatio = Timing::median(heap)};
}

void PrintListCommandFigures(const ListCommandFigures &figures)
{
    // A markdown table in which each row gives the value in ms and the value divided by open; 5 ms
    // against a 500 ms open prints 0.0100x.
    std::printf("| list command, %d tasks (median) | ms | / open |\n|---|---:|---:|\n", figures.tasks);
    const auto row = [&figures](const char *name, double value) {
        std::printf("| %s | %.3f | %.4fx |\n", name, value, value / figures.open);
    };
    row("open: LoadProject", figures.open);
    row("find: Ctrl+F, texts folded, box shown", figures.findBar);
    row("find: first key, list redrawn", figures.firstKey);
    row("find: a later key, list redrawn", figures.laterKey);
    row("hide done on", figures.hideOn);
    row("hide done off", figures.hideOff);
    row("move one task down", figures.moveOne);
    row("move 1,000 chosen tasks to the top", figures.moveMany);
    row("paste 10,000 lines", figures.paste);
    std::printf("| heap with the find filter open / without | %.3fx | |\n\n", figures.heapRatio);
}

bool PrintListCommandTargets(const ListCommandFigures &figures)
{
    const double open = figures.open;
    bool ok = true;
    // The find limit applies to the slower of the first key and the later keys; ok stays true only
    // if every printTarget call returns true.
    ok &= printTarget("find-key-vs-open", std::max(figures.firstKey, figures.laterKey) / open, 0.1, ratio);
    ok &= printTarget("hide-done-on-vs-open", figures.hideOn / open, 0.1, ratio);
    ok &= printTarget("hide-done-off-vs-open", figures.hideOff / open, 0.1, ratio);
    // Moving one task gets a limit of 0.01 of open, ten times tighter than the 0.1 for the other
    // commands, and paste gets 0.5; the heap limit of 1.2 applies to a ratio of heap sizes, not of
    // times.
    ok &= printTarget("move-one-vs-open", figures.moveOne / open, 0.01, ratio);
    ok &= printTarget("move-1000-to-top-vs-open", figures.moveMany / open, 0.1, ratio);
    ok &= printTarget("paste-10000-lines-vs-open", figures.paste / open, 0.5, ratio);
    ok &= printTarget("find-filter-memory", figures.heapRatio, 1.2, ratio);
    return ok;
}
