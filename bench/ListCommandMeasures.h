#pragma once

// Find, Hide Done Tasks, moving rows and pasting on the largest generated
// project, each against the open of that project; prints its figures and
// one line per target. True when every target holds.
bool RunListCommandBench();
