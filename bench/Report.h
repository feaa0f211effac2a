#pragma once

#include "Figures.h"

// The figures as markdown tables.
void PrintFigures(const Figures &figures);
// Then one line per target (printTarget). True when every target holds.
bool PrintTargets(const Figures &figures);

// The task dialog over huge values alone (taskmere-bench --huge-values).
void PrintHugeValueFigures(const Figures &figures);
bool PrintHugeValueTargets(const Figures &figures);
