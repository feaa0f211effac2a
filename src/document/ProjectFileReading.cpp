/*
 * Reads a whole project file into an XmlBuffer and holds the size rules that loading and saving
 * share. On Unix the file is opened without blocking, its kind and size are taken from the open
 * descriptor, a buffer of that size is allocated and filled in two halves, side by side for large
 * files, then shrunk to what actually arrived. Elsewhere QFileInfo checks the kind and QFile reads
 * the file in one call. Both paths refuse oversized or empty files before returning, and
 * optionally record the file's stamp as read.
 */
#include "document/ProjectFileReading.h"

#include "document/ProjectFormat.h"
#include "document/SideBySide.h"
#include "shell/AppPaths.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QFileInfo>
#endif

namespace {

QString notEnoughMemory()
{
    return QStringLiteral("There is not enough memory to read it.");
}

#ifdef Q_OS_UNIX
// Folders get their own message; every other non-regular kind shares one.
QString notRegularFile(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("It is a folder, not a project file.");
    return QStringLiteral("It is not a regular file: a device, pipe or socket is never a project.");
}

struct ReadOutcome
{
    // Bytes read so far, and the errno of a failed read, 0 when none failed.
    std::size_t got = 0;
    int error = 0;
};

// Reads up to `size` bytes from `offset` on; fewer only at the file's end.
ReadOutcome readRange(int fd, char *into, std::size_t offset, std::size_t size)
{
    ReadOutcome outcome;
    while (outcome.got < size) {
        const ssize_t n = ::pread(fd, into + outcome.got, size - outcome.got, off_t(offset + outcome.got));
        // An interrupted read is retried from where it stopped, not counted as a failure.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            outcome.error = errno;
            break;
        }
        if (n == 0)
            break; // the file shrank while it was read
        outcome.got += std::size_t(n);
    }
    return outcome;
}

// The whole file in two halves, at once for a large file, so that each
// half's fresh memory is first touched by a thread of its own.
ReadOutcome readInHalves(int fd, char *into, std::size_t size)
{
    // Example: 9 bytes give half 4, so the first range reads bytes 0 to 3 and the second bytes 4
    // to 8.
    const std::size_t half = size / 2;
    ReadOutcome first, second;
    // The third argument is true only for files of at least SideBySideFromBytes bytes.
    RunSideBySide([&] { first = readRange(fd, into, 0, half); },
                  [&] { second = readRange(fd, into + half, half, size - half); },
                  size >= std::size_t(SideBySideFromBytes));
    // An error in either half discards both, so a partial buffer is never returned with an error.
    if (first.error || second.error)
        return {0, first.error ? first.error : second.error};
    // A file that shrank while it was read keeps what came without a gap.
    return {first.got < half ? first.got : half + second.got, 0};
}

class FileDescriptor final
{
public:
    // Owns the descriptor and closes it on every return path; a negative one is never closed.
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor &) = delete;
    FileDescriptor &operator=(const FileDescriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};
#endif

// Exact counts, so that a size just past the limit never reads as the limit.
QString byteCount(qint64 size)
{
    // Formatted in the user's locale, so the digits may be grouped.
    return QStringLiteral("%1 bytes").arg(QLocale().toString(size));
}

QString sizeLimit()
{
    // Integer division, so the MiB figure rounds down.
    return QStringLiteral("Taskmere opens projects of up to %1 (%2 MiB)")
        .arg(byteCount(ProjectFormat::MaxFileBytes))
        .arg(ProjectFormat::MaxFileBytes / (1024 * 1024));
}

} // namespace

Result CheckProjectSize(qint64 size)
{
    // The limit is checked before emptiness; a negative size passes both checks.
    if (size > ProjectFormat::MaxFileBytes)
        return Result::failure(QStringLiteral("The file is %1; %2.").arg(byteCount(size), sizeLimit()));
    if (size == 0)
        return Result::failure(QStringLiteral("The file is empty."));
    return Result::success();
}

