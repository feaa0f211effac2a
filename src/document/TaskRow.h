#pragma once

#include <QtGlobal>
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
using TaskRowSink = std::function<void(const TaskRow &)>;
