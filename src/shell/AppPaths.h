#pragma once

#include <QString>
#include <QStringList>

// The program's folders and the small path functions the windows build on.
// The host's separator plays the role of the path separator throughout.

// The folder that holds the executable, ending in exactly one separator;
// empty when it has no path that can be named (see AppFolderProblem).
QString AppFolder();

// Why the program cannot use its folder (its path is not valid text), for
// the message that stops start-up; empty when the folder can be used.
QString AppFolderProblem();

// Lets tests and the benchmark run the program against a folder of their own.
void UseAppFolderForTesting(const QString &folder);

// The last component of a path; a path whose only separator is its first
// character comes back whole, and a path ending in a separator gives "".
QString FileNameOf(const QString &path);

// The real path of a project file, links followed; for a file that is gone,
// its folder's real path and its name. Every name of one file gives the same.
QString CanonicalProjectPath(const QString &path);

// Full paths of the regular files, or links to one (hidden ones included;
// folders, FIFOs, devices and sockets never), in one folder
// whose names match a wildcard pattern without regard to case, sorted by name
// without regard to case. Empty when the folder is missing.
QStringList FindFiles(const QString &folder, const QString &pattern);

// Names of the files in one folder that match the pattern but are not valid
// UTF-8: Qt leaves them out of every listing and cannot open them, so callers
// show them to keep them in sight. Each byte outside ASCII reads \xNN.
QStringList UndecodableFileNames(const QString &folder, const QString &pattern);
// A path that names no file because its name came from bytes that are not
// UTF-8 (read as U+FFFD) leads to this file, shown with those bytes as \xNN;
// empty when it leads to none.
QString UndecodableTwinOf(const QString &path);

// Where this run keeps its projects, ending in a separator: the folder
// EnsureProjectsFolder chose, or before that AppFolder followed by "Projects".
QString ProjectsFolder();

// The outcome of choosing the projects folder at start-up.
struct ProjectsFolderChoice
{
    QString folder;  // ProjectsFolder; empty when no folder can be used
    QString problem; // why not, for the user, when folder is empty
    // The "Projects" folder beside the program when it holds projects but
    // cannot be written, so that the user's own folder was chosen instead;
    // empty otherwise. Ends in a separator.
    QString passedOver;
};

// Chooses and makes ProjectsFolder for this run. "Projects" beside the
// executable when it is a writable folder or can be made there, as a portable
// program folder has it; otherwise the user's own data folder
// ($XDG_DATA_HOME/Taskmere/Projects, ~/.local/share/Taskmere/Projects by
// default), so a program installed read-only still keeps projects. Never the
// root or the current folder: with neither usable it says why.
ProjectsFolderChoice EnsureProjectsFolder();

// The passed-over folder of the last EnsureProjectsFolder, given once: the
// user is told about it once, and later calls give an empty text.
QString TakePassedOverProjectsFolder();

// The user guide beside the executable.
QString HelpFilePath();

// The host's path separator as text.
QString PathSeparator();
