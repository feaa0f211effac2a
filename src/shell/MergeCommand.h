#pragma once

#include <QString>
#include <QStringList>

// `taskmere --merge BASE OURS THEIRS`, as git runs a merge driver: THEIRS is
// merged into OURS by TaskID, BASE being the version both started from, and
// the result replaces OURS. Needs no display.
namespace MergeCommand {

enum Status {
    Merged = 0, // no conflict
    Conflicts = 1, // both versions of each conflict kept, so the file still opens
    Failed = 2, // a file could not be read or written; OURS is left as it was
};

struct Outcome
{
    Status status;
    QStringList lines; // for standard error, one per conflict or failure
};

// An empty BASE, as git hands over when both sides added the file, makes
// the merge two-way.
Outcome run(const QString &basePath, const QString &oursPath, const QString &theirsPath);

} // namespace MergeCommand
