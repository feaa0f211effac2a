#pragma once

#include <QtGlobal>

// A project window with nothing unsaved taking in its file after another
// machine changed 1% of the tasks, against opening the project.
namespace ReloadMeasures {

// Medians in milliseconds.
struct Figures
{
    int tasks = 0;
    double open = 0;   // LoadProject of a fresh window
    double reload = 0; // from the window's look at the file to the new tasks in its list
};

Figures Measure(int tasks);
// The figures as a markdown table.
void PrintFigures(const Figures &figures);
// Then one line per target (printTarget). True when every target holds.
bool PrintTargets(const Figures &figures);

} // namespace ReloadMeasures
