#pragma once

#include <QString>

// How the benchmark writes a figure, in its tables and its target lines alike.
using Format = QString (*)(double);

// Milliseconds as a bare number: a table's heading names the unit.
QString ms(double value);
// Milliseconds with their unit, for a target line.
QString milliseconds(double value);
// Milliseconds of processor time per second of wall-clock.
QString msPerSecond(double value);
// "1.28x"; small ratios keep two significant digits, so that 0.004 still
// reads as such against a limit of 0.01.
QString ratio(double value);
QString percent(double value);

// Every target is judged and reported here, one line each after the
// figures: "target NAME: VALUE (limit LIMIT) ok|FAIL", both written by
// `format`. True when the value is within its limit.
bool printTarget(const char *name, double value, double limit, Format format);
