/*
 * Runs a three-way merge of project files for the command line and turns the outcome into a status
 * and lines for standard error. All three files are loaded before anything is written, so a
 * failure leaves OURS as it was. The merge result is built into the THEIRS document, which is then
 * saved over OURS, and each conflict becomes one line that says how it was settled.
 */
#include "shell/MergeCommand.h"

#include "document/ProjectDocument.h"
#include "document/ProjectMerge.h"

#include <QFileInfo>

namespace MergeCommand {

namespace {

QString oneLine(const QString &message)
{
    // Paragraph breaks become one space, so a multi-paragraph message still fits on one line of
    // standard error.
    return QString(message).replace(QLatin1String("\n\n"), QLatin1String(" ")).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

Outcome failed(const QString &message)
{
    return {Failed, {QStringLiteral("taskmere: cannot merge: %1 The file OURS is left as it was.").arg(oneLine(message))}};
}

// What the conflict was and how keeping both settled it.
QString lineFor(const MergeConflict &conflict)
{
    switch (conflict.kind) {
    case MergeConflict::Kind::BothChanged:
        return QStringLiteral(
            "taskmere: conflict in task %1 (%2): changed in both; both kept, theirs as a new task right after ours")
            .arg(conflict.taskId)
            .arg(conflict.fieldNames().join(QStringLiteral(", ")));
    case MergeConflict::Kind::RemovedByUs:
        return QStringLiteral("taskmere: conflict in task %1 (%2): removed in ours, changed in theirs; their version kept")
            .arg(conflict.taskId)
            .arg(conflict.fieldNames().join(QStringLiteral(", ")));
    case MergeConflict::Kind::RemovedByThem:
        return QStringLiteral("taskmere: conflict in task %1 (%2): removed in theirs, changed in ours; our version kept")
            .arg(conflict.taskId)
            .arg(conflict.fieldNames().join(QStringLiteral(", ")));
    case MergeConflict::Kind::ProjectName:
        break;
    }
    // ProjectName leaves the switch and ends here; its line shows both project names, taken from
    // mine and theirs.
    return QStringLiteral("taskmere: conflict in the project name: \"%1\" in ours, \"%2\" in theirs; ours kept")
        .arg(conflict.mine->description, conflict.theirs->description);
}

} // namespace

Outcome run(const QString &basePath, const QString &oursPath, const QString &theirsPath)
{
    ProjectDocument ours, theirs, base;
    if (Result loaded = ours.LoadFromFile(oursPath); !loaded)
        return failed(loaded.message());
    if (Result loaded = theirs.LoadFromFile(theirsPath); !loaded)
        return failed(loaded.message());
    const QFileInfo baseFile(basePath);
    // An existing empty BASE file stands for no common version, and the merge then runs against an
    // empty MergeBase. A BASE file that cannot be loaded still ends the merge.
    const bool noBase = baseFile.isFile() && baseFile.size() == 0;
    if (!noBase) {
        if (Result loaded = base.LoadFromFile(basePath); !loaded)
            return failed(loaded.message());
    }
    ProjectMerge merge = ProjectMerge::threeWay(noBase ? MergeBase() : MergeBase::of(base), ours, theirs);
    // THEIRS was read for the merge alone: the result is written over it.
    if (Result built = merge.buildOverTheirs({}, theirs); !built)
        return failed(built.message());
    if (Result written = theirs.SaveToFile(oursPath); !written)
        return failed(written.message());
    // Merged when no conflict was found, and Conflicts when at least one was, even though every
    // conflict was settled by keeping both versions.
    Outcome outcome{merge.conflicts().empty() ? Merged : Conflicts, {}};
    for (const MergeConflict &conflict : merge.conflicts())
        outcome.lines << lineFor(conflict);
    return outcome;
}

} // namespace MergeCommand
