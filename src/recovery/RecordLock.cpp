#include "recovery/RecordLock.h"

#include "recovery/RecordFiles.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray LockMagic = "Taskmere recovery lock 1\n";
const QByteArray SaveMark = "saved ";
// Room for a note with a long path, kept from the start: overwriting it
// needs no new room on a disk that has filled since.
constexpr qsizetype NoteRoom = 4096;
// Replacing what is in the way more often than this means something keeps
// putting it back.
constexpr int Attempts = 8;

} // namespace

RecordLock::RecordLock(int fd, QString path) : m_fd(fd), m_path(std::move(path)) {}

RecordLock::~RecordLock()
{
    ::close(m_fd);
}

RecordLock::Attempt RecordLock::take(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            // A lock of the user's own that nobody may read: made readable again.
            if (error == EACCES && ::chmod(name.constData(), 0600) == 0)
                continue;
            // A link, or a file of another user, in the lock's place is no lock of ours.
            if ((error == ELOOP || error == EACCES) && ::unlink(name.constData()) == 0)
                continue;
            return {nullptr, false, RecordFolderReason(error)};
        }
        struct stat status {};
        if (::fstat(fd, &status) != 0) {
            const int error = errno;
            ::close(fd);
            return {nullptr, false, RecordFolderReason(error)};
        }
        // Removed by its holder since we opened it: whatever is at the path now is another lock.
        if (status.st_nlink == 0) {
            ::close(fd);
            continue;
        }
        if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid() || status.st_nlink != 1) {
            ::close(fd);
            if (::unlink(name.constData()) == 0)
                continue;
            return {nullptr, false, RecordFolderReason(errno)};
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK)
                return {nullptr, true, QString()};
            return {nullptr, false, RecordFolderReason(error)};
        }
        // Its holder may have removed it between our open and our lock:
        // then the lock is on a file nobody else will ever look at.
        struct stat now {};
        if (::lstat(name.constData(), &now) == 0 && now.st_dev == status.st_dev && now.st_ino == status.st_ino) {
            // Earlier versions left locks readable by all.
            ::fchmod(fd, 0600);
            return {std::shared_ptr<RecordLock>(new RecordLock(fd, path)), false, QString()};
        }
        ::close(fd);
    }
    return {nullptr, false, QStringLiteral("Something keeps replacing the lock \"%1\"").arg(path)};
}

Result RecordLock::write(const QByteArray &content)
{
    struct stat status {};
    const qsizetype room = ::fstat(m_fd, &status) == 0 ? std::max<qsizetype>(NoteRoom, qsizetype(status.st_size)) : NoteRoom;
    QByteArray padded = content;
    if (padded.size() < room)
        padded.append(room - padded.size(), '\n');
    if (::pwrite(m_fd, padded.constData(), std::size_t(padded.size()), 0) != padded.size() || !SyncRecordFile(m_fd))
        return Result::failure(qt_error_string(errno));
    return Result::success();
}

Result RecordLock::noteSave(const QString &savedTo, const FileStamp &stamp)
{
    const QJsonObject note{{QStringLiteral("savedTo"), savedTo}, {QStringLiteral("stamp"), StampToJson(stamp)}};
    return write(LockMagic + SaveMark + QJsonDocument(note).toJson(QJsonDocument::Compact) + '\n');
}

void RecordLock::forgetSave()
{
    // Room for the note is kept; a full disk only means no room is kept.
    (void)write(LockMagic);
}

bool RecordLock::saveWasMade() const
{
    QByteArray content(64 * 1024, '\0');
    const ssize_t got = ::pread(m_fd, content.data(), std::size_t(content.size()), 0);
    content.truncate(std::max<ssize_t>(got, 0));
    // Anything else, an empty or damaged lock among them, notes no save.
    if (!content.startsWith(LockMagic + SaveMark))
        return false;
    const qsizetype start = LockMagic.size() + SaveMark.size();
    const QJsonObject note = QJsonDocument::fromJson(content.mid(start, content.indexOf('\n', start) - start)).object();
    const QString savedTo = note.value(QStringLiteral("savedTo")).toString();
    if (savedTo.isEmpty())
        return false;
    // The change time is left out: the rename that put the file in place changed it.
    const FileStamp noted = StampFromJson(note.value(QStringLiteral("stamp")).toObject());
    const FileStamp now = StampOf(savedTo);
    return noted.exists && now.isFile && now.size == noted.size && now.modifiedNs == noted.modifiedNs
           && now.device == noted.device && now.fileId == noted.fileId;
}

void RecordLock::removeFile()
{
    ::unlink(QFile::encodeName(m_path).constData());
}
