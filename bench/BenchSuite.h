#pragma once

#include "Figures.h"

#include <vector>

// Generates a project of each size and measures every figure on it, then
// the start-up of the program against a bare Qt window.
Figures RunBenchSuite(const std::vector<int> &taskCounts);

// Only the task dialog over huge values.
Figures RunHugeValueBench();
