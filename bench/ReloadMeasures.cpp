#include "ReloadMeasures.h"

#include "BenchFailure.h"
#include "GeneratedProject.h"
#include "LoadedWindow.h"
#include "Targets.h"
#include "Timing.h"
#include "WindowMeasures.h"

#include "document/ProjectDocument.h"
#include "ui/project/frmProject.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdio>

namespace ReloadMeasures {

namespace {

constexpr int Runs = 7;

// Another machine's day of work on every hundredth task: ticks and edits.
QByteArray changedElsewhere(const QString &path)
{
    ProjectDocument document;
    if (const Result loaded = document.LoadFromFile(path); !loaded)
        FailBench(loaded.message());
    for (int id = 1; id <= document.ChildCount(); id += 100) {
        const Result changed = id % 300 == 1 ? document.RewriteTask(id, {QStringLiteral("Anderswo geändert %1").arg(id), QString(), 0})
                                             : document.SetTaskDone(id, 1);
        if (!changed)
            FailBench(changed.message());
    }
    return document.ToBytes();
}

// What a sync tool does: a new file renamed over the old one.
void replaceFile(const QString &path, const QByteArray &bytes)
{
    const QString fresh = path + QStringLiteral(".sync");
    QFile file(fresh);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        FailBench(QStringLiteral("could not write %1").arg(fresh));
    file.close();
    QFile::remove(path);
    if (!QFile::rename(fresh, path))
        FailBench(QStringLiteral("could not put %1 in place").arg(path));
}

// The window gets the focus, which makes it look at its file, and the
// events run until the change it took in is on its history.
double reloadMs(const QString &path, const QByteArray &original, const QByteArray &elsewhere)
{
    replaceFile(path, original);
    LoadedWindow loaded(path);
    QUndoStack &history = *loaded.window().findChild<QUndoStack *>();
    replaceFile(path, elsewhere);
    return Timing::timeMs([&] {
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&loaded.window(), &activated);
        while (history.count() == 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    });
}

} // namespace

Figures Measure(int tasks)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        FailBench(QStringLiteral("cannot make a temporary folder"));
    std::fprintf(stderr, "taskmere-bench: reload (%d tasks)\n", tasks);
    const QString path = WriteGeneratedProject(folder.path(), tasks);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        FailBench(QStringLiteral("could not read %1").arg(path));
    const QByteArray original = file.readAll();
    const QByteArray elsewhere = changedElsewhere(path);

    std::vector<double> open, reload;
    // Interleaved with the open, so both see the same state of caches and memory.
    for (int run = 0; run < Runs; ++run) {
        replaceFile(path, original);
        open.push_back(WindowMeasures::openMs(path));
        reload.push_back(reloadMs(path, original, elsewhere));
    }
    Figures figures;
    figures.tasks = tasks;
    figures.open = Timing::median(open);
    figures.reload = Timing::median(reload);
    return figures;
}

void PrintFigures(const Figures &figures)
{
    std::printf("| reload, %d tasks, 1%% changed on disk, nothing unsaved (median) | ms |\n|---|---:|\n", figures.tasks);
    std::printf("| open: LoadProject | %.3f |\n", figures.open);
    std::printf("| reload: focus to the new tasks in the list | %.3f |\n\n", figures.reload);
}

bool PrintTargets(const Figures &figures)
{
    return printTarget("reload-outside-change-vs-open", figures.reload / figures.open, 1.3, ratio);
}

} // namespace ReloadMeasures
