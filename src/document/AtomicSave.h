#pragma once

#include "shell/Result.h"

#include <QString>
#include <functional>

class QIODevice;

// Writes a file so that it is either wholly replaced or left as it was: the
// content goes to a temporary file in the same folder, which is flushed and
// renamed over the target, and the folder entry is synced. The message of a
// failure names the file and the system's reason.
Result WriteFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeContent);

// "Could not <verb> "<path>"." followed by the reason, for message boxes.
QString FileProblem(const QString &verb, const QString &path, const QString &reason);
