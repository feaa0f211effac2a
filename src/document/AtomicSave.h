#pragma once

#include "document/FileStamp.h"
#include "shell/Result.h"

#include <QString>
#include <functional>

class QIODevice;

// Whether a write may replace what is at the path or must make a new file.
enum class WriteMode {
    // Replaces the file; a path that is a link replaces the file it leads to.
    Replace,
    // Never replaces anything: any entry of that name, a dangling link
    // included, makes the write fail and stays as it was.
    CreateNew,
};

// Told, once the content is synced and just before the rename, which file
// the target (links followed) is about to become.
using BeforeCommit = std::function<void(const QString &target, const FileStamp &stamp)>;

// Writes a file so that it is either wholly written or left as it was: the
// content goes to a temporary file with a short name in the same folder
// (so a target name of any length fits), which is flushed, synced and renamed
// to the target, and that folder entry is synced. The message of a failure
// names the file and the system's reason.
Result WriteFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeContent,
                           WriteMode mode = WriteMode::Replace, const BeforeCommit &beforeCommit = {});

// The file a Replace write of the path changes: links followed to their end.
QString ResolvedSaveTarget(const QString &path);

// A rename into the folder is only durable once the folder itself is synced.
void SyncFolder(const QString &folder);

// Whether anything at all is at the path, a dangling link included.
bool EntryExists(const QString &path);
