#pragma once

// The recovery record at one project size: the work it puts on the window's
// thread for a tick and for a removal of half the tasks, how soon a change
// is on disk, and recovering a project with 1,000 recorded changes, each
// against opening the project.
namespace RecoveryMeasures {

// Medians in milliseconds.
struct Figures
{
    int tasks = 0;
    double open = 0;
    double tickRecord = 0;        // the tick's change copied and handed over
    double firstChangeOnDisk = 0; // a new record: the file copied as its snapshot, the change synced
    double tickOnDisk = 0;        // a tick handed over until synced
    double removeRecord = 0;      // removing half the tasks, handed over
    double undoRemoveRecord = 0;  // taking that removal back, handed over
    double recover = 0;           // LoadProject of the project with 1,000 recorded changes
};

Figures Measure(int tasks);
// The figures as a markdown table.
void PrintFigures(const Figures &figures);
// Then one line per target (printTarget). True when every target holds.
bool PrintTargets(const Figures &figures);

} // namespace RecoveryMeasures
