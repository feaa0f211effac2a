#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <utility>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QString &appFolderOverride()
{
    static QString folder;
    return folder;
}

QString &chosenProjectsFolder()
{
    static QString folder;
    return folder;
}

QString &passedOverProjectsFolder()
{
    static QString folder;
    return folder;
}

QString withTrailingSeparator(QString folder)
{
    const QString separator = PathSeparator();
    if (!folder.endsWith(separator))
        folder += separator;
    return folder;
}

// Whether this process can make and remove entries in a folder.
bool isWritableFolder(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable() && info.isExecutable();
}

// Makes a folder with its parents; gives "" when it is there and writable,
// else the reason in terms of the nearest folder that stands in the way.
QString makeWritableFolder(const QString &folder)
{
    QDir().mkpath(folder);
    if (isWritableFolder(folder))
        return QString();
    QFileInfo blocking(folder);
    while (!blocking.exists() && !blocking.isRoot())
        blocking.setFile(blocking.absolutePath());
    const QString shown = QDir::toNativeSeparators(blocking.absoluteFilePath());
    if (!blocking.isDir())
        return QCoreApplication::translate("AppPaths", "\"%1\" is not a folder").arg(shown);
    return QCoreApplication::translate("AppPaths", "\"%1\" cannot be written").arg(shown);
}

// The base of the user's own data, or "" when there is none. Qt takes a
// relative XDG_DATA_HOME as it is, which the XDG rules call invalid, and an
// empty HOME as the root folder: neither may become a projects folder.
// A program under /usr belongs to the system's packages, which own every
// file there: nothing of the user's is kept beside it, whoever runs it.
bool isInstalledBySystem(const QString &programFolder)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return programFolder.startsWith(QStringLiteral("/usr/"));
#else
    Q_UNUSED(programFolder);
    return false;
#endif
}

QString userDataFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString home = qEnvironmentVariable("HOME");
    if (!QDir::isAbsolutePath(qEnvironmentVariable("XDG_DATA_HOME")))
        base = QDir::isAbsolutePath(home) ? home + QStringLiteral("/.local/share") : QString();
#endif
    return QDir::isAbsolutePath(base) ? QDir::cleanPath(base) : QString();
}

// Bytes outside ASCII shown as \xNN, so a name that is not text can be read.
QString withEscapedBytes(const QByteArray &raw)
{
    QString shown;
    for (const char c : raw) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x") + QString::number(byte, 16).toUpper();
    }
    return shown;
}

} // namespace

QString PathSeparator()
{
    return QString(QDir::separator());
}

