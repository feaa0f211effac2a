#pragma once

#include "Figures.h"

// Prints the figures as a markdown table, then one line per target:
// "target NAME: VALUE (limit LIMIT) ok|FAIL". True when every target holds.
bool PrintReport(const Figures &figures);
