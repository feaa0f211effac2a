#pragma once

#include <QString>

// Writes a project of taskCount tasks (ids 1 to taskCount, NextTaskID one
// more) through the program's own document API and gives its path. Every
// third task has two lines of notes, every fourth is done, and descriptions
// vary in length up to the format's 50 characters.
QString WriteGeneratedProject(const QString &folder, int taskCount);
