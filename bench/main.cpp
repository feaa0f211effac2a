// taskmere-bench: times the program's own load, save, tick, add, remove and
// merge paths on generated projects against what pugixml and the system
// calls alone take, its start-up against a bare Qt window, and its memory
// against the file size; prints the figures as tables, then one line per target.
// Exit status 0 when every target holds, 1 when one fails, 2 when a step
// could not be measured.
#include "BenchSuite.h"
#include "ListCommandMeasures.h"
#include "MemoryProbe.h"
#include "MergeMeasures.h"
#include "RecoveryMeasures.h"
#include "ReloadMeasures.h"
#include "Report.h"

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QtMessageHandler qtHandler = nullptr;

// The offscreen platform warns on every window it shows that it cannot pass
// size hints on; that says nothing about the program.
void dropOffscreenNoise(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message != QLatin1String("This plugin does not support propagateSizeHints()"))
        qtHandler(type, context, message);
}

// One part of the benchmark run alone: its figures, then its targets.
template <typename PartFigures>
int reportAlone(const PartFigures &figures, void (*printFigures)(const PartFigures &), bool (*printTargets)(const PartFigures &))
{
    printFigures(figures);
    return printTargets(figures) ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // The figures are the program's own work, not a display server's.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qtHandler = qInstallMessageHandler(dropOffscreenNoise);
    // The windows it leaves unsaved keep recovery records; in a folder of the
    // run's own they never turn into questions at a later open, nor reach the user's.
    const QTemporaryDir stateFolder;
    if (!stateFolder.isValid())
        return 2;
    qputenv("XDG_STATE_HOME", QFile::encodeName(stateFolder.path()));
    QApplication app(argc, argv);
    Q_INIT_RESOURCE(taskmere);

    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--memory"))
        return RunMemoryProbe(arguments.at(2), arguments.at(3));
    if (arguments.size() == 4 && arguments.at(1) == QLatin1String("--memory-with-merge-base"))
        return RunMemoryProbe(arguments.at(2), arguments.at(3), true);
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--merge"))
        return reportAlone(MergeMeasures::Measure(100000), MergeMeasures::PrintFigures, MergeMeasures::PrintTargets);
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--reload"))
        return reportAlone(ReloadMeasures::Measure(100000), ReloadMeasures::PrintFigures, ReloadMeasures::PrintTargets);
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--huge-values"))
        return reportAlone(RunHugeValueBench(), PrintHugeValueFigures, PrintHugeValueTargets);
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--list-commands"))
        return reportAlone(MeasureListCommands(), PrintListCommandFigures, PrintListCommandTargets);
    if (arguments.size() == 2 && arguments.at(1) == QLatin1String("--recovery"))
        return reportAlone(RecoveryMeasures::Measure(100000), RecoveryMeasures::PrintFigures, RecoveryMeasures::PrintTargets);
    if (arguments.size() != 1) {
        std::fprintf(stderr, "usage: taskmere-bench\n"
                             "       taskmere-bench --huge-values   (only the task dialog over huge values)\n"
                             "       taskmere-bench --list-commands   (only find, hide done, move and paste)\n"
                             "       taskmere-bench --recovery   (only the recovery record, at 100,000 tasks)\n"
                             "       taskmere-bench --merge   (only the merge, at 100,000 tasks)\n"
                             "       taskmere-bench --reload   (only a window taking in its changed file, at 100,000 tasks)\n"
                             "       taskmere-bench --memory EMPTY.tlx PROJECT.tlx   (child process of the memory figure)\n"
                             "       taskmere-bench --memory-with-merge-base EMPTY.tlx PROJECT.tlx   (the same, the base kept)\n");
        return 2;
    }
    // Every part is measured before anything is printed, so that all the
    // targets come together after all the figures.
    const Figures suite = RunBenchSuite({1000, 10000, 100000});
    const ListCommandFigures listCommands = MeasureListCommands();
    const RecoveryMeasures::Figures recovery = RecoveryMeasures::Measure(100000);
    const MergeMeasures::Figures merge = MergeMeasures::Measure(100000);
    const ReloadMeasures::Figures reload = ReloadMeasures::Measure(100000);
    PrintFigures(suite);
    PrintListCommandFigures(listCommands);
    RecoveryMeasures::PrintFigures(recovery);
    MergeMeasures::PrintFigures(merge);
    ReloadMeasures::PrintFigures(reload);
    bool hold = PrintTargets(suite);
    hold &= PrintListCommandTargets(listCommands);
    hold &= RecoveryMeasures::PrintTargets(recovery);
    hold &= MergeMeasures::PrintTargets(merge);
    hold &= ReloadMeasures::PrintTargets(reload);
    return hold ? 0 : 1;
}
