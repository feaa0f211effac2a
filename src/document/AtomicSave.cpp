#include "document/AtomicSave.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// The rename that replaced the file is only durable once its folder is synced.
void syncFolderOf(const QString &path)
{
#ifdef Q_OS_UNIX
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(path);
#endif
}

QString sentence(QString reason)
{
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.')))
        reason += QLatin1Char('.');
    if (!reason.isEmpty())
        reason[0] = reason[0].toUpper();
    return reason;
}

} // namespace

QString FileProblem(const QString &verb, const QString &path, const QString &reason)
{
    return QStringLiteral("Could not %1 \"%2\".\n\n%3").arg(verb, QDir::toNativeSeparators(path), sentence(reason));
}

Result WriteFileAtomically(const QString &path, const std::function<bool(QIODevice &)> &writeContent)
{
    const QFileInfo target(path);
    if (target.isDir())
        return Result::failure(FileProblem(QStringLiteral("save"), path, QStringLiteral("A folder of that name is in the way")));
    // Renaming over a read-only file would succeed on this platform, so the
    // file's own protection is honoured here.
    if (target.exists() && !target.isWritable())
        return Result::failure(FileProblem(QStringLiteral("save"), path, QStringLiteral("The file is read-only")));
    if (!target.absoluteDir().exists())
        return Result::failure(FileProblem(QStringLiteral("save"), path, QStringLiteral("The folder %1 does not exist")
                                                                               .arg(QDir::toNativeSeparators(target.absolutePath()))));

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    // Unbuffered, so every write meets the disk here and its failure is seen:
    // commit() would flush a buffered rest itself, ignore a failure of that
    // flush and rename the short file over the project.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return Result::failure(FileProblem(QStringLiteral("save"), path, file.errorString()));
    if (!writeContent(file)) {
        const QString reason = file.error() != QFileDevice::NoError ? file.errorString()
                                                                    : QStringLiteral("The project could not be written");
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return Result::failure(FileProblem(QStringLiteral("save"), path, reason));
    }
    if (!file.commit())
        return Result::failure(FileProblem(QStringLiteral("save"), path, file.errorString()));
    syncFolderOf(path);
    return Result::success();
}
