#pragma once

#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

// The change the save helper makes before each of its saves, shared with the
// test so both know every version the file can hold: the middle task's Done
// mark flips, removed and added again as the project window does it.
inline void flipMiddleTask(ProjectDocument &document)
{
    TaskElement task = document.ChildAt(document.ChildCount() / 2);
    const bool done = task.AttributeValue(ProjectFormat::Done) == QLatin1String("1");
    task.RemoveAttribute(ProjectFormat::Done);
    task.AddAttribute(ProjectFormat::Done, done ? QStringLiteral("0") : QStringLiteral("1"));
}
