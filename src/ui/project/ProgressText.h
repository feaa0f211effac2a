#pragma once

#include <QString>

// The progress line of a project: "<name> Progress (<done>/<total> - <percent>%)".

// The file name with every ".tlx" removed, whatever its case.
QString ProjectDisplayName(const QString &projectFileName);

// done x 100 / total worked out exactly and rounded to a whole number, halves
// up, with "%"; "0%" when there are no tasks.
QString PercentText(qint64 done, qint64 total);

QString ProgressLine(const QString &projectFileName, qint64 done, qint64 total);

// The unrounded share done, 0 to 100, for the width of the green fill.
double ProgressPercentage(qint64 done, qint64 total);
