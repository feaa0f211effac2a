#pragma once

#include "document/OriginalText.h"
#include "document/TaskRow.h"
#include "shell/Result.h"

#include <pugixml.hpp>
#include <vector>

// The outcome of the checks, and the index of tasks when they pass.
struct ValidatedTree
{
    Result result = Result::success();
    std::vector<IndexedTask> tasks;
    bool idsAscending = true;
};

// Checks the rules every project file keeps: one root with a NextTaskID, only
// flat task elements below it, each with a unique TaskID from 1 up below
// NextTaskID, a whole-number Done, and no attribute twice. `original` names
// the line of a fault. While no fault is found, each task is handed to
// `onTask` as it is checked, so a caller can fill its list in the same pass;
// after a fault the caller drops what it got. A large project's two halves
// are checked at once.
ValidatedTree ValidateProjectTree(const pugi::xml_document &xml, const OriginalText &original, const TaskRowSink &onTask = {});
