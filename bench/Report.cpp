/*
 * Prints the benchmark's figures as markdown tables and judges its targets. printTable builds one
 * column per measured size, with one row per figure: printRow takes a lambda that formats each
 * size's cell. After that come a growth table for the two sizes, an attribute-flood table, a
 * start-up table and the huge-value dialog table. PrintTargets uses sizeWith to fetch the
 * 100,000-task and 10,000-task figures and checks each ratio against its limit through
 * printTarget. The results are combined with &=, so every target line is printed even after one
 * fails. PrintFigures puts the machine's conditions first.
 */
#include "Report.h"

#include "BenchFailure.h"
#include "Targets.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// The targets are judged on the largest project; linearity against the one
// ten times smaller.
constexpr int TargetTasks = 100000;
// sizeWith needs both sizes to be present in Figures::sizes, and perTaskGrowth divides by exactly
// these two counts.
constexpr int LinearityTasks = 10000;

// Milliseconds times 1000 gives microseconds, divided per task: 250 ms over 100,000 tasks gives
// "2.500". A zero task count gives an empty cell instead of a division by zero.
QString microsPerTask(double msValue, int tasks)
{
    return tasks ? QString::number(msValue * 1000 / tasks, 'f', 3) : QString();
}

// The row name comes first, then one cell per size in the order of sizes. This is the order
// printTable uses for its header, so each cell lines up under its own size.
void printRow(const QString &name, const std::vector<SizeFigures> &sizes, const std::function<QString(const SizeFigures &)> &cell)
{
    QStringList cells{name};
    for (const SizeFigures &size : sizes)
        cells.append(cell(size));
    std::printf("| %s |\n", qPrintable(cells.join(QStringLiteral(" | "))));
}

// Other work on the machine inflates wall-clock medians; the reader should know.
void printConditions()
{
    // On Linux this file holds the load averages on one line. If it cannot be opened, the report
    // says "unknown" instead of failing the run.
    QFile loadAverage(QStringLiteral("/proc/loadavg"));
    // trimmed() drops the file's trailing newline, so the whole line can be printed inside the
    // sentence.
    const QByteArray load = loadAverage.open(QIODevice::ReadOnly) ? loadAverage.readAll().trimmed() : QByteArray("unknown");
    std::printf("Machine: %d logical CPUs, load average %s at the end of the run; wall-clock medians.\n\n",
                QThread::idealThreadCount(), load.constData());
}

// Both sizes the targets are judged on are measured in every full run.
const SizeFigures &sizeWith(const Figures &figures, int tasks)
{
    // A linear search over the sizes; if a size appears twice, its first entry wins.
    for (const SizeFigures &size : figures.sizes) {
        if (size.tasks == tasks)
            return size;
    }
    // A missing size ends the benchmark through FailBench, so callers can hold the returned
    // reference without checking it.
    FailBench(QStringLiteral("no figures at %1 tasks").arg(tasks));
}

// Time per task at the large size over time per task at the smaller one.
double perTaskGrowth(double large, double small)
{
    // 1.0 means the time grows linearly with the task count. For example, open at 300 ms for
    // 100,000 tasks and 25 ms for 10,000 gives 0.003 / 0.0025 = 1.2, which is 20% more time per
    // task at the large size.
    return (large / TargetTasks) / (small / LinearityTasks);
}

void printGrowthTable(const Figures &figures)
{
    const SizeFigures &l = sizeWith(figures, TargetTasks);
    const SizeFigures &s = sizeWith(figures, LinearityTasks);
    // %L1 formats the count with the locale's group separators, so the heading matches the column
    // headings of the main table.
    std::printf("\n| time per task at %s tasks / at %s tasks | growth |\n|---|---:|\n",
                qPrintable(QStringLiteral("%L1").arg(TargetTasks)), qPrintable(QStringLiteral("%L1").arg(LinearityTasks)));
    // Open and the bare parse are shown side by side because the open-linear target judges the
    // first against the second.
    std::printf("| open: LoadProject | %s |\n| floor parse: pugixml load_buffer | %s |\n",
                qPrintable(ratio(perTaskGrowth(l.open, s.open))), qPrintable(ratio(perTaskGrowth(l.floorParse, s.floorParse))));
}

