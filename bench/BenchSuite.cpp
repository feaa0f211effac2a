/*
 * Drives every benchmark step and reduces each step's repeated samples to medians in Figures and
 * SizeFigures. RunBenchSuite makes one static temporary folder and an empty project, and times
 * start-up first. Then, for each task count, it writes a generated project and runs open, save,
 * edits, remove and memory on it in that order. It ends with the attribute flood and the two
 * huge-value dialogs. Each measure helper fills its own fields of the figures passed in, and a
 * step that fails ends the process through FailBench instead of returning.
 */
#include "BenchSuite.h"

#include "BenchFailure.h"
#include "FloorMeasures.h"
#include "GeneratedProject.h"
#include "HugeValueMeasures.h"
#include "LoadedWindow.h"
#include "ProcessMeasures.h"
#include "Timing.h"
#include "WindowMeasures.h"

#include "AttributeFlood.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <pugixml.hpp>

namespace {

// These are the sample counts, each reduced to one median: Runs for most timings, Ticks for the
// tick figure and Adds for add, with MemoryRuns, FloodRuns and HugeValueRuns for the slow
// whole-process and huge-file steps.
constexpr int Runs = 11;
constexpr int SlowRuns = 7; // window-per-run figures at the largest size
constexpr int Ticks = 201;
constexpr int Adds = 21;
constexpr int MemoryRuns = 3;
// Launches are brief and the machine's noise is not: more of them steady the medians.
constexpr int StartupRuns = 31;
constexpr int FloodRuns = 3;
constexpr int HugeValueRuns = 3;

// Progress goes to stderr, so stdout carries only the printed figures.
void progress(const char *what, int tasks)
{
    std::fprintf(stderr, "taskmere-bench: %s (%d tasks)\n", what, tasks);
}

// Reads the whole generated file, so the floor measures work on the very bytes the program opens;
// an unreadable file ends the benchmark.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailBench(QStringLiteral("cannot read %1").arg(path));
    return file.readAll();
}

// Calls measure runs times and returns the median of its results; for example, Adds = 21 calls of
// the add command give one figure.
template <typename Measure>
double medianOf(int runs, Measure &&measure)
{
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run)
        samples.push_back(measure());
    return Timing::median(samples);
}

// parse and open alternate in one loop; openPainted, which starts from the empty project and opens
// path through the window, is taken in a separate loop afterwards.
void measureOpen(SizeFigures &figures, const QString &path, const QByteArray &bytes, const QString &emptyPath)
{
    progress("open", figures.tasks);
    std::vector<double> parse;
    std::vector<double> open;
    // Interleaved, so both see the same state of caches and memory.
    for (int run = 0; run < Runs; ++run) {
        parse.push_back(FloorMeasures::parseMs(bytes));
        open.push_back(WindowMeasures::openMs(path));
    }
    figures.floorParse = Timing::median(parse);
    figures.open = Timing::median(open);
    figures.openPainted = medianOf(Runs, [&] { return WindowMeasures::openPaintedMs(emptyPath, path); });
}

// Per run and in this order, it times pugixml serialising a tree parsed once from bytes, a plain
// write and an fsync of plain.tlx, a QSaveFile commit and folder sync of saved.tlx, and the loaded
// window saving to saved.tlx, with settleDisk between each of them.
void measureSave(SizeFigures &figures, LoadedWindow &loaded, const QByteArray &bytes, const QString &folder)
{
    progress("save", figures.tasks);
    pugi::xml_document tree;
    // The tree exists only for serialiseMs; generated bytes that pugixml cannot parse end the
    // benchmark.
    if (!tree.load_buffer(bytes.constData(), size_t(bytes.size())))
        FailBench(QStringLiteral("the generated project does not parse"));
    const QString target = QDir(folder).filePath(QStringLiteral("saved.tlx"));
    const QString plain = QDir(folder).filePath(QStringLiteral("plain.tlx"));
    std::vector<double> serialise, plainWrite, fileSync, commit, folderSync, save;
    for (int run = 0; run < Runs; ++run) {
        serialise.push_back(FloorMeasures::serialiseMs(tree));
        FloorMeasures::settleDisk();
        plainWrite.push_back(FloorMeasures::plainWriteMs(plain, bytes));
        FloorMeasures::settleDisk();
        fileSync.push_back(FloorMeasures::fileSyncMs(plain, bytes));
        FloorMeasures::settleDisk();
        const FloorMeasures::SaveFileSample saveFile = FloorMeasures::saveFileMs(target, bytes);
        commit.push_back(saveFile.commitMs);
        folderSync.push_back(saveFile.folderSyncMs);
        FloorMeasures::settleDisk();
        save.push_back(WindowMeasures::saveMs(loaded, target));
        FloorMeasures::settleDisk();
    }
    figures.floorSerialise = Timing::median(serialise);
    figures.plainWrite = Timing::median(plainWrite);
    figures.fileSync = Timing::median(fileSync);
    figures.saveFileCommit = Timing::median(commit);
    figures.folderSync = Timing::median(folderSync);
    figures.save = Timing::median(save);
}

