#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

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
