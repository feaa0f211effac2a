#pragma once

#include "document/FileStamp.h"
#include "shell/Result.h"

#include <QByteArrayView>
#include <QJsonObject>
#include <QString>

class QFile;

// How the recovery record's own files are touched: only regular files of
// the user's own, at the very name asked for. A link planted in the record's
// folder is never followed, and a pipe or device there never makes the
// program wait or read without end.

enum class RecordOpen {
    Read,
    // Reading and writing a file that is there.
    Write,
    // A new, empty file, the user's alone, in place of whatever had the name.
    Replace,
};
// Opens `file` on the record file at `path`. A failure's message is a
// phrase that follows the file's name: "is a symbolic link", "does not exist".
Result OpenRecordFile(QFile &file, const QString &path, RecordOpen how);
// Whether the entry is there at all, a link to nowhere included.
bool RecordEntryExists(const QString &path);

// The system's reason a new entry could not be made in a folder of the
// user's own: a refusal there means the folder is read-only.
QString RecordFolderReason(int error);

// Writes a record file whole or not at all, readable by the user alone: a
// link or anything else at `path` is replaced, never written through.
Result WriteRecordFile(const QString &path, QByteArrayView head, QByteArrayView body, QByteArrayView tail = {});

// Writes all of `bytes` where the descriptor stands. A failure gives the
// system's reason, which Qt leaves out when a full disk cuts a write short.
Result WriteRecordBytes(int fd, QByteArrayView bytes);
// Flushes a file's content to the disk.
bool SyncRecordFile(int fd);

QJsonObject StampToJson(const FileStamp &stamp);
FileStamp StampFromJson(const QJsonObject &json);
