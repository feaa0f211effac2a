/*
 * Runs xdg-open on a file without blocking and turns its outcome into a sentence for failed(). One
 * QProcess at a time is kept in m_process, and its finished and errorOccurred signals lead to
 * finish() or to failed(). m_started times each run against ShownAfter.
 */
#include "shell/DesktopOpener.h"

#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

const QString OpenerName = QStringLiteral("xdg-open");

} // namespace

DesktopOpener::DesktopOpener(QObject *parent) : QObject(parent) {}

DesktopOpener::~DesktopOpener()
{
    // Ends only the opener: the program it started runs on by itself.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        // Ended on purpose: nothing to report.
        m_process->disconnect(this);
        m_process->kill();
        m_process->waitForFinished();
    }
}

void DesktopOpener::open(const QString &path)
{
    const QString opener = QStandardPaths::findExecutable(OpenerName);
    if (opener.isEmpty()) {
        emit failed(tr("There is no program to show web pages: %1, which hands files to the desktop's programs, "
                       "is not installed (Debian package xdg-utils).")
                        .arg(OpenerName));
        return;
    }
    // A second open while the opener still runs is dropped without any signal.
    if (m_process && m_process->state() != QProcess::NotRunning)
        return;
    // Frees the opener that ended before; deleting nullptr on the first call does nothing.
    delete m_process;
    m_process = new QProcess(this);
    // A program left running after the opener ends must not write into a
    // pipe that nobody reads any more.
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus status) { finish(exitCode, status == QProcess::CrashExit); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors are not reported here; a crash still reaches finish() through finished with
        // CrashExit.
        if (error == QProcess::FailedToStart)
            emit failed(tr("%1 could not be started: %2").arg(OpenerName, m_process->errorString()));
    });
    m_started.start();
    m_process->start(opener, {QUrl::fromLocalFile(path).toString()});
}

void DesktopOpener::finish(int exitCode, bool crashed)
{
    // An opener that ends after the file was shown reports nothing: a browser closed after 10 s
    // gives no failure, whatever its status.
    if (std::chrono::milliseconds(m_started.elapsed()) >= ShownAfter)
        return;
    if (crashed)
        emit failed(tr("%1 ended unexpectedly.").arg(OpenerName));
    else if (exitCode == NoProgramStatus)
        emit failed(tr("There is no program to show web pages: the desktop has none set for this file."));
    else if (exitCode == LaunchFailedStatus)
        emit failed(tr("The program chosen to show web pages could not be started."));
    else if (exitCode != 0)
        emit failed(tr("%1 ended with status %2.").arg(OpenerName).arg(exitCode));
}
