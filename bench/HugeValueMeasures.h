#pragma once

#include <QString>

// The task dialog over values far beyond its limits, as a file edited by
// hand can hold them: their boxes show the start, read-only. It must open
// at once, cost nothing while it waits, and answer a key at once.
namespace HugeValueMeasures {

struct Sample
{
    double openMs = 0;          // ShowTask, show and first paint
    double idleCpuMsPerS = 0;   // processor time used while the open dialog waits
    double detailsKeyMs = 0;    // one key pressed at the end of the notes box, painted
    double descriptionKeyMs = 0; // one key pressed at the end of the description box, painted
};

// Opens the dialog over the project at `path` with a Details of
// `detailsBytes` (in lines of `lineLength` characters) and a Description of
// `descriptionBytes`.
Sample measure(const QString &path, int detailsBytes, int lineLength, int descriptionBytes);

} // namespace HugeValueMeasures