void printTable(const Figures &figures)
{
    const std::vector<SizeFigures> &sizes = figures.sizes;
    // The header and the rule grow together, one heading and one right-aligned "---:" marker per
    // size, so the table keeps a column for every size.
    QStringList header{QStringLiteral("figure (median)")};
    QStringList rule{QStringLiteral("---")};
    for (const SizeFigures &size : sizes) {
        header.append(QStringLiteral("%L1 tasks").arg(size.tasks));
        rule.append(QStringLiteral("---:"));
    }
    // Joining the rule with '|' and framing it with '|' gives "|---|---:|---:|" for two sizes.
    std::printf("| %s |\n|%s|\n", qPrintable(header.join(QStringLiteral(" | "))), qPrintable(rule.join(QLatin1Char('|'))));

    // Bytes to KiB, rounded to a whole number.
    printRow(QStringLiteral("file size (KiB)"), sizes, [](const SizeFigures &s) { return QString::number(static_cast<double>(s.fileBytes) / 1024.0, 'f', 0); });
    printRow(QStringLiteral("floor parse: pugixml load_buffer (ms)"), sizes, [](const SizeFigures &s) { return ms(s.floorParse); });
    printRow(QStringLiteral("open: LoadProject (ms)"), sizes, [](const SizeFigures &s) { return ms(s.open); });
    // How many bare parses of the same file a full load costs. The open-vs-floor-parse target
    // judges this at the large size.
    printRow(QStringLiteral("open / floor parse"), sizes, [](const SizeFigures &s) { return ratio(s.open / s.floorParse); });
    printRow(QStringLiteral("open per task (µs)"), sizes, [](const SizeFigures &s) { return microsPerTask(s.open, s.tasks); });
    printRow(QStringLiteral("Open command to first paint, shown window (ms)"), sizes, [](const SizeFigures &s) { return ms(s.openPainted); });
    printRow(QStringLiteral("floor serialise: pugixml save to memory (ms)"), sizes, [](const SizeFigures &s) { return ms(s.floorSerialise); });
    printRow(QStringLiteral("plain write: write() + close, no sync (ms)"), sizes, [](const SizeFigures &s) { return ms(s.plainWrite); });
    printRow(QStringLiteral("save: SaveToFile (ms)"), sizes, [](const SizeFigures &s) { return ms(s.save); });
    printRow(QStringLiteral("QSaveFile write + commit of the same bytes (ms)"), sizes, [](const SizeFigures &s) { return ms(s.saveFileCommit); });
    printRow(QStringLiteral("folder fsync after that commit (ms)"), sizes, [](const SizeFigures &s) { return ms(s.folderSync); });
    printRow(QStringLiteral("file data fsync of the same bytes (ms)"), sizes, [](const SizeFigures &s) { return ms(s.fileSync); });
    printRow(QStringLiteral("save less folder fsync (ms)"), sizes, [](const SizeFigures &s) { return ms(s.saveLessFolderSync()); });
    printRow(QStringLiteral("save less folder fsync / (floor serialise + plain write)"), sizes,
             [](const SizeFigures &s) { return ratio(s.saveLessFolderSync() / (s.floorSerialise + s.plainWrite)); });
    // This takes the file fsync off as well, leaving only the save's own work to compare with
    // serialising and writing without any sync.
    printRow(QStringLiteral("save less both fsyncs / (floor serialise + plain write)"), sizes,
             [](const SizeFigures &s) { return ratio((s.saveLessFolderSync() - s.fileSync) / (s.floorSerialise + s.plainWrite)); });
    printRow(QStringLiteral("save less folder fsync, per task (µs)"), sizes,
             [](const SizeFigures &s) { return microsPerTask(s.saveLessFolderSync(), s.tasks); });
    printRow(QStringLiteral("tick: Space on a row, CheckClicked (ms)"), sizes, [](const SizeFigures &s) { return ms(s.tick); });
    // percent multiplies by 100 and keeps three decimals: a 0.4 ms tick against a 400 ms open
    // prints "0.100%".
    printRow(QStringLiteral("tick / open"), sizes, [](const SizeFigures &s) { return percent(s.tick / s.open); });
    printRow(QStringLiteral("add: task dialog Save click (ms)"), sizes, [](const SizeFigures &s) { return ms(s.add); });
    printRow(QStringLiteral("add / open"), sizes, [](const SizeFigures &s) { return percent(s.add / s.open); });
    printRow(QStringLiteral("remove half: click, question polled every 1 ms (ms)"), sizes, [](const SizeFigures &s) { return ms(s.removePolled); });
    printRow(QStringLiteral("remove half: click, question answered when shown (ms)"), sizes, [](const SizeFigures &s) { return ms(s.removeAtOnce); });
    printRow(QStringLiteral("the question alone, polled every 1 ms (ms)"), sizes, [](const SizeFigures &s) { return ms(s.questionPolled); });
    printRow(QStringLiteral("the question alone, answered when shown (ms)"), sizes, [](const SizeFigures &s) { return ms(s.questionAtOnce); });
    printRow(QStringLiteral("remove half less the question, derived (ms)"), sizes, [](const SizeFigures &s) { return ms(s.removeWithoutQuestion()); });
    printRow(QStringLiteral("remove half, polled question / open"), sizes, [](const SizeFigures &s) { return ratio(s.removePolled / s.open); });
    printRow(QStringLiteral("remove half, question answered when shown / open"), sizes,
             [](const SizeFigures &s) { return ratio(s.removeAtOnce / s.open); });
    // The divisor is half the task count because every other row is removed. Integer division
    // makes 100,001 tasks count as 50,000.
    printRow(QStringLiteral("remove half, question answered when shown, per removed task (µs)"), sizes,
             [](const SizeFigures &s) { return microsPerTask(s.removeAtOnce, s.tasks / 2); });
    printRow(QStringLiteral("remove half, then undo: the removal (ms)"), sizes, [](const SizeFigures &s) { return ms(s.removeBeforeUndo); });
    printRow(QStringLiteral("remove half, then undo: the undo (ms)"), sizes, [](const SizeFigures &s) { return ms(s.undoRemove); });
    printRow(QStringLiteral("undo remove half / remove half"), sizes, [](const SizeFigures &s) { return ratio(s.undoRemove / s.removeBeforeUndo); });
    // Integer division by 1024 truncates, so the table rounds down while the ratio row below uses
    // the exact bytes.
    printRow(QStringLiteral("memory the undo step holds (KiB)"), sizes, [](const SizeFigures &s) { return QString::number(s.undoHeldBytes / 1024); });
    printRow(QStringLiteral("removed tasks in the file (KiB)"), sizes, [](const SizeFigures &s) { return QString::number(s.removedFileBytes / 1024); });
    // Both sides are converted to double; otherwise the integer division would lose the fraction.
    printRow(QStringLiteral("undo step memory / removed tasks in the file"), sizes,
             [](const SizeFigures &s) { return ratio(double(s.undoHeldBytes) / double(s.removedFileBytes)); });
    printRow(QStringLiteral("memory added by the open project (KiB)"), sizes, [](const SizeFigures &s) { return QString::number(s.memoryAddedKiB); });
    printRow(QStringLiteral("memory added / file size"), sizes,
             [](const SizeFigures &s) { return ratio(static_cast<double>(s.memoryAddedKiB) * 1024.0 / static_cast<double>(s.fileBytes)); });
    printGrowthTable(figures);

    // floodBytes is shown in MiB with no decimals, as a heading for the flood figures.
    std::printf("\n| attribute flood: %s MiB of distinct attributes on the root (median) | ms |\n|---|---:|\n",
                qPrintable(QString::number(static_cast<double>(figures.floodBytes) / (1024.0 * 1024.0), 'f', 0)));
    std::printf("| floor parse: pugixml load_buffer | %s |\n| open: LoadFromFile | %s |\n| open / floor parse | %s |\n",
                qPrintable(ms(figures.floodFloorParse)), qPrintable(ms(figures.floodOpen)),
                qPrintable(ratio(figures.floodOpen / figures.floodFloorParse)));

    // Two separate processes are timed, so the ratio line puts the program's start-up against a
    // one-widget baseline.
    std::printf("\n| start-up: process start to exit once the first window is painted (median) | ms |\n|---|---:|\n");
    std::printf("| taskmere | %s |\n| bare-window (one empty QWidget) | %s |\n| taskmere / bare-window | %s |\n\n",
                qPrintable(ms(figures.startupTaskmere)), qPrintable(ms(figures.startupBare)),
                qPrintable(ratio(figures.startupTaskmere / figures.startupBare)));

    // The huge-value table closes the main report; it is public because the --huge-values run
    // prints it on its own.
    PrintHugeValueFigures(figures);
}

} // namespace

