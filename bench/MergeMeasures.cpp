/*
 * Times a three-way merge of a generated project against opening it, and measures what a kept
 * merge base costs in memory. One copy of the file is changed on every hundredth task from task 51
 * and saved as the file on disk. The window's side changes every hundredth task from task 1, so
 * the two sides touch different tasks and the merge must finish without conflicts. Each run reads
 * the disk copy afresh, compares it with the kept base and the window's document, then writes the
 * result over it. Memory comes from child processes.
 */
#include "MergeMeasures.h"

#include "BenchFailure.h"
#include "GeneratedProject.h"
#include "ProcessMeasures.h"
#include "Targets.h"
#include "Timing.h"
#include "WindowMeasures.h"

#include "document/ProjectDocument.h"
#include "document/ProjectMerge.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

namespace MergeMeasures {

namespace {

constexpr int Runs = 7;
constexpr int MemoryRuns = 3;

void load(ProjectDocument &document, const QString &path)
{
    if (const Result loaded = document.LoadFromFile(path); !loaded)
        FailBench(loaded.message());
}

// One side's day of work on every hundredth task from `first` on: mostly
// ticks and edits, some removals, and as many new tasks as it removed.
void changeOnePercent(ProjectDocument &document, int first)
{
    std::vector<qint32> removed;
    const int count = document.ChildCount();
    // With 10,000 tasks and first 1 the ids are 1, 101, ... 9901: 100 tasks, of which 60 are
    // ticked, 30 rewritten and 10 removed, since i % 10 picks 0–5, 6–8 and 9.
    for (int id = first, i = 0; id <= count; id += 100, ++i) {
        Result changed = Result::success();
        if (i % 10 < 6)
            changed = document.SetTaskDone(id, 1);
        else if (i % 10 < 9)
            changed =
                document.RewriteTask(id, {QStringLiteral("Edited %1 — geändert").arg(id), QStringLiteral("Note\r\nline"), 0});
        else
            removed.push_back(id);
        if (!changed)
            FailBench(changed.message());
    }
    document.RemoveTasks(removed);
    // As many tasks are appended as were removed, so the task count ends where it started.
    for (std::size_t i = 0; i < removed.size(); ++i) {
        if (!document.AppendTask({QStringLiteral("New %1 from %2 — 新しい").arg(i).arg(first), QString(), 0}).result)
            FailBench(QStringLiteral("a new task could not be added"));
    }
}

void measureMerge(Figures &figures, const QString &path, const QString &theirsPath)
{
    ProjectDocument base;
    load(base, path);
    // The base is taken from the unchanged file, before either side changes anything.
    const MergeBase kept = MergeBase::of(base);
    figures.baseBytes = kept.heldBytes();
    ProjectDocument ours;
    load(ours, path);
    changeOnePercent(ours, 1);

    std::vector<double> open, take, read, compare, build, merge;
    // Interleaved with the open, so both see the same state of caches and memory.
    for (int run = 0; run < Runs; ++run) {
        open.push_back(WindowMeasures::openMs(path));
        take.push_back(Timing::timeMs([&] { (void)MergeBase::of(ours); }));
        // A fresh document each run, since buildOverTheirs writes the result into it and a second
        // merge would start from merged data.
        ProjectDocument theirs;
        read.push_back(Timing::timeMs([&] { load(theirs, theirsPath); }));
        const int theirCount = theirs.ChildCount();
        std::optional<ProjectMerge> merging;
        compare.push_back(Timing::timeMs([&] { merging = ProjectMerge::threeWay(kept, ours, theirs); }));
        // As a window merges the file it has just read: written over it.
        build.push_back(Timing::timeMs([&] {
            if (!merging->conflicts().empty() || !merging->buildOverTheirs({}, theirs))
                FailBench(QStringLiteral("the merge of changes on both sides failed"));
        }));
        // The merge figure is the median of these per-run sums, not the sum of the two medians.
        merge.push_back(compare.back() + build.back());
        // Both sides keep their counts, so theirCount equals the base's and the merged count must
        // equal ours exactly; anything else means tasks were dropped or added twice.
        if (theirs.ChildCount() != ours.ChildCount() + (theirCount - base.ChildCount()))
            FailBench(QStringLiteral("the merge lost or doubled tasks"));
    }
    figures.open = Timing::median(open);
    figures.takeBase = Timing::median(take);
    figures.readTheirs = Timing::median(read);
    figures.compare = Timing::median(compare);
    figures.build = Timing::median(build);
    figures.merge = Timing::median(merge);
}

} // namespace

Figures Measure(int tasks)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        FailBench(QStringLiteral("cannot make a temporary folder"));
    std::fprintf(stderr, "taskmere-bench: merge (%d tasks)\n", tasks);
    const QString path = WriteGeneratedProject(folder.path(), tasks);
    // A project with no tasks, which the memory probe opens first to take its base size.
    const QString emptyPath = WriteGeneratedProject(folder.path(), 0);
    // The file as another machine changed it: other tasks than ours.
    ProjectDocument theirs;
    load(theirs, path);
    changeOnePercent(theirs, 51);
    const QString theirsPath = QDir(folder.path()).filePath(QStringLiteral("theirs.tlx"));
    if (const Result saved = theirs.SaveToFile(theirsPath); !saved)
        FailBench(saved.message());

