#pragma once

// The recovery record at one project size: the work it puts on the window's
// thread for a tick and for a removal of half the tasks, how soon a change
// is on disk, and recovering a project with 1,000 recorded changes, each
// against opening the project. Prints a table and one line per target;
// false when a target fails.
namespace RecoveryMeasures {

bool Run(int tasks);

} // namespace RecoveryMeasures
