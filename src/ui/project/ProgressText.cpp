/*
 * Builds the text and the fill share of a project's progress line from its file name and its task
 * counts.
 */
#include "ui/project/ProgressText.h"

#include "document/ProjectFormat.h"
#include "shell/AppPaths.h"

QString ProjectDisplayName(const QString &projectFileName)
{
    QString name = FileNameOf(projectFileName);
    name.remove(QLatin1String(ProjectFormat::Extension), Qt::CaseInsensitive);
    return name;
}

QString PercentText(qint64 done, qint64 total)
{
    if (total <= 0)
        return QStringLiteral("0%");
    // Whole numbers only, so 1 of 8 (12.5) gives 13 and never 12 by a
    // floating-point slip.
    const qint64 percent = (done * 200 + total) / (2 * total);
    return QString::number(percent) + QLatin1Char('%');
}

QString ProgressLine(const QString &projectFileName, qint64 done, qint64 total)
{
    return QStringLiteral("%1 Progress (%2/%3 - %4)")
        .arg(ProjectDisplayName(projectFileName))
        .arg(done)
        .arg(total)
        .arg(PercentText(done, total));
}

double ProgressPercentage(qint64 done, qint64 total)
{
    // With no tasks, the fill is empty, to match "0%".
    return total > 0 ? double(done) / double(total) * 100.0 : 0.0;
}
