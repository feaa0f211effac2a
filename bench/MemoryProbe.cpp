/*
 * Runs in a child process and reports how much resident memory opening a project adds, read from
 * the kernel's /proc/self/status. An empty project's resident size is taken as the base and the
 * peak counter restarted. Then the Open command loads the real project, with its file dialog
 * answered in advance, and the peak after painting is printed beside the base.
 */
#include "MemoryProbe.h"

#include "BenchFailure.h"
#include "LoadedWindow.h"

#include "document/ProjectMerge.h"
#include "ui/controls/Prompts.h"
#include "ui/project/frmProject.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// A "Vm..." line of /proc/self/status, in KiB.
qint64 statusKiB(const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        FailBench(QStringLiteral("cannot read /proc/self/status"));
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    FailBench(QStringLiteral("no %1 in /proc/self/status").arg(QString::fromLatin1(field)));
}

// Lets the peak start again from the present size, so the start-up's own
// peak cannot hide the project's (Linux 4.0 and later; harmless elsewhere).
void resetPeak()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    if (clearRefs.open(QIODevice::WriteOnly))
        clearRefs.write("5");
}

} // namespace

int RunMemoryProbe(const QString &emptyPath, const QString &path, bool keepMergeBase)
{
    RequireFile(path);
    LoadedWindow loaded(emptyPath);
    const qint64 base = statusKiB("VmRSS");
    resetPeak();

    Prompts::answerFileDialogsWith([&path](const Prompts::FileRequest &) { return path; });
    ActionCaptioned(loaded.window(), QStringLiteral("&Open Project")).trigger();
    loaded.window().repaint();
    QCoreApplication::processEvents();
    if (loaded.window().ProjectFileName != path)
        FailBench(QStringLiteral("the Open command did not open %1").arg(path));
    // Held until the figures are printed, so the peak includes the base of a merge when one is
    // asked for.
    const MergeBase kept = keepMergeBase ? MergeBase::of(*loaded.window().XMLProject) : MergeBase();

    std::printf("%lld %lld\n", static_cast<long long>(base), static_cast<long long>(statusKiB("VmHWM")));
    return 0;
}
