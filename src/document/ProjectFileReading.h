#pragma once

#include "document/FileStamp.h"
#include "document/XmlBuffer.h"
#include "shell/Result.h"

#include <QString>
#include <QtGlobal>

// Refuses a project text that is empty or larger than the format allows;
// the message says why, without naming a file.
Result CheckProjectSize(qint64 size);
// Refuses to write a project text that CheckProjectSize would refuse to
// read back; the message says why, without naming a file.
Result CheckSavedSize(qint64 size);

// Reads a whole project file into `text`. Only a regular file (after
// following links) is read: a folder, FIFO, device or socket is refused at
// once and never waited on, and a file past the size limit is refused
// unread. The message gives the reason, without naming the file.
// `readStamp`, when given, gets the stamp of the file that was read, taken
// from the open file before its first byte was read.
Result ReadProjectFile(const QString &path, XmlBuffer &text, FileStamp *readStamp = nullptr);
