#pragma once

#include "document/MergeFields.h"

#include <QtGlobal>
#include <array>
#include <optional>
#include <vector>

// The decisions of a merge, made once when the two sides are compared and
// read by every build: which tasks are in the result, where each field of
// each task comes from, and the two orders the result's order is made of.
struct MergePlan
{
    // Where a field of the result comes from.
    enum class Source : quint8 {
        Same, // both sides hold the same
        Theirs,
        Ours,
        Conflict, // settled by the user's choice
    };

    struct Task
    {
        qint32 ours = -1; // its place in ours, -1 where ours lacks it
        qint32 theirs = -1; // its place in theirs, -1 where theirs lacks it
        qint32 id = 0; // its id in the result
        qint32 conflict = -1; // its conflict, or -1
        // For Other, the side whose attributes win where both hold one
        // (theirs unless Ours); the other side's are kept too.
        std::array<Source, MergeFields::TaskFieldCount> fields{};
        // Placed after its neighbour in the placing side's order, not at its
        // place in the other side's order (see MergedTree.cpp).
        bool placed = false;
        // Both sides hold it alike, attribute for attribute.
        bool identical = false;
    };
    std::vector<Task> tasks;

    // The result's order is made of two: the tasks of one side (theirs in a
    // three-way merge) in that side's order, and the `placed` tasks, each
    // put after the task before it in the placing side's order. Both hold
    // indexes into `tasks`; tasks a side holds that leave the result are
    // not listed.
    std::vector<qint32> followedOrder;
    std::vector<qint32> placingOrder;

    // The root: its name and attributes the program does not know come from
    // `rootOther`'s side first, the project's name from `projectName`.
    Source projectName = Source::Same;
    qint32 nameConflict = -1;
    Source rootOther = Source::Same;
    // The result's NextTaskID before the copies a "keep both" adds; wider
    // than an id, as ids given out anew may run past the largest one.
    qint64 nextTaskId = 1;
};
