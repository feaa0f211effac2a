#pragma once

#include <QString>
#include <QStringList>

// The program's folders and the small path functions the windows build on.
// The host's separator plays the role of the path separator throughout.

// The folder that holds the executable, ending in exactly one separator.
QString AppFolder();

// Lets tests and the benchmark run the program against a folder of their own.
void UseAppFolderForTesting(const QString &folder);

// The last component of a path; a path whose only separator is its first
// character comes back whole, and a path ending in a separator gives "".
QString FileNameOf(const QString &path);

// Full paths of the files (hidden ones included, folders never) in one folder
// whose names match a wildcard pattern without regard to case, sorted by name
// without regard to case. Empty when the folder is missing.
QStringList FindFiles(const QString &folder, const QString &pattern);

// Names of the files in one folder that match the pattern but are not valid
// UTF-8: Qt leaves them out of every listing and cannot open them, so callers
// show them to keep them in sight. Each byte outside ASCII reads \xNN.
QStringList UndecodableFileNames(const QString &folder, const QString &pattern);

// Creates one folder (not its parents); failures are ignored.
void MakeFolder(const QString &folder);

// AppFolder followed by "Projects" and a separator.
QString ProjectsFolder();

// Makes ProjectsFolder if it can.
void EnsureProjectsFolder();

// The user guide beside the executable.
QString HelpFilePath();

// The host's path separator as text.
QString PathSeparator();
