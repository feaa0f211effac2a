#pragma once

#include <QString>

#include <vector>

// Figures that need a process of their own: start-up, and memory, where an
// earlier run in the same process would pollute the peak.
namespace ProcessMeasures {

// Copies a program into a folder of its own (Taskmere makes its Projects
// folder beside itself) and gives the copy's path.
QString CopyIntoOwnFolder(const QString &program, const QString &folder);

// While it lives, this process and the programs it starts run on the one
// processor it was on. On a virtual machine a program started on another,
// idle processor ran up to 40% slower, and which of two programs started in
// turn landed there followed their order. No effect outside Linux.
class OnOneProcessor final
{
public:
    OnOneProcessor();
    ~OnOneProcessor();
    OnOneProcessor(const OnOneProcessor &) = delete;
    OnOneProcessor &operator=(const OnOneProcessor &) = delete;

private:
    std::vector<int> m_before; // the processors allowed before, empty when unchanged
};

// Wall-clock from starting the program until it has shown and painted its
// first window and quit (it quits so when TASKMERE_QUIT_WHEN_SHOWN is set).
double StartupMs(const QString &program);

struct MemorySample
{
    qint64 baseKiB; // resident with an empty project open
    qint64 peakKiB; // peak resident while opening and painting the project
};
// Runs this benchmark in its memory mode in a child process; `keepMergeBase`
// keeps the base of a merge beside the open project, as a window does.
MemorySample MemoryKiB(const QString &emptyPath, const QString &path, bool keepMergeBase = false);

} // namespace ProcessMeasures