void PrintHugeValueFigures(const Figures &figures)
{
    // The two columns are the same dialog measured with the notes in lines of 100 and with the
    // notes in one line.
    std::printf("| task dialog over a 20 MB Details and a 2 MB Description (median) | notes in lines of 100 | notes in one line |\n"
                "|---|---:|---:|\n");
    const HugeValueFigures &lines = figures.hugeInLines;
    const HugeValueFigures &one = figures.hugeOneLine;
    std::printf("| open: ShowTask, show, first paint (ms) | %s | %s |\n", qPrintable(ms(lines.openMs)), qPrintable(ms(one.openMs)));
    std::printf("| processor while open and waiting (ms per s) | %s | %s |\n", qPrintable(ms(lines.idleCpuMsPerS)),
                qPrintable(ms(one.idleCpuMsPerS)));
    std::printf("| a key typed at the end of the notes, painted (ms) | %s | %s |\n", qPrintable(ms(lines.detailsKeyMs)),
                qPrintable(ms(one.detailsKeyMs)));
    std::printf("| a key typed at the end of the description, painted (ms) | %s | %s |\n\n",
                qPrintable(ms(lines.descriptionKeyMs)), qPrintable(ms(one.descriptionKeyMs)));
}

// A fraction of a second to open, idle while open, and keys that answer at once.
bool PrintHugeValueTargets(const Figures &figures)
{
    bool ok = true;
    // The loop walks the two HugeValueFigures by pointer. Comparing the pointer with the first
    // one's address picks the label that goes into each target name.
    for (const HugeValueFigures *huge : {&figures.hugeInLines, &figures.hugeOneLine}) {
        const bool inLines = huge == &figures.hugeInLines;
        ok &= printTarget(inLines ? "huge-values-open-ms (lines)" : "huge-values-open-ms (one line)", huge->openMs, 500, milliseconds);
        ok &= printTarget(inLines ? "huge-values-idle-ms-per-s (lines)" : "huge-values-idle-ms-per-s (one line)",
                          huge->idleCpuMsPerS, 20, msPerSecond);
        // The slower of the two keys is judged, so either box taking more than 50 ms fails the
        // target.
        ok &= printTarget(inLines ? "huge-values-key-ms (lines)" : "huge-values-key-ms (one line)",
                          std::max(huge->detailsKeyMs, huge->descriptionKeyMs), 50, milliseconds);
    }
    return ok;
}

