/*
 * Runs a private cupsd for tests. The constructor makes a temporary folder and takes a cups-pdf
 * instance name from that folder's random suffix. start() writes the server's two settings files
 * and cups-pdf's instance file, launches cupsd on a Unix socket in the folder, waits for the
 * socket, then adds the PDF printer and makes it the default. Every client program, and this
 * process through serveThisProcess(), runs with clientEnvironment(), which points at the socket
 * and at a settings folder and home of the server's own. stop(), also called by the destructor,
 * removes the printer, ends the daemon and deletes the instance file from /etc/cups.
 */
#include "PrivatePrintServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Fixed system locations; whyItCannotRun() checks that these exist before start() relies on them.
const QString Daemon = QStringLiteral("/usr/sbin/cupsd");
const QString PdfBackend = QStringLiteral("/usr/lib/cups/backend/cups-pdf");
const QString PdfPrinterDescription = QStringLiteral("/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd");
// cups-pdf reads each instance's settings from here, whatever the server's folders.
const QString PdfSettingsFolder = QStringLiteral("/etc/cups");

// Opening for writing truncates any earlier content; write returns -1 on error, so any count of 0
// or more counts as success.
bool writeText(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0;
}

} // namespace

// QTemporaryDir replaces XXXXXX with random characters and creates the folder, or reports it
// invalid.
PrivatePrintServer::PrivatePrintServer()
    : m_root(QDir::tempPath() + QStringLiteral("/taskmere-print-XXXXXX"))
{
    // The last '-' section is the random suffix: taskmere-print-a1B2c3 gives a1B2c3, so each
    // server gets its own cups-pdf instance and its own settings file.
    const QString unique = QFileInfo(m_root.path()).fileName().section(QLatin1Char('-'), -1);
    m_printerName = QStringLiteral("TaskmereTestPDF");
    m_instance = QStringLiteral("taskmere-test-") + unique;
}

PrivatePrintServer::~PrivatePrintServer()
{
    stop();
}

// The checks run in order: root first, then the three files, then the tools, then /etc/cups. The
// first failure's reason is returned, so a test can skip with it.
QString PrivatePrintServer::whyItCannotRun()
{
    if (geteuid() != 0)
        return QStringLiteral("the PDF printer's backend runs only under a print server started as root");
    for (const QString &file : {Daemon, PdfBackend, PdfPrinterDescription}) {
        if (!QFileInfo::exists(file))
            return file + QStringLiteral(" is missing: install cups and printer-driver-cups-pdf (./scripts/setup.sh)");
    }
    for (const char *tool : {"lpadmin", "lpstat", "pdftotext"}) {
        // Only /usr/sbin and /usr/bin are searched, not PATH.
        if (QStandardPaths::findExecutable(QLatin1String(tool), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin")})
                .isEmpty())
            return QLatin1String(tool) + QStringLiteral(" is missing (./scripts/setup.sh installs it)");
    }
    // start() writes the instance file there, so this folder must be writable.
    if (!QFileInfo(PdfSettingsFolder).isWritable())
        return PdfSettingsFolder + QStringLiteral(" is not writable, so the PDF printer cannot be given its folder");
    return QString();
}

QString PrivatePrintServer::socketPath() const
{
    return m_root.filePath(QStringLiteral("cups.sock"));
}

QString PrivatePrintServer::outputFolder() const
{
    return m_root.filePath(QStringLiteral("out"));
}

QString PrivatePrintServer::printerSettingsFile() const
{
    // The instance taskmere-test-a1B2c3 gives /etc/cups/cups-pdf-taskmere-test-a1B2c3.conf. The
    // device URI cups-pdf:/taskmere-test-a1B2c3 in start() names the same instance.
    return PdfSettingsFolder + QStringLiteral("/cups-pdf-") + m_instance + QStringLiteral(".conf");
}

bool PrivatePrintServer::start()
{
    if (!m_root.isValid()) {
        m_problem = QStringLiteral("no temporary folder for the print server");
        return false;
    }
    const QString root = m_root.path();
    // The server's filters run as the user lp, which must reach the folders.
    QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                    | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    // cups-files.conf names the first four, the instance file names out, pdf-spool, log and tmp,
    // and clientEnvironment() uses client and client-home.
    for (const char *folder : {"spool", "cache", "state", "log", "out", "pdf-spool", "tmp", "client", "client-home"})
        QDir(root).mkpath(QLatin1String(folder));
    // A world-writable scratch folder, as /tmp is (sticky bit included).
    ::chmod(QFile::encodeName(m_root.filePath(QStringLiteral("tmp"))).constData(), 01777);

    // && stops at the first file that fails. cupsd.conf listens only on the socket and allows
    // every request; cups-files.conf roots all of the server's state in the folder; the third file
    // goes to /etc/cups and points cups-pdf's output back into the folder.
    const bool written =
        writeText(m_root.filePath(QStringLiteral("cupsd.conf")),
                  QStringLiteral("Listen %1\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n")
                      .arg(socketPath()))
        && writeText(m_root.filePath(QStringLiteral("cups-files.conf")),
                     QStringLiteral("ServerRoot %1\nRequestRoot %1/spool\nTempDir %1/tmp\nCacheDir %1/cache\n"
                                    "StateDir %1/state\nErrorLog %1/log/error_log\nAccessLog %1/log/access_log\n"
                                    "PageLog %1/log/page_log\n")
                         .arg(root))
        && writeText(printerSettingsFile(), QStringLiteral("Out %1/out\nSpool %1/pdf-spool\nLog %1/log\nGSTmp %1/tmp\n").arg(root));
    if (!written) {
        m_problem = QStringLiteral("cannot write the print server's settings");
        return false;
    }

    // The daemon gets the same environment as the clients, so no outside print settings reach it.
    m_daemon.setProcessEnvironment(clientEnvironment());
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    // -f keeps cupsd in the foreground, so QProcess owns it and stop() can terminate it; -c and -s
    // name the two files just written.
    m_daemon.start(Daemon, {QStringLiteral("-f"), QStringLiteral("-c"), m_root.filePath(QStringLiteral("cupsd.conf")),
                            QStringLiteral("-s"), m_root.filePath(QStringLiteral("cups-files.conf"))});
    if (!m_daemon.waitForStarted(10000)) {
        m_problem = QStringLiteral("cupsd did not start: ") + m_daemon.errorString();
        return false;
    }
    // Waits up to 30 s for the socket file and stops early if cupsd exits. The second state test
    // tells an exit from success, and the merged output then gives cupsd's reason.
    if (!QTest::qWaitFor([this] { return QFileInfo::exists(socketPath()) || m_daemon.state() != QProcess::Running; },
                         30000)
        || m_daemon.state() != QProcess::Running) {
        m_problem = QStringLiteral("cupsd did not open its socket: ") + QString::fromLocal8Bit(m_daemon.readAll());
        return false;
    }
    // Rendered by pdftocairo on its way to cups-pdf, the text keeps its
    // Unicode map, so pdftotext reads back what was printed.
    QString output;
    // The first lpadmin adds the printer, enables it (-E) on the instance's device and gives it
    // the cups-pdf description; the second makes it the default. Both write into the same output,
    // so problem() shows the output of the last call that ran.
    if (!runClient(QStringLiteral("lpadmin"),
                   {QStringLiteral("-h"), socketPath(), QStringLiteral("-p"), m_printerName, QStringLiteral("-E"),
                    QStringLiteral("-v"), QStringLiteral("cups-pdf:/") + m_instance, QStringLiteral("-P"),
                    PdfPrinterDescription, QStringLiteral("-o"), QStringLiteral("pdftops-renderer-default=pdftocairo")},
                   &output)
        || !runClient(QStringLiteral("lpadmin"), {QStringLiteral("-h"), socketPath(), QStringLiteral("-d"), m_printerName},
                      &output)) {
        m_problem = QStringLiteral("the PDF printer could not be added: ") + output;
        return false;
    }
    return true;
}

QProcessEnvironment PrivatePrintServer::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    environment.insert(QStringLiteral("CUPS_SERVERROOT"), m_root.filePath(QStringLiteral("client")));
    environment.insert(QStringLiteral("HOME"), m_root.filePath(QStringLiteral("client-home")));
    // Either variable would name a printer other than this server's default.
    environment.remove(QStringLiteral("LPDEST"));
    environment.remove(QStringLiteral("PRINTER"));
    return environment;
}