// Runs on the window left loaded after the save: tickMs returns all Ticks samples in one call,
// while add and the two question timings take one call per sample.
void measureEdits(SizeFigures &figures, LoadedWindow &loaded)
{
    progress("tick and add", figures.tasks);
    figures.tick = Timing::median(WindowMeasures::tickMs(loaded, Ticks));
    figures.add = medianOf(Adds, [&] { return WindowMeasures::addMs(loaded); });
    // The question alone is timed in both answer modes, so that SizeFigures::removeWithoutQuestion
    // can subtract it from the at-once removal.
    figures.questionPolled =
        medianOf(Runs, [&] { return WindowMeasures::removeQuestionMs(loaded, YesAnswerer::Mode::PollEveryMs); });
    figures.questionAtOnce =
        medianOf(Runs, [&] { return WindowMeasures::removeQuestionMs(loaded, YesAnswerer::Mode::AtOnce); });
}

void measureRemove(SizeFigures &figures, const QString &path)
{
    progress("remove", figures.tasks);
    // The largest sizes take fewer runs: 100000 tasks or more get SlowRuns = 7, while 10000 tasks
    // get Runs = 11.
    const int runs = figures.tasks >= 100000 ? SlowRuns : Runs;
    std::vector<double> polled, atOnce;
    for (int run = 0; run < runs; ++run) {
        polled.push_back(WindowMeasures::removeHalfMs(path, YesAnswerer::Mode::PollEveryMs));
        atOnce.push_back(WindowMeasures::removeHalfMs(path, YesAnswerer::Mode::AtOnce));
    }
    figures.removePolled = Timing::median(polled);
    figures.removeAtOnce = Timing::median(atOnce);

    progress("undo of remove", figures.tasks);
    std::vector<double> removes, undos, held;
    for (int run = 0; run < runs; ++run) {
        // Each sample removes half of the tasks and then undoes it, giving the removal time, the
        // undo time and the bytes the undo step holds.
        const WindowMeasures::UndoSample sample = WindowMeasures::removeHalfThenUndo(path);
        removes.push_back(sample.removeMs);
        undos.push_back(sample.undoMs);
        held.push_back(double(sample.heldBytes));
        // This is overwritten on each run, so the last run's count is kept, while heldBytes goes
        // through the median as a double and back to qint64.
        figures.removedFileBytes = sample.removedFileBytes;
    }
    figures.removeBeforeUndo = Timing::median(removes);
    figures.undoRemove = Timing::median(undos);
    figures.undoHeldBytes = qint64(Timing::median(held));
}

void measureMemory(SizeFigures &figures, const QString &emptyPath, const QString &path)
{
    progress("memory", figures.tasks);
    std::vector<double> added;
    for (int run = 0; run < MemoryRuns; ++run) {
        const ProcessMeasures::MemorySample sample = ProcessMeasures::MemoryKiB(emptyPath, path);
        // Each sample's own base is subtracted before taking the median, rather than taking the
        // median of peaks less the median of bases.
        added.push_back(double(sample.peakKiB - sample.baseKiB));
    }
    figures.memoryAddedKiB = qint64(Timing::median(added));
}

// Measures one task count from start to end; path is the generated project for that count, and
// bytes are its exact contents, which the floor measures use.
SizeFigures measureSize(int tasks, const QString &folder, const QString &emptyPath)
{
    progress("writing the project", tasks);
    SizeFigures figures;
    figures.tasks = tasks;
    const QString path = WriteGeneratedProject(folder, tasks);
    const QByteArray bytes = readAll(path);
    figures.fileBytes = bytes.size();

    measureOpen(figures, path, bytes, emptyPath);
    {
        // The window lives only for the save and edit steps; the block ends it before the remove
        // and memory measures, which take the path instead.
        LoadedWindow loaded(path);
        measureSave(figures, loaded, bytes, folder);
        measureEdits(figures, loaded);
    }
    measureRemove(figures, path);
    measureMemory(figures, emptyPath, path);
    return figures;
}

void measureStartup(Figures &figures, const QString &folder)
{
    std::fprintf(stderr, "taskmere-bench: start-up\n");
    // Both binaries are looked up beside this one and each is copied into its own folder under the
    // temporary folder before any timing.
    const QString binFolder = QCoreApplication::applicationDirPath();
    const QString taskmere =
        ProcessMeasures::CopyIntoOwnFolder(QDir(binFolder).filePath(QStringLiteral("taskmere")), folder + QStringLiteral("/taskmere"));
    const QString bare =
        ProcessMeasures::CopyIntoOwnFolder(QDir(binFolder).filePath(QStringLiteral("bare-window")), folder + QStringLiteral("/bare"));
    // Held for the warm-up starts and the whole timed loop; its destructor runs when the function
    // returns.
    const ProcessMeasures::OnOneProcessor onOneProcessor;
    // One start each first, so both find the shared libraries in the page cache.
    ProcessMeasures::StartupMs(taskmere);
    ProcessMeasures::StartupMs(bare);
    std::vector<double> taskmereRuns, bareRuns;
    // Taskmere and the bare window alternate run by run, so any drift in the machine during the
    // loop falls on both.
    for (int run = 0; run < StartupRuns; ++run) {
        taskmereRuns.push_back(ProcessMeasures::StartupMs(taskmere));
        bareRuns.push_back(ProcessMeasures::StartupMs(bare));
    }
    figures.startupTaskmere = Timing::median(taskmereRuns);
    figures.startupBare = Timing::median(bareRuns);
}

