#pragma once

#include "shell/Result.h"

#include <QtGlobal>
#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <vector>

// A task of a loaded document with its id, in document order.
struct IndexedTask
{
    qint32 id; // 0 while a new element has no TaskID yet
    pugi::xml_node_struct *node;
};

// What the task list shows of a task.
struct TaskRow
{
    const char *description; // UTF-8, valid until the task changes
    qint32 taskId;
    bool done;
};
using TaskRowSink = std::function<void(const TaskRow &)>;

struct ValidatedTree
{
    Result result = Result::success();
    std::vector<IndexedTask> tasks;
    bool idsAscending = true;
};

// Checks the rules every project file keeps: one root with a NextTaskID, only
// flat task elements below it, each with a unique TaskID from 1 up below
// NextTaskID, a whole-number Done, and no attribute twice. `buffer` is the
// parsed text, used to name the line of a fault. While no fault is found,
// each task is handed to `onTask` as it is checked, so a caller can fill its
// list in the same pass; after a fault the caller drops what it got.
ValidatedTree ValidateProjectTree(const pugi::xml_document &xml, const char *buffer, const TaskRowSink &onTask = {});

// Decimal text of a whole number in the given range: optional blanks around,
// an optional sign, digits (leading zeros allowed, so "007" is 7).
std::optional<qint64> ParseWholeNumber(const char *text, qint64 min, qint64 max);
std::optional<qint32> ParseTaskId(const char *text);
// A Done mark: a whole number that fits 16 bits; 1 means done.
std::optional<qint16> ParseDoneMark(const char *text);

// Offset of the first byte that breaks UTF-8, or -1 when the text is valid.
qsizetype FirstInvalidUtf8(const char *data, qsizetype size);
// Offset of the first NUL byte, or of the first character reference to NUL,
// a surrogate or a number past U+10FFFF, or -1 when there is none. XML allows
// none of them, and pugixml would cut a value at the NUL or keep bytes that
// are not UTF-8, which a save would write into a file that no longer opens.
qsizetype FirstForbiddenCharacter(const char *data, qsizetype size);
// 1-based line of a byte offset in a text.
int LineOfOffset(const char *text, qsizetype offset);
