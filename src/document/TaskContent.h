#pragma once

#include <QString>

// What the user writes for one task: its texts and its done mark.
struct TaskContent
{
    QString description;
    QString details;
    int done = 0; // 1 done, 0 not

    bool operator==(const TaskContent &) const = default;
};