Result CheckSavedSize(qint64 size)
{
    // A saved project is never refused for being empty, only for exceeding the limit.
    if (size > ProjectFormat::MaxFileBytes)
        return Result::failure(QStringLiteral("The project would take %1; %2. Remove tasks or shorten their notes, "
                                              "then save again.")
                                   .arg(byteCount(size), sizeLimit()));
    return Result::success();
}

#ifdef Q_OS_UNIX
Result ReadProjectFile(const QString &path, XmlBuffer &text, FileStamp *readStamp)
{
    const QByteArray name = QFile::encodeName(path);
    // Non-blocking, so that a FIFO or a device opens at once instead of
    // waiting for a writer; the kind of file is checked before any read.
    const FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd() < 0) {
        // errno is kept before stat, which may overwrite it.
        const int error = errno;
        struct stat status {};
        if (::stat(name.constData(), &status) == 0 && !S_ISREG(status.st_mode))
            return Result::failure(notRegularFile(status.st_mode)); // a socket cannot be opened at all
        // Only a missing file is checked for an undecodable twin name; other open errors are
        // reported as they are.
        if (const QString twin = error == ENOENT ? UndecodableTwinOf(path) : QString(); !twin.isEmpty())
            return Result::failure(QStringLiteral("Its name, \"%1\", is not valid UTF-8 text, which Taskmere cannot "
                                                  "open. Rename the file, then open it again.")
                                       .arg(QDir::toNativeSeparators(FileNameOf(twin))));
        if (error == ENOENT)
            return Result::failure(QStringLiteral("The file does not exist."));
        return Result::failure(qt_error_string(error));
    }
    struct stat status {};
    // The kind and size come from the open descriptor, so they describe the file being read even
    // if the name now points elsewhere.
    if (::fstat(file.fd(), &status) != 0)
        return Result::failure(qt_error_string(errno));
    if (!S_ISREG(status.st_mode))
        return Result::failure(notRegularFile(status.st_mode));
    // The size is checked before allocation, so an oversized file never reserves memory.
    if (Result fits = CheckProjectSize(status.st_size); !fits)
        return fits;
    if (readStamp)
        *readStamp = StampOfStatus(status);

    XmlBuffer buffer{std::size_t(status.st_size)};
    // A null buffer is taken as a failed allocation.
    if (!buffer.data())
        return Result::failure(notEnoughMemory());
    const ReadOutcome read = readInHalves(file.fd(), buffer.data(), buffer.size());
    if (read.error)
        return Result::failure(qt_error_string(read.error));
    // A file that emptied after fstat is reported as empty.
    if (read.got == 0)
        return CheckProjectSize(0);
    // Drops the unread tail when the file shrank during the read.
    buffer.shrinkTo(read.got);
    text = std::move(buffer);
    return Result::success();
}
#else
Result ReadProjectFile(const QString &path, XmlBuffer &text, FileStamp *readStamp)
{
    // The kind is checked by name before opening, unlike the Unix path.
    const QFileInfo info(path);
    if (!info.exists())
        return Result::failure(QStringLiteral("The file does not exist."));
    if (info.isDir())
        return Result::failure(QStringLiteral("It is a folder, not a project file."));
    if (!info.isFile())
        return Result::failure(QStringLiteral("It is not a regular file: a device, pipe or socket is never a project."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(file.errorString());
    if (Result fits = CheckProjectSize(file.size()); !fits)
        return fits;
    if (readStamp)
        *readStamp = StampOf(path);
    XmlBuffer buffer{std::size_t(file.size())};
    if (!buffer.data())
        return Result::failure(notEnoughMemory());
    // One read call; a short read only shrinks the buffer.
    const qint64 got = file.read(buffer.data(), qint64(buffer.size()));
    if (got < 0)
        return Result::failure(file.errorString());
    if (got == 0)
        return CheckProjectSize(0);
    buffer.shrinkTo(std::size_t(got));
    text = std::move(buffer);
    return Result::success();
}
#endif
