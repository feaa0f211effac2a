#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

// A print server of the test's own (cupsd on a socket in a temporary folder)
// with one PDF printer (cups-pdf) as its default. The machine's own print
// server and printers are never touched, and neither the machine's nor the
// user's print settings reach its clients; everything the server made goes
// when it goes.
class PrivatePrintServer final
{
public:
    PrivatePrintServer();
    ~PrivatePrintServer();
    PrivatePrintServer(const PrivatePrintServer &) = delete;
    PrivatePrintServer &operator=(const PrivatePrintServer &) = delete;

    // Why the server cannot run here (not root, CUPS or cups-pdf missing),
    // or an empty text when it can.
    static QString whyItCannotRun();

    // Starts the server and adds the printer; false with problem() on failure.
    bool start();
    QString problem() const { return m_problem; }

    // Makes this process a client of this server alone: its printers are the
    // only ones seen and its default is the default, whatever the user's
    // ~/.cups/lpoptions, the machine's lpoptions, LPDEST or PRINTER say.
    // Call it before the process first asks for a printer: the print
    // library reads these settings once per thread.
    void serveThisProcess() const;

    QString socketPath() const;
    QString printerName() const { return m_printerName; }
    // Where the printer puts the PDF file of each job.
    QString outputFolder() const;
    // Where cups-pdf reads this printer's settings from (outside our folder).
    QString printerSettingsFile() const;

    // The jobs the server has not finished, and those it has.
    QStringList pendingJobs() const;
    QStringList completedJobs() const;

    // Removes the printer and stops the server.
    void stop();

private:
    // The variables a client of this server runs with: a home and a settings
    // folder of the server's own, so that no lpoptions or client.conf but
    // its own is read.
    QProcessEnvironment clientEnvironment() const;
    bool runClient(const QString &program, const QStringList &arguments, QString *output = nullptr) const;
    QStringList jobs(const QString &which) const;

    QTemporaryDir m_root;
    QString m_printerName;
    QString m_instance;
    QProcess m_daemon;
    QString m_problem;
};
