#pragma once

#include <QStringList>

// The program's first window: the project named first on the command line,
// opened as the Open command opens it, or the welcome window when none is
// named or it cannot be opened. Further files are named in one message,
// since the program shows one project at a time. False when the project is
// open in a window already, of this or another copy of the program, and
// that window came forward: no other window is shown.
bool showFirstWindow(const QStringList &projectFiles);