void PrivatePrintServer::serveThisProcess() const
{
    const QProcessEnvironment environment = clientEnvironment();
    // Only these three variables are copied into this process; the rest of its environment stays
    // as it is.
    for (const char *name : {"CUPS_SERVER", "CUPS_SERVERROOT", "HOME"})
        qputenv(name, QFile::encodeName(environment.value(QLatin1String(name))));
    qunsetenv("LPDEST");
    qunsetenv("PRINTER");
}

// Success needs the client to finish within 30 s, exit normally and return 0. The output is read
// even when it fails, so callers can report it.
bool PrivatePrintServer::runClient(const QString &program, const QStringList &arguments, QString *output) const
{
    QProcess client;
    client.setProcessEnvironment(clientEnvironment());
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(program, arguments);
    const bool finished = client.waitForFinished(30000);
    if (output)
        *output = QString::fromLocal8Bit(client.readAll());
    return finished && client.exitStatus() == QProcess::NormalExit && client.exitCode() == 0;
}

QStringList PrivatePrintServer::jobs(const QString &which) const
{
    QString output;
    // Success is not checked; the result is the non-empty lines lpstat printed, one per job, or an
    // empty list when it printed nothing.
    runClient(QStringLiteral("lpstat"), {QStringLiteral("-h"), socketPath(), QStringLiteral("-W"), which, QStringLiteral("-o")},
              &output);
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QStringList PrivatePrintServer::pendingJobs() const
{
    return jobs(QStringLiteral("not-completed"));
}

QStringList PrivatePrintServer::completedJobs() const
{
    return jobs(QStringLiteral("completed"));
}

// Only a running daemon is asked to drop the printer and is then terminated, with kill after 15 s
// if it has not exited. The instance file is removed in every case, because start() may have
// written it before failing. A second call is harmless.
void PrivatePrintServer::stop()
{
    if (m_daemon.state() == QProcess::Running) {
        runClient(QStringLiteral("lpadmin"), {QStringLiteral("-h"), socketPath(), QStringLiteral("-x"), m_printerName});
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(15000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    QFile::remove(printerSettingsFile());
}
