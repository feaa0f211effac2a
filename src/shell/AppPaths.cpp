#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#ifdef Q_OS_UNIX
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace {

QString &appFolderOverride()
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

} // namespace

QString PathSeparator()
{
    return QString(QDir::separator());
}

QString AppFolder()
{
    const QString &override = appFolderOverride();
    const QString folder = override.isEmpty() ? QCoreApplication::applicationDirPath() : override;
    return withTrailingSeparator(QDir::toNativeSeparators(folder));
}

void UseAppFolderForTesting(const QString &folder)
{
    appFolderOverride() = folder;
}

QString FileNameOf(const QString &path)
{
    const qsizetype last = path.lastIndexOf(QDir::separator());
    // A path whose only separator is its first character comes back whole.
    if (last <= 0)
        return path;
    return path.mid(last + 1);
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
    for (const QString &name : names)
        paths.append(prefix + name);
    return paths;
}

QStringList UndecodableFileNames(const QString &folder, const QString &pattern)
{
    QStringList names;
#ifdef Q_OS_UNIX
    const QRegularExpression matches(QRegularExpression::wildcardToRegularExpression(pattern),
                                     QRegularExpression::CaseInsensitiveOption);
    const QByteArray prefix = QFile::encodeName(withTrailingSeparator(folder));
    DIR *dir = ::opendir(prefix.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray raw(entry->d_name);
        if (QString::fromUtf8(raw).toUtf8() == raw)
            continue; // listed by FindFiles already
        struct stat status {};
        if (::stat((prefix + raw).constData(), &status) != 0 || !S_ISREG(status.st_mode))
            continue;
        QString shown;
        for (const char c : raw) {
            const auto byte = static_cast<unsigned char>(c);
            shown += byte < 0x80 ? QString(QLatin1Char(c)) : QStringLiteral("\\x") + QString::number(byte, 16).toUpper();
        }
        if (matches.match(shown).hasMatch())
            names.append(shown);
    }
    ::closedir(dir);
    names.sort(Qt::CaseInsensitive);
#else
    Q_UNUSED(folder);
    Q_UNUSED(pattern);
#endif
    return names;
}

void MakeFolder(const QString &folder)
{
    // Start-up goes on whatever happens here: the folder may exist already,
    // or the program's folder may be read-only.
    QDir().mkdir(folder);
}

QString ProjectsFolder()
{
    return AppFolder() + QStringLiteral("Projects") + PathSeparator();
}

void EnsureProjectsFolder()
{
    MakeFolder(AppFolder() + QStringLiteral("Projects"));
}

QString HelpFilePath()
{
#ifdef Q_OS_WIN
    return AppFolder() + QStringLiteral("TaskmereGuide.chm");
#else
    return AppFolder() + QStringLiteral("TaskmereGuide.html");
#endif
}
