/*
 * Opens, checks and writes the recovery record's files through raw system calls, refusing links,
 * blocking pipes and entries that are not the user's own regular files. OpenRecordFile opens,
 * checks the opened entry with fstat, then hands the descriptor to a QFile. WriteRecordFile writes
 * to a temporary sibling, syncs it, renames it over the path and syncs the folder, using
 * WriteRecordBytes and SyncRecordFile as its steps. The stamp functions carry a FileStamp through
 * JSON.
 */
#include "recovery/RecordFiles.h"

#include "document/AtomicSave.h"
#include "document/FileProblem.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What is wrong with an opened entry as a record file, or nothing.
QString unfitEntry(const struct stat &status, RecordOpen how)
{
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("is not a regular file");
    if (status.st_uid != ::geteuid())
        return QStringLiteral("belongs to another user");
    // Written through another name, it would change a file elsewhere.
    if (how != RecordOpen::Read && status.st_nlink != 1)
        return QStringLiteral("has other names (hard links)");
    return QString();
}

} // namespace

Result OpenRecordFile(QFile &file, const QString &path, RecordOpen how)
{
    const QByteArray name = QFile::encodeName(path);
    const int access = how == RecordOpen::Read ? O_RDONLY : O_RDWR;
    // Only Replace creates, and O_EXCL makes the open fail rather than reuse an entry that came
    // back after the unlink.
    const int create = how == RecordOpen::Replace ? O_CREAT | O_EXCL : 0;
    // Removed rather than truncated: a file of that name may have other names.
    if (how == RecordOpen::Replace && ::unlink(name.constData()) != 0 && errno != ENOENT)
        return Result::failure(QStringLiteral("cannot be replaced: %1").arg(qt_error_string(errno)));
    // Non-blocking, so a pipe opens at once rather than waiting for a writer.
    const int fd = ::open(name.constData(), access | create | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    // O_NOFOLLOW makes open fail with ELOOP when the last part of the path is a symbolic link.
    if (fd < 0) {
        const int error = errno;
        if (error == ELOOP)
            return Result::failure(QStringLiteral("is a symbolic link"));
        if (error == ENOENT)
            return Result::failure(QStringLiteral("does not exist"));
        return Result::failure(QStringLiteral("cannot be opened: %1").arg(qt_error_string(error)));
    }
    struct stat status {};
    // Checked on the open descriptor rather than the path, so the entry checked is the one then
    // read or written.
    QString problem = ::fstat(fd, &status) != 0 ? qt_error_string(errno) : unfitEntry(status, how);
    if (problem.isEmpty() && ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        problem = qt_error_string(errno);
    const QIODevice::OpenMode mode = how == RecordOpen::Read ? QIODevice::ReadOnly : QIODevice::ReadWrite | QIODevice::Unbuffered;
    if (problem.isEmpty() && !file.open(fd, mode, QFileDevice::AutoCloseHandle))
        problem = file.errorString();
    // Until QFile takes it, the descriptor is closed here; on success AutoCloseHandle leaves the
    // closing to the QFile.
    if (!problem.isEmpty()) {
        ::close(fd);
        return Result::failure(problem);
    }
    return Result::success();
}

bool RecordEntryExists(const QString &path)
{
    struct stat status {};
    // lstat does not follow a link, so a dangling link still counts.
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

QString RecordFolderReason(int error)
{
    if (error == EACCES || error == EPERM || error == EROFS)
        return QStringLiteral("The folder is read-only (%1)").arg(qt_error_string(error));
    return qt_error_string(error);
}

Result WriteRecordFile(const QString &path, QByteArrayView head, QByteArrayView body, QByteArrayView tail)
{
    // Made with O_EXCL and mode 0600 in the record's own folder.
    QTemporaryFile file(QFileInfo(path).absolutePath() + QStringLiteral("/.record-XXXXXX"));
    const auto failure = [&](const QString &reason) { return Result::failure(FileProblem(QStringLiteral("write"), path, reason)); };
    // When the folder itself refuses writing, that reason is given instead of QTemporaryFile's
    // more general error.
    if (!file.open())
        return failure(::access(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), W_OK) != 0
                           ? RecordFolderReason(errno)
                           : file.errorString());
    for (const QByteArrayView part : {head, body, tail}) {
        if (Result written = WriteRecordBytes(file.handle(), part); !written)
            return failure(written.message());
    }
    // Synced before the rename, so the name never points at content not yet on disk.
    if (!SyncRecordFile(file.handle()))
        return failure(qt_error_string(errno));
    // A rename replaces the entry itself: a link there goes, its target stays.
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return failure(qt_error_string(errno));
    // Only after the rename is the temporary kept; any earlier return lets QTemporaryFile delete
    // it.
    file.setAutoRemove(false);
    // The folder sync makes the rename last across a crash; its outcome is not checked.
    SyncFolder(QFileInfo(path).absolutePath());
    return Result::success();
}

Result WriteRecordBytes(int fd, QByteArrayView bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + at, std::size_t(bytes.size() - at));
        // A write interrupted by a signal is simply tried again.
        if (written < 0 && errno == EINTR)
            continue;
        // A zero-byte write sets no errno, so it is reported as a full disk. Example: 10 bytes of
        // which 6 go through move at to 6 and try the last 4 again.
        if (written <= 0)
            return Result::failure(qt_error_string(written < 0 ? errno : ENOSPC));
        at += written;
    }
    return Result::success();
}

bool SyncRecordFile(int fd)
{
    return ::fdatasync(fd) == 0;
}

QJsonObject StampToJson(const FileStamp &stamp)
{
    // As texts: nanoseconds and file ids do not fit a JSON number exactly.
    const auto text = [](auto value) { return QString::number(value); };
    return {{QStringLiteral("exists"), stamp.exists},
            {QStringLiteral("isFile"), stamp.isFile},
            {QStringLiteral("size"), text(stamp.size)},
            {QStringLiteral("modifiedNs"), text(stamp.modifiedNs)},
            {QStringLiteral("changedNs"), text(stamp.changedNs)},
            {QStringLiteral("device"), text(stamp.device)},
            {QStringLiteral("fileId"), text(stamp.fileId)}};
}

FileStamp StampFromJson(const QJsonObject &json)
{
    FileStamp stamp;
    // A missing or malformed field reads as false or 0: toString gives an empty text, and
    // toLongLong of that is 0.
    stamp.exists = json.value(QStringLiteral("exists")).toBool();
    stamp.isFile = json.value(QStringLiteral("isFile")).toBool();
    stamp.size = json.value(QStringLiteral("size")).toString().toLongLong();
    stamp.modifiedNs = json.value(QStringLiteral("modifiedNs")).toString().toLongLong();
    stamp.changedNs = json.value(QStringLiteral("changedNs")).toString().toLongLong();
    stamp.device = json.value(QStringLiteral("device")).toString().toULongLong();
    stamp.fileId = json.value(QStringLiteral("fileId")).toString().toULongLong();
    return stamp;
}
