#pragma once

#include "Figures.h"

// Prints the figures as a markdown table, then one line per target:
// "target NAME: VALUE (limit LIMIT) ok|FAIL". True when every target holds.
bool PrintReport(const Figures &figures);

// The task dialog over huge values alone (taskmere-bench --huge-values).
bool PrintHugeValueReport(const Figures &figures);
