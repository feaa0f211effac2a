#pragma once

#include <QtGlobal>
#include <vector>

// Every measured figure: medians in milliseconds unless named otherwise.
struct SizeFigures
{
    int tasks = 0;
    qint64 fileBytes = 0;

    double floorParse = 0;     // pugixml parsing the bytes alone
    double open = 0;           // LoadProject
    double openPainted = 0;    // the Open command up to the first paint

    double floorSerialise = 0; // pugixml serialising the tree alone
    double plainWrite = 0;     // write() and close, no sync
    double fileSync = 0;       // fsync of the same bytes just written
    double saveFileCommit = 0; // QSaveFile write and commit of the same bytes
    double folderSync = 0;     // the folder fsync after that commit
    double save = 0;           // SaveToFile

    double tick = 0;
    double add = 0;
    double removePolled = 0;    // the question answered by a 1 ms poll
    double removeAtOnce = 0;    // the question answered as soon as shown
    double questionPolled = 0;  // the question alone, answered the same ways
    double questionAtOnce = 0;
    double removeBeforeUndo = 0; // remove half, question answered when shown
    double undoRemove = 0;       // the Undo of that removal
    qint64 undoHeldBytes = 0;    // memory that undo step keeps
    qint64 removedFileBytes = 0; // the removed tasks' bytes in the file

    qint64 memoryAddedKiB = 0; // peak with the project open less an empty project

    double saveLessFolderSync() const { return save - folderSync; }
    double removeWithoutQuestion() const { return removeAtOnce - questionAtOnce; }
};

// The task dialog over a hand-edited task with a 20 MB Details and a 2 MB
// Description: notes in lines, and notes as one line.
struct HugeValueFigures
{
    double openMs = 0;
    double idleCpuMsPerS = 0;
    double detailsKeyMs = 0;
    double descriptionKeyMs = 0;
};

struct Figures
{
    std::vector<SizeFigures> sizes;
    // A file of nothing but distinct attributes, as many as the size limit allows.
    qint64 floodBytes = 0;
    double floodFloorParse = 0; // pugixml parsing its bytes alone
    double floodOpen = 0;       // ProjectDocument::LoadFromFile, every check included
    HugeValueFigures hugeInLines;
    HugeValueFigures hugeOneLine;
    double startupTaskmere = 0;
    double startupBare = 0;
};
