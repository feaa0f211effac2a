#include "document/AtomicSave.h"

#include "document/FileProblem.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Short and of fixed length, so any target name that fits its folder leaves
// room for it; hidden, so a save cut short leaves nothing in the listings.
constexpr const char *TemporaryName = ".taskmere-XXXXXX";

// Deeper chains than this are loops, as the system itself counts them.
constexpr int MaxLinkDepth = 40;

bool syncContent(QFileDevice &file)
{
#ifdef Q_OS_UNIX
    return ::fsync(file.handle()) == 0;
#else
    Q_UNUSED(file);
    return true;
#endif
}

// A new file gets the permissions any new file of this user gets; a replaced
// one keeps its own.
void givePermissions(QFileDevice &temporary, const QFileInfo &target)
{
    if (target.exists()) {
        temporary.setPermissions(target.permissions());
        return;
    }
#ifdef Q_OS_UNIX
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(temporary.handle(), 0666 & ~mask);
#endif
}

bool renameOver(const QString &from, const QString &to)
{
#ifdef Q_OS_UNIX
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
#else
    std::error_code error;
    std::filesystem::rename(from.toStdWString(), to.toStdWString(), error);
    return !error;
#endif
}

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Why the folder a file goes into cannot take it, or nothing.
QString folderProblem(const QFileInfo &target)
{
    const QFileInfo folder(target.absolutePath());
    const QString shown = QDir::toNativeSeparators(folder.absoluteFilePath());
    if (folder.exists() && !folder.isDir())
        return QStringLiteral("%1 is a file, not a folder").arg(shown);
    if (!folder.exists())
        return QStringLiteral("The folder %1 does not exist").arg(shown);
    return QString();
}

} // namespace

void SyncFolder(const QString &folder)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString ResolvedSaveTarget(const QString &path)
{
    QFileInfo file(path);
    for (int depth = 0; file.isSymLink(); ++depth) {
        if (depth == MaxLinkDepth)
            return path;
        file.setFile(file.symLinkTarget());
    }
    return file.filePath();
}

bool EntryExists(const QString &path)
{
    const QFileInfo entry(path);
    return entry.exists() || entry.isSymLink();
}

Result WriteFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeContent, WriteMode mode,
                           const BeforeCommit &beforeCommit)
{
    const QString target = mode == WriteMode::Replace ? ResolvedSaveTarget(path) : path;
    const QFileInfo targetInfo(target);
    const auto failure = [&path](const QString &reason) {
        return Result::failure(FileProblem(QStringLiteral("save"), path, reason));
    };
    if (targetInfo.isDir())
        return failure(QStringLiteral("A folder of that name is in the way"));
    // Renaming over a read-only file would succeed on this platform, so the
    // file's own protection is honoured here.
    if (targetInfo.exists() && !targetInfo.isWritable())
        return failure(QStringLiteral("The file is read-only"));
    if (const QString problem = folderProblem(targetInfo); !problem.isEmpty())
        return failure(problem);
    if (mode == WriteMode::CreateNew && EntryExists(target))
        return failure(QStringLiteral("A file of that name exists already"));

    QTemporaryFile temporary(targetInfo.absolutePath() + QLatin1Char('/') + QLatin1String(TemporaryName));
    // Unbuffered, so every write meets the disk here and a failure comes with
    // the system's reason (a full disk) rather than an unnamed one.
    QFile &file = temporary;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return failure(temporary.errorString());
    givePermissions(temporary, targetInfo);
    // The write and its flush must both succeed before anything is renamed:
    // a short file must never take the target's place.
    if (!writeContent(temporary) || !temporary.flush()) {
        const QString reason = temporary.error() != QFileDevice::NoError ? temporary.errorString()
                                                                         : QStringLiteral("The project could not be written");
        return failure(reason);
    }
    if (!syncContent(temporary))
        return failure(systemReason());
    // The rename keeps the file's id and modification time.
    if (beforeCommit)
        beforeCommit(target, StampOf(temporary.fileName()));

    if (mode == WriteMode::CreateNew) {
        // Exclusive: fails, and leaves it alone, when anything took the name meanwhile.
        if (!temporary.rename(target))
            return failure(EntryExists(target) ? QStringLiteral("A file of that name exists already")
                                               : temporary.errorString());
        temporary.setAutoRemove(false);
    } else {
        if (!renameOver(temporary.fileName(), target))
            return failure(systemReason());
        temporary.setAutoRemove(false);
    }
    SyncFolder(targetInfo.absolutePath());
    return Result::success();
}
