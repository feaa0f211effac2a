/*
 * Turns a chosen save name into the path to write: an empty choice stays empty, and when no entry
 * by that exact name exists, an existing spelling is kept.
 */
#include "shell/SavePath.h"

#include <QDir>
#include <QFileInfo>

QString FinalSavePath(const QString &chosen, const QString &extension)
{
    if (chosen.isEmpty())
        return chosen;
    QString path = chosen;
    if (!path.endsWith(extension, Qt::CaseInsensitive))
        path += extension;

    const QFileInfo file(path);
    // A dangling link counts as taken, since exists() follows the link and isSymLink() does not.
    if (file.exists() || file.isSymLink())
        return path;
    const QStringList names =
        file.dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (name.compare(file.fileName(), Qt::CaseInsensitive) == 0)
            return file.dir().filePath(name);
    }
    return path;
}
