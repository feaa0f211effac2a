#include "PrivatePrintServer.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "ui/controls/Prompts.h"
#include "ui/project/frmProject.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Ctrl+P with a default printer: the job goes there without a question.
// The printer is a PDF printer on a print server of this test's own, which
// wins over a user's and a machine's own choice of default printer.
class TestPrinterJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void printGoesToTheDefaultPrinterUnasked();

private:
    void nameAnotherDefaultPrinterEverywhere();

    QTemporaryDir m_ownSettings;
    std::unique_ptr<PrivatePrintServer> m_server;
    QString m_settingsFile;
};

// What a user who prints elsewhere has: a default printer this test's server
// does not know, named in ~/.cups/lpoptions, in the machine's lpoptions and in
// LPDEST and PRINTER. Any one of them, if read, would leave no default printer.
void TestPrinterJob::nameAnotherDefaultPrinterEverywhere()
{
    QVERIFY(m_ownSettings.isValid());
    const QByteArray lpoptions = "Default SomeOtherPrinter\n";
    const QString home = m_ownSettings.filePath(QStringLiteral("home"));
    const QString machine = m_ownSettings.filePath(QStringLiteral("etc-cups"));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/.cups")) && QDir().mkpath(machine));
    QVERIFY(TestSupport::writeFile(home + QStringLiteral("/.cups/lpoptions"), lpoptions));
    QVERIFY(TestSupport::writeFile(machine + QStringLiteral("/lpoptions"), lpoptions));
    qputenv("HOME", QFile::encodeName(home));
    qputenv("CUPS_SERVERROOT", QFile::encodeName(machine));
    qputenv("LPDEST", "SomeOtherPrinter");
    qputenv("PRINTER", "SomeOtherPrinter");
}

void TestPrinterJob::initTestCase()
{
    if (const QString reason = PrivatePrintServer::whyItCannotRun(); !reason.isEmpty())
        QSKIP(qPrintable(QStringLiteral("printing to a printer is not tested: ") + reason));
    nameAnotherDefaultPrinterEverywhere();
    if (QTest::currentTestFailed())
        return;
    m_server = std::make_unique<PrivatePrintServer>();
    m_settingsFile = m_server->printerSettingsFile();
    if (!m_server->start())
        QSKIP(qPrintable(QStringLiteral("printing to a printer is not tested: ") + m_server->problem()));
    m_server->serveThisProcess();
}

void TestPrinterJob::cleanupTestCase()
{
    if (!m_server)
        return;
    const QString root = QFileInfo(m_server->outputFolder()).path();
    m_server.reset();
    // Nothing is left behind: no server folder, no printer settings.
    QVERIFY(!QFileInfo::exists(root));
    QVERIFY(!QFileInfo::exists(m_settingsFile));
}

void TestPrinterJob::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    QVERIFY(QApplication::topLevelWidgets().isEmpty());
    QCOMPARE(unanswered, QStringList());
}

void TestPrinterJob::printGoesToTheDefaultPrinterUnasked()
{
    TestSupport::ProgramFolder program;
    // Several tasks, some done, texts outside ASCII: enough to fill two pages.
    const int tasks = 80;
    QByteArray xml = "<TaskmereProject ProjectName=\"Gartenpläne\" NextTaskID=\"81\">\n";
    for (int id = 1; id <= tasks; ++id)
        xml += "<Task Description=\"Beet " + QByteArray::number(id) + " umgraben\" Details=\"Spaten, Grüße\" Done=\""
               + (id % 4 == 0 ? "1" : "0") + "\" TaskID=\"" + QByteArray::number(id) + "\"/>\n";
    xml += "</TaskmereProject>\n";
    const QString projectFile = program.project(QStringLiteral("Gartenpläne.tlx"));
    QVERIFY(TestSupport::writeFile(projectFile, xml));
    frmProject *window = WindowSupport::openProjectWindow(projectFile);
    QVERIFY(window);
    const QByteArray document = window->XMLProject->ToBytes();

    // Seen as the default, so Ctrl+P cannot open a file dialog.
    QCOMPARE(Prompts::defaultPrinterName(), m_server->printerName());
    WindowSupport::MessageBoxAnswerer answerer;
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));
    QVERIFY(answerer.shown().isEmpty());
    QVERIFY(!QApplication::activeModalWidget());

    // The server converts the job to a PDF file.
    QDir out(m_server->outputFolder());
    const bool done = QTest::qWaitFor(
        [&] { return m_server->pendingJobs().isEmpty() && !out.entryList({QStringLiteral("*.pdf")}, QDir::Files).isEmpty(); },
        120000);
    QVERIFY2(done, qPrintable(QStringLiteral("the job did not end as a PDF file: ") + m_server->pendingJobs().join(u';')));
    QCOMPARE(m_server->completedJobs().size(), 1);
    const QStringList pdfs = out.entryList({QStringLiteral("*.pdf")}, QDir::Files);
    QCOMPARE(pdfs.size(), 1);

    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), out.filePath(pdfs.constFirst()), QStringLiteral("-")});
    QVERIFY(pdftotext.waitForFinished(30000));
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    QVERIFY2(text.split(QLatin1Char('\f'), Qt::SkipEmptyParts).size() > 1, "80 tasks fill more than one page");
    QVERIFY2(text.contains(QStringLiteral("Gartenpläne Progress (20/80 - 25%)")), qPrintable(text.left(400)));
    for (int id = 1; id <= tasks; ++id) {
        const QRegularExpression row(QStringLiteral("Beet %1 umgraben").arg(id));
        QVERIFY2(text.contains(row), qPrintable(QStringLiteral("Beet %1 missing").arg(id)));
    }
    // Printing changes neither the document nor its state, and leaves no file beside the project.
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QVERIFY(!window->IsProjectDirty());
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files), QStringList{QStringLiteral("Gartenpläne.tlx")});
}

QTEST_MAIN(TestPrinterJob)
#include "tst_printerjob.moc"
