#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>

class QProcess;

// Hands a file to the desktop's opener (xdg-open), which shows it in the
// program the user chose for its type, and tells whether that worked. The
// opener waits for programs that stay in front, so it runs without blocking
// the windows; one still running when this object goes is ended, while the
// program it started stays open.
class DesktopOpener final : public QObject
{
    Q_OBJECT

public:
    explicit DesktopOpener(QObject *parent = nullptr);
    ~DesktopOpener() override;

    // Starts opening the file; failed() follows when it cannot be shown.
    void open(const QString &path);

    // The opener's exit status for "no program for this type" and "that
    // program could not be started".
    static constexpr int NoProgramStatus = 3;
    static constexpr int LaunchFailedStatus = 4;
    // Without a desktop of its own, the opener runs the browser and waits
    // for it; a browser that cannot start ends well within this time. An
    // opener still running by then has the file shown, so its end, whatever
    // its status (a browser closed or killed), is no failure to show it.
    static constexpr std::chrono::milliseconds ShownAfter{3000};

signals:
    // Why the file was not shown, as a sentence for the user.
    void failed(const QString &why);

private:
    void finish(int exitCode, bool crashed);

    QProcess *m_process = nullptr;
    QElapsedTimer m_started;
};