    Figures figures;
    figures.tasks = tasks;
    figures.fileBytes = QFileInfo(path).size();
    measureMerge(figures, path, theirsPath);
    std::vector<double> added;
    for (int run = 0; run < MemoryRuns; ++run) {
        const ProcessMeasures::MemorySample sample = ProcessMeasures::MemoryKiB(emptyPath, path, true);
        // Each sample comes from a new child process, so earlier runs cannot raise the peak.
        added.push_back(double(sample.peakKiB - sample.baseKiB));
    }
    figures.memoryAddedKiB = qint64(Timing::median(added));
    return figures;
}

void PrintFigures(const Figures &figures)
{
    std::printf("| merge, %d tasks, 1%% changed on each side (median) | ms |\n|---|---:|\n", figures.tasks);
    std::printf("| open: LoadProject | %.3f |\n", figures.open);
    std::printf("| take the base: MergeBase::of, as at each load and save | %.3f |\n", figures.takeBase);
    std::printf("| read the file on disk: LoadFromFile | %.3f |\n", figures.readTheirs);
    std::printf("| compare: threeWay | %.3f |\n", figures.compare);
    std::printf("| write the result over theirs: buildOverTheirs | %.3f |\n", figures.build);
    std::printf("| merge: threeWay and build | %.3f |\n", figures.merge);
    std::printf("| read and merge | %.3f |\n\n", figures.readTheirs + figures.merge);
    std::printf("| memory, %d tasks | KiB | / file size |\n|---|---:|---:|\n", figures.tasks);
    // Sizes are shown in whole KiB, but the ratio columns use exact bytes: 2,048 KiB added over a
    // 1 MiB file shows 2.00x.
    std::printf("| file size | %lld | 1.00x |\n", static_cast<long long>(figures.fileBytes / 1024));
    std::printf("| the kept MergeBase | %lld | %.2fx |\n", static_cast<long long>(figures.baseBytes / 1024),
        double(figures.baseBytes) / double(figures.fileBytes));
    std::printf("| added by the open project with its base kept | %lld | %.2fx |\n\n",
        static_cast<long long>(figures.memoryAddedKiB), double(figures.memoryAddedKiB) * 1024.0 / double(figures.fileBytes));
}

bool PrintTargets(const Figures &figures)
{
    bool holds = printTarget("merge-1pct-each-side-vs-open", figures.merge / figures.open, 1, ratio);
    // &= rather than && so every target line is printed even after one fails.
    holds &= printTarget(
        "memory-with-merge-base-vs-file-size", double(figures.memoryAddedKiB) * 1024.0 / double(figures.fileBytes), 5, ratio);
    return holds;
}

} // namespace MergeMeasures
