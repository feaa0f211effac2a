#pragma once

#include <QString>

// The child side of the memory figure: opens an empty project in a shown
// window, notes the resident size, opens the project with the Open command,
// paints it, with `keepMergeBase` takes the base of a merge of it, and
// prints "<resident KiB> <peak resident KiB>" on stdout.
int RunMemoryProbe(const QString &emptyPath, const QString &path, bool keepMergeBase = false);