QString AppFolderProblem()
{
    if (!appFolderOverride().isEmpty())
        return QString();
#ifdef Q_OS_LINUX
    // Qt gives no folder at all when the path is not valid text, so the
    // real bytes are read; a folder that no text can name is unusable.
    QByteArray executable(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", executable.data(), std::size_t(executable.size()));
    if (length > 0) {
        executable.truncate(qsizetype(length));
        if (QFile::encodeName(QFile::decodeName(executable)) != executable)
            return QCoreApplication::translate("AppPaths",
                                               "The path of the folder that holds Taskmere is not valid text:\n%1\n\n"
                                               "Move Taskmere to a folder whose path is plain text, then start it again.")
                .arg(withEscapedBytes(executable.left(executable.lastIndexOf('/') + 1)));
    }
#endif
    if (QCoreApplication::applicationDirPath().isEmpty())
        return QCoreApplication::translate("AppPaths", "The folder that holds Taskmere cannot be found.");
    return QString();
}

QString AppFolder()
{
    const QString &override = appFolderOverride();
    const QString folder = override.isEmpty() ? QCoreApplication::applicationDirPath() : override;
    // Never the file system's root in place of a folder that cannot be named.
    if (folder.isEmpty())
        return QString();
    return withTrailingSeparator(QDir::toNativeSeparators(folder));
}

void UseAppFolderForTesting(const QString &folder)
{
    appFolderOverride() = folder;
    chosenProjectsFolder().clear();
    passedOverProjectsFolder().clear();
}

QString FileNameOf(const QString &path)
{
    const qsizetype last = path.lastIndexOf(QDir::separator());
    // A path whose only separator is its first character comes back whole.
    if (last <= 0)
        return path;
    return path.mid(last + 1);
}

QString CanonicalProjectPath(const QString &path)
{
    const QFileInfo file(path);
    if (const QString real = file.canonicalFilePath(); !real.isEmpty())
        return real;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + QLatin1Char('/') + file.fileName();
}

QStringList FindFiles(const QString &folder, const QString &pattern)
{
    const QString prefix = withTrailingSeparator(folder);
    QDir dir(prefix);
    dir.setNameFilters({pattern});
    // Name filters match without regard to case unless told otherwise.
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    dir.setSorting(QDir::Name | QDir::IgnoreCase);

    QStringList paths;
    const QStringList names = dir.entryList();
    paths.reserve(names.size());
    for (const QString &name : names) {
        // The listing keeps links to FIFOs, devices and sockets; only what
        // leads to a regular file can be a project.
        const QString path = prefix + name;
        if (QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

namespace {

// Calls visit(raw name, shown name) for each regular file in the folder
// whose name is not valid UTF-8.
template <typename Visit>
void visitUndecodableFiles(const QString &folder, Visit &&visit)
{
#ifdef Q_OS_UNIX
    const QByteArray prefix = QFile::encodeName(withTrailingSeparator(folder));
    DIR *dir = ::opendir(prefix.constData());
    if (!dir)
        return;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (QString::fromUtf8(raw).toUtf8() == raw)
            continue; // listed by FindFiles already
        struct stat status {};
        if (::stat((prefix + raw).constData(), &status) == 0 && S_ISREG(status.st_mode))
            visit(raw, withEscapedBytes(raw));
    }
    ::closedir(dir);
#else
    Q_UNUSED(folder);
    Q_UNUSED(visit);
#endif
}

} // namespace

QStringList UndecodableFileNames(const QString &folder, const QString &pattern)
{
    QStringList names;
    const QRegularExpression matches(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    visitUndecodableFiles(folder, [&](const QByteArray &, const QString &shown) {
        if (matches.match(shown).hasMatch())
            names.append(shown);
    });
    names.sort(Qt::CaseInsensitive);
    return names;
}

QString UndecodableTwinOf(const QString &path)
{
    const qsizetype cut = path.lastIndexOf(QDir::separator());
    if (cut < 0 || !path.contains(QChar::ReplacementCharacter))
        return QString();
    const QString name = path.mid(cut + 1);
    QString twin;
    visitUndecodableFiles(path.left(cut + 1), [&](const QByteArray &raw, const QString &shown) {
        if (twin.isEmpty() && QString::fromUtf8(raw) == name)
            twin = path.left(cut + 1) + shown;
    });
    return twin;
}

QString ProjectsFolder()
{
    const QString &chosen = chosenProjectsFolder();
    return chosen.isEmpty() ? AppFolder() + QStringLiteral("Projects") + PathSeparator() : chosen;
}

ProjectsFolderChoice EnsureProjectsFolder()
{
    if (AppFolder().isEmpty())
        return {QString(), AppFolderProblem(), QString()};
    const QString beside = AppFolder() + QStringLiteral("Projects");
    QString folder;
    QString problem;
    if (!isInstalledBySystem(AppFolder()) && makeWritableFolder(beside).isEmpty()) {
        folder = beside;
    } else {
        const QString base = userDataFolder();
        if (base.isEmpty()) {
            problem = QCoreApplication::translate(
                          "AppPaths",
                          "Taskmere has no folder to keep your projects in.\n\n"
                          "The folder \"%1\" beside the program cannot be made or written, and there is no home "
                          "folder to keep them in instead (HOME is not set to a full path).\n\n"
                          "Make the folder beside the program writable for you, or set HOME, and start Taskmere again.")
                          .arg(QDir::toNativeSeparators(beside));
        } else {
            const QString own = QDir::toNativeSeparators(base + QStringLiteral("/Taskmere/Projects"));
            const QString reason = makeWritableFolder(own);
            if (reason.isEmpty())
                folder = own;
            else
                problem = QCoreApplication::translate(
                              "AppPaths",
                              "Taskmere has no folder to keep your projects in.\n\n"
                              "Neither the folder \"%1\" beside the program nor your own projects folder \"%2\" "
                              "can be made or written: %3.\n\n"
                              "Make one of them writable for you and start Taskmere again.")
                              .arg(QDir::toNativeSeparators(beside), own, reason);
        }
    }
    chosenProjectsFolder() = folder.isEmpty() ? QString() : withTrailingSeparator(folder);
    // Projects that a read-only program folder holds must not vanish from
    // sight without a word.
    const bool passedOver = !folder.isEmpty() && folder != beside
                            && !FindFiles(beside, QStringLiteral("*.tlx")).isEmpty();
    passedOverProjectsFolder() = passedOver ? withTrailingSeparator(beside) : QString();
    return {chosenProjectsFolder(), problem, passedOverProjectsFolder()};
}

QString TakePassedOverProjectsFolder()
{
    return std::exchange(passedOverProjectsFolder(), QString());
}

QString HelpFilePath()
{
#ifdef Q_OS_WIN
    return AppFolder() + QStringLiteral("TaskmereGuide.chm");
#else
    return AppFolder() + QStringLiteral("TaskmereGuide.html");
#endif
}
