#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the user asked for on the command line: project files to open, or
// the usage or the version, a merge of three project files as git's merge
// driver, or an option Taskmere does not know.
namespace CommandLine {

enum class Action { Run, Help, Version, Merge, Refuse };

struct Request
{
    Action action = Action::Run;
    QStringList projectFiles; // absolute paths, in the order given; for Merge BASE, OURS, THEIRS
    QString problem;          // for Refuse: one line naming the fault
};

// Whether the words of Qt's own options (-platform NAME, -style NAME, ...)
// are still among the arguments: before the application object is made
// they are, and only Taskmere's own options and single letters are judged;
// afterwards Qt has taken its own away and every option left is judged.
enum class QtOptions { StillPresent, Removed };

// Reads the arguments, the program's name first; relative file names are
// taken from the working folder, and "--" ends the options.
Request read(const QStringList &arguments, QtOptions qtOptions);

// Whether the arguments name Qt's platform, so that no display is needed.
bool namesPlatform(const QStringList &arguments);

// The arguments as the system handed them over, before any application object.
QStringList argumentsOf(int argc, const char *const *argv);

// Prints the usage or the version to standard output, or a refused option
// and the usage to standard error, and gives the status to end with (0, or
// 2 for a refusal); merges, saying on standard error what it could not
// settle, and gives the merge's status (see MergeCommand.h); nothing for
// Run, which shows the windows.
std::optional<int> answerInTerminal(const Request &request);

QString usage();
QString versionText();

} // namespace CommandLine
