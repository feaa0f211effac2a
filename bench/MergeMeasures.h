#pragma once

#include <QtGlobal>

// The merge of a project whose file changed on disk while the window
// changed it too, 1% of the tasks on each side, against opening the project;
// and what keeping the base of a merge costs.
namespace MergeMeasures {

// Medians in milliseconds unless named otherwise.
struct Figures
{
    int tasks = 0;
    qint64 fileBytes = 0;
    double open = 0; // LoadProject of a fresh window
    double takeBase = 0; // MergeBase::of the open document, as at each load and save
    double readTheirs = 0; // LoadFromFile of the file on disk
    double compare = 0; // threeWay, both documents in memory
    double build = 0; // the result written over theirs (buildOverTheirs)
    double merge = 0; // the two together
    qint64 baseBytes = 0; // what the kept MergeBase holds
    qint64 memoryAddedKiB = 0; // peak added by the open project with its base kept
};

Figures Measure(int tasks);
// The figures as a markdown table.
void PrintFigures(const Figures &figures);
// Then one line per target (printTarget). True when every target holds.
bool PrintTargets(const Figures &figures);

} // namespace MergeMeasures