// The worst file for the checks of a load: every attribute must be told
// apart from every other.
void measureFlood(Figures &figures, const QString &folder)
{
    std::fprintf(stderr, "taskmere-bench: attribute flood at the size limit\n");
    // A flood as large as ProjectFormat::MaxFileBytes, opened as a root element carrying
    // NextTaskID and closed with />.
    const QByteArray bytes =
        AttributeFlood(qsizetype(ProjectFormat::MaxFileBytes), "<TaskmereProject NextTaskID=\"1\"", "/>", false);
    const QString path = QDir(folder).filePath(QStringLiteral("flood.tlx"));
    QFile file(path);
    // A short write ends the benchmark just as a failed open does.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        FailBench(QStringLiteral("cannot write %1").arg(path));
    file.close();
    std::vector<double> parse, open;
    for (int run = 0; run < FloodRuns; ++run) {
        parse.push_back(FloorMeasures::parseMs(bytes));
        // The timed part is a whole load through a fresh ProjectDocument, every check included; a
        // load that reports failure ends the benchmark.
        open.push_back(Timing::timeMs([&] {
            ProjectDocument document;
            if (!document.LoadFromFile(path))
                FailBench(QStringLiteral("the attribute flood did not load"));
        }));
    }
    figures.floodBytes = bytes.size();
    figures.floodFloorParse = Timing::median(parse);
    figures.floodOpen = Timing::median(open);
    // The flood file is removed as soon as it is measured, so its bytes do not stay in the folder
    // during the huge-value steps.
    QFile::remove(path);
}

HugeValueFigures measureHugeValues(const QString &emptyPath, int lineLength)
{
    std::fprintf(stderr, "taskmere-bench: task dialog over huge values (lines of %d)\n", lineLength);
    constexpr int DetailsBytes = 20 * 1024 * 1024;
    constexpr int DescriptionBytes = 2 * 1024 * 1024;
    std::vector<double> open, idle, detailsKey, descriptionKey;
    for (int run = 0; run < HugeValueRuns; ++run) {
        // Each sample opens a new window and dialog over the empty project; the four figures get
        // separate medians, so they may come from different runs.
        const HugeValueMeasures::Sample sample = HugeValueMeasures::measure(emptyPath, DetailsBytes, lineLength, DescriptionBytes);
        open.push_back(sample.openMs);
        idle.push_back(sample.idleCpuMsPerS);
        detailsKey.push_back(sample.detailsKeyMs);
        descriptionKey.push_back(sample.descriptionKeyMs);
    }
    return {Timing::median(open), Timing::median(idle), Timing::median(detailsKey), Timing::median(descriptionKey)};
}

} // namespace

Figures RunBenchSuite(const std::vector<int> &taskCounts)
{
    // Static, so that a step ending the benchmark early still removes it.
    static QTemporaryDir folder;
    if (!folder.isValid())
        FailBench(QStringLiteral("cannot make a temporary folder"));
    // The empty project is written once and is the starting point for open-painted, memory and the
    // huge-value dialogs.
    const QString emptyPath = WriteGeneratedProject(folder.path(), 0);

    Figures figures;
    // First, while the machine is quiet: after the steps below, the system is
    // still writing their large files back to disk for seconds.
    measureStartup(figures, folder.path());
    for (const int tasks : taskCounts)
        figures.sizes.push_back(measureSize(tasks, folder.path(), emptyPath));
    measureFlood(figures, folder.path());
    // A lineLength of 100 makes notes in lines of 100 characters; 20 MiB, the whole Details size,
    // makes the notes one line with no break.
    figures.hugeInLines = measureHugeValues(emptyPath, 100);
    figures.hugeOneLine = measureHugeValues(emptyPath, 20 * 1024 * 1024);
    return figures;
}

Figures RunHugeValueBench()
{
    // A static folder separate from RunBenchSuite's; every Figures field besides the two
    // huge-value ones keeps its default of zero or empty.
    static QTemporaryDir folder;
    if (!folder.isValid())
        FailBench(QStringLiteral("cannot make a temporary folder"));
    const QString emptyPath = WriteGeneratedProject(folder.path(), 0);
    Figures figures;
    figures.hugeInLines = measureHugeValues(emptyPath, 100);
    figures.hugeOneLine = measureHugeValues(emptyPath, 20 * 1024 * 1024);
    return figures;
}