void PrintFigures(const Figures &figures)
{
    // The conditions come before the tables, so a slow machine is noted ahead of the figures it
    // affects.
    printConditions();
    printTable(figures);
}

bool PrintTargets(const Figures &figures)
{
    // Every ratio target below is judged at 100,000 tasks; the 10,000-task figures only serve the
    // growth checks.
    const SizeFigures &l = sizeWith(figures, TargetTasks);
    const SizeFigures &s = sizeWith(figures, LinearityTasks);
    // &= evaluates every printTarget call, so each line is printed; && would stop at the first
    // failure.
    bool ok = true;
    ok &= printTarget("open-vs-floor-parse", l.open / l.floorParse, 1.5, ratio);
    ok &= printTarget("save-less-folder-sync-vs-floor", l.saveLessFolderSync() / (l.floorSerialise + l.plainWrite), 1.3, ratio);
    // With the percent format the 0.01 limit prints as "1.000%".
    ok &= printTarget("tick-vs-open", l.tick / l.open, 0.01, percent);
    ok &= printTarget("add-vs-open", l.add / l.open, 0.01, percent);
    // The question answered the moment it shows: a poll's wait is the harness's, not the program's.
    ok &= printTarget("remove-half-vs-open", l.removeAtOnce / l.open, 0.5, ratio);
    ok &= printTarget("undo-remove-half", l.undoRemove / l.removeBeforeUndo, 1.5, ratio);
    // Converting to double keeps the fraction of the bytes ratio; the limit allows the step to
    // hold twice the removed tasks' size in the file.
    ok &= printTarget("undo-step-memory", double(l.undoHeldBytes) / double(l.removedFileBytes), 2, ratio);
    ok &= printTarget("startup-vs-bare", figures.startupTaskmere / figures.startupBare, 1.5, ratio);
    ok &= printTarget("memory-vs-file-size", static_cast<double>(l.memoryAddedKiB) * 1024.0 / static_cast<double>(l.fileBytes), 4, ratio);
    // Every check of a load stays linear: the worst file for them costs a
    // few parses of itself, not hours.
    ok &= printTarget("flood-open-vs-floor-parse", figures.floodOpen / figures.floodFloorParse, 4, ratio);
    // The huge-value targets are added into the same verdict, so one failing there fails the whole
    // run.
    ok &= PrintHugeValueTargets(figures);
    // Between the two sizes the tree outgrows the processor's caches, which
    // slows even the bare parse per task; open's growth is judged against
    // the growth of that parse.
    const double openGrowth = perTaskGrowth(l.open, s.open);
    const double floorGrowth = perTaskGrowth(l.floorParse, s.floorParse);
    // For example, an open growth of 1.32 against a floor growth of 1.2 gives 1.10, within the 1.2
    // limit.
    ok &= printTarget("open-linear-vs-floor-parse", openGrowth / floorGrowth, 1.2, ratio);
    // Save growth is judged on its own, with no floor to compare it against.
    ok &= printTarget("save-linear", perTaskGrowth(l.saveLessFolderSync(), s.saveLessFolderSync()), 1.5, ratio);
    // The question's fixed cost would hide growth in the removal itself, so
    // linearity takes the figure with the question answered as soon as shown.
    ok &= printTarget("remove-half-linear", perTaskGrowth(l.removeAtOnce, s.removeAtOnce), 1.5, ratio);
    // True only when every target above holds.
    return ok;
}
