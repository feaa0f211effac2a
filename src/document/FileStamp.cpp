/*
 * Reads a file's stamp. On Unix it comes from stat, with nanosecond times and the device and inode
 * that tell a replaced file apart; elsewhere it comes from QFileInfo, whose times are whole
 * milliseconds and whose device and file id stay zero.
 */
#include "document/FileStamp.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

#ifdef Q_OS_UNIX
FileStamp StampOfStatus(const struct stat &status)
{
    FileStamp stamp;
    stamp.exists = true;
    stamp.isFile = S_ISREG(status.st_mode);
    stamp.size = status.st_size;
    // Seconds become nanoseconds before the part is added: 2 s and 500 ns give 2000000500.
    stamp.modifiedNs = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    stamp.changedNs = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    stamp.device = status.st_dev;
    stamp.fileId = status.st_ino;
    return stamp;
}
#endif

FileStamp StampOf(const QString &path)
{
#ifdef Q_OS_UNIX
    struct stat status {};
    // A failing stat, a missing file among others, gives the default stamp with exists false.
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return StampOfStatus(status);
#else
    FileStamp stamp;
    const QFileInfo info(path);
    if (!info.exists())
        return stamp;
    stamp.exists = true;
    stamp.isFile = info.isFile();
    stamp.size = info.size();
    stamp.modifiedNs = info.lastModified().toMSecsSinceEpoch() * 1000000;
    stamp.changedNs = info.metadataChangeTime().toMSecsSinceEpoch() * 1000000;
    return stamp;
#endif
}
