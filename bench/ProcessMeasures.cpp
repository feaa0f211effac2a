/*
 * Runs programs in child processes for the figures that must not share this process's history: the
 * start-up time of a copied program, and memory read by this same benchmark started in its memory
 * mode. Both go through runToEnd, which waits at most a minute and hands back the child's standard
 * output. A timeout, a crash or a nonzero exit fails the benchmark. OnOneProcessor pins this
 * process to its current processor while it lives, and children started meanwhile inherit that
 * pinning.
 */
#include "ProcessMeasures.h"

#include "BenchFailure.h"
#include "Timing.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

namespace ProcessMeasures {

namespace {

constexpr int ChildTimeoutMs = 60000;

// The child's standard output; its messages go to the benchmark's own stderr.
QByteArray runToEnd(QProcess &process)
{
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start();
    if (!process.waitForFinished(ChildTimeoutMs)) {
        process.kill();
        // Waits again after the kill so the child is reaped before the benchmark fails.
        process.waitForFinished();
        FailBench(QStringLiteral("%1 did not end within %2 s").arg(process.program()).arg(ChildTimeoutMs / 1000));
    }
    const QByteArray output = process.readAll();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        FailBench(QStringLiteral("%1 failed (exit %2)").arg(process.program()).arg(process.exitCode()));
    return output;
}

} // namespace

QString CopyIntoOwnFolder(const QString &program, const QString &folder)
{
    QDir().mkpath(folder);
    const QString copy = QDir(folder).filePath(QFileInfo(program).fileName());
    // QFile::copy does not overwrite an existing file, so a copy from an earlier run is removed
    // first.
    QFile::remove(copy);
    if (!QFile::copy(program, copy))
        FailBench(QStringLiteral("could not copy %1 to %2").arg(program, folder));
    return copy;
}

#ifdef Q_OS_LINUX
OnOneProcessor::OnOneProcessor()
{
    cpu_set_t allowed;
    const int current = sched_getcpu();
    // If the current processor or the allowed set cannot be read, nothing changes and m_before
    // stays empty, so the destructor does nothing.
    if (current < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed))
            m_before.push_back(cpu);
    }
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(current, &one);
    // When pinning fails, clearing the list keeps the destructor from setting an affinity that was
    // never changed.
    if (sched_setaffinity(0, sizeof one, &one) != 0)
        m_before.clear();
}

OnOneProcessor::~OnOneProcessor()
{
    if (m_before.empty())
        return;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    for (const int cpu : m_before)
        CPU_SET(cpu, &allowed);
    sched_setaffinity(0, sizeof allowed, &allowed);
}
#else
OnOneProcessor::OnOneProcessor() = default;
OnOneProcessor::~OnOneProcessor() = default;
#endif

double StartupMs(const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TASKMERE_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProgram(program);
    process.setWorkingDirectory(QFileInfo(program).absolutePath());
    const Timing::Clock::time_point start = Timing::Clock::now();
    runToEnd(process);
    return Timing::msBetween(start, Timing::Clock::now());
}

MemorySample MemoryKiB(const QString &emptyPath, const QString &path, bool keepMergeBase)
{
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({keepMergeBase ? QStringLiteral("--memory-with-merge-base") : QStringLiteral("--memory"), emptyPath, path});
    const QList<QByteArray> fields = runToEnd(process).trimmed().split(' ');
    bool baseOk = false;
    bool peakOk = false;
    // A missing field reads as an empty value, which fails conversion, so output of fewer than two
    // numbers is caught below.
    const MemorySample sample{fields.value(0).toLongLong(&baseOk), fields.value(1).toLongLong(&peakOk)};
    if (!baseOk || !peakOk)
        FailBench(QStringLiteral("the memory probe gave no figures"));
    return sample;
}

} // namespace ProcessMeasures
