#pragma once

#include <QString>
#include <QtGlobal>

// What the file system says about a file, enough to notice that another
// program wrote, replaced or touched it: any write changes the change time,
// which no program can set back, and a replacement changes the file's id.
struct FileStamp
{
    bool exists = false;
    bool isFile = false;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    quint64 device = 0;
    quint64 fileId = 0;

    bool operator==(const FileStamp &) const = default;
};

FileStamp StampOf(const QString &path);

#ifdef Q_OS_UNIX
struct stat;
// The stamp of what an open descriptor's fstat told: the very file that
// was read, even when another one has taken its name since.
FileStamp StampOfStatus(const struct stat &status);
#endif
