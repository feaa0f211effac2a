#pragma once

#include <QStringList>

// The program's first window: the project named first on the command line,
// opened as the Open command opens it, or the welcome window when none is
// named or it cannot be opened. Further files are named in one message,
// since the program shows one project at a time.
void showFirstWindow(const QStringList &projectFiles);
