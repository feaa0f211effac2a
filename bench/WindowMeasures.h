#pragma once

#include "YesAnswerer.h"

#include <QString>
#include <vector>

class LoadedWindow;

// The program's own paths, driven through its windows as the user drives them.
namespace WindowMeasures {

// LoadProject of a fresh project window; the window is made before the clock starts.
double openMs(const QString &path);
// The Open command on a shown window holding an empty project, up to the
// first paint of the new list (the view lays its rows out while painting).
double openPaintedMs(const QString &emptyPath, const QString &path);
// The window's document written with SaveToFile.
double saveMs(LoadedWindow &loaded, const QString &target);
// Space on the current row of the list, which ticks or clears its box and
// raises CheckClicked; one sample per tick, rows spread over the list.
std::vector<double> tickMs(LoadedWindow &loaded, int ticks);
// The task dialog's Save click for a new task.
double addMs(LoadedWindow &loaded);
// The Remove button with every other row selected, its question answered Yes.
double removeHalfMs(const QString &path, YesAnswerer::Mode answer);
// Remove half as above, then the Edit menu's Undo of it.
struct UndoSample
{
    double removeMs;
    double undoMs;
    qint64 heldBytes;        // heap the undo step keeps, released when the history is emptied
    qint64 removedFileBytes; // the removed tasks' lines in the file
};
UndoSample removeHalfThenUndo(const QString &path);
// The Remove command's question alone, shown over the window and answered Yes.
double removeQuestionMs(LoadedWindow &loaded, YesAnswerer::Mode answer);

} // namespace WindowMeasures
