#pragma once

#include "document/RecordedChange.h"
#include "document/TaskArrangement.h"

#include <QString>
#include <vector>

// Where the list's cursor stands once a change is made or taken back. The
// list mirrors the document, so its rows are the tasks' places.
struct ListCursor
{
    enum class Kind : quint8 {
        AsStepsLeaveIt, // removed rows hand the cursor on, put back rows are chosen
        Current,        // `current` becomes current, chosen alone unless it is chosen already
        Exactly,        // `chosen` are the chosen rows, `current` the current one
    };
    Kind kind = Kind::AsStepsLeaveIt;
    std::vector<int> chosen;
    int current = -1;
    // The current row is shown even where the find text or Hide Done Tasks hid it.
    bool reveal = false;

    static ListCursor at(int row) { return {Kind::Current, {}, row, false}; }
    static ListCursor choosing(std::vector<int> rows, int current, bool reveal = false)
    {
        return {Kind::Exactly, std::move(rows), current, reveal};
    }
};

// One change to a project's tasks, described once: the steps that make it,
// the steps that take it back, and where the cursor goes after each. The
// command that builds it, undo and redo, and the recovery record all carry
// this same value; one applier makes it on the document and its list.
struct TaskListChange
{
    // What the Edit menu's Undo and Redo name it, as "Remove 6 Tasks".
    QString name;
    RecordedChange forward;
    RecordedChange backward;
    ListCursor cursorAfter;
    ListCursor cursorBefore;

    bool isEmpty() const { return forward.steps.empty(); }

    // The tasks move as the arrangement says; the rows chosen before stay
    // chosen where they land.
    static TaskListChange arrange(TaskArrangement arrangement, std::vector<int> chosenBefore, int currentBefore);
};

// A change worked out from the document as it stands, not yet made; when
// the document's rules refuse it, the result says why and the change is empty.
struct PlannedChange
{
    Result result;
    TaskListChange change;
};
