/*
 * Builds the text of a message box for a failed file action, with the path in native separators.
 */
#include "document/FileProblem.h"

#include <QDir>

namespace {

QString sentence(QString reason)
{
    // An empty reason stays empty, so the message then ends after the blank line.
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
