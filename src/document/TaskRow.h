#pragma once

#include <QtGlobal>
#include <cstddef>
#include <functional>
#include <pugixml.hpp>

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
// Where a load hands its tasks: first told at most how many there are, so
// that a list can make room for them at once, then given each in order.
struct TaskRowSink
{
    std::function<void(std::size_t count)> expect;
    std::function<void(const TaskRow &)> take;
};
