#pragma once

// Find, Hide Done Tasks, moving rows and pasting on the largest generated
// project, each against the open of that project. Medians in milliseconds.
struct ListCommandFigures
{
    int tasks = 0;
    double open = 0;       // LoadProject, as the main table measures it
    double findBar = 0;    // Ctrl+F: texts folded, box shown
    double firstKey = 0;   // the first key typed in the box, list redrawn
    double laterKey = 0;   // a later key
    double hideOn = 0;
    double hideOff = 0;
    double moveOne = 0;    // one task down
    double moveMany = 0;   // 1,000 chosen tasks to the top
    double paste = 0;      // 10,000 lines
    double heapRatio = 0;  // heap with the find filter open over without
};

ListCommandFigures MeasureListCommands();
// The figures as a markdown table.
void PrintListCommandFigures(const ListCommandFigures &figures);
// Then one line per target (printTarget). True when every target holds.
bool PrintListCommandTargets(const ListCommandFigures &figures);
