/*
 * Prints ListControl lists, and a bare ListPrinter, into PDF files and reads the text back with
 * pdftotext to check titles, pages, wrapping and row order. printToPdf sets up a high-resolution
 * QPrinter in PDF mode and hands it to PrintList. printedText adds logging of the Result message
 * and returns empty text on failure, so a failed print shows up as failed text checks. All tests
 * write into one temporary folder owned by the test object.
 */
#include "WindowSupport.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/ListPrinter.h"
#include "ui/controls/TaskListModel.h"

#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Kind = ListControl::Kind;

namespace {

const QString kTitle = QStringLiteral("/home/gardener/Projects/Garden Plan.tlx");
const QString kSubTitle = QStringLiteral("Garden Plan Progress (67/200 - 34%)");

// The text of a PDF as poppler reads it back, pages ended by form feeds.
QString pdfText(const QString &pdfPath)
{
    // When pdftotext is not on the PATH the result is empty, so the tests fail on their text
    // checks instead of stopping.
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) {
        qWarning("pdftotext is missing: install poppler-utils");
        return {};
    }
    QProcess process;
    // -layout keeps the page layout in the text and "-" sends it to standard output, which is read
    // back below.
    process.start(pdftotext, {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    // A run that times out or exits with an error gives empty text as well.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Prints the list into a PDF file, as the program does where there is no printer.
Result printToPdf(const ListControl &list, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return list.PrintList(printer);
}

// Prints the list into a PDF and gives back its text.
QString printedText(const ListControl &list, const QTemporaryDir &folder)
{
    // Each test writes the same file name, so a later print replaces the earlier one.
    const QString path = folder.filePath(QStringLiteral("list.pdf"));
    const Result printed = printToPdf(list, path);
    if (!printed) {
        qWarning("%s", qPrintable(printed.message()));
        return {};
    }
    return pdfText(path);
}

} // namespace

class TestListPrinter : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyRowInOrderUnderTheTitlesOfEachPage_data();
    void everyRowInOrderUnderTheTitlesOfEachPage();
    void longTextsWrapWithoutLoss();
    void failureNamesTheOutputFile();
    void paintsOntoAnyPagedDevice();

private:
    QTemporaryDir m_folder;
};

void TestListPrinter::cleanup()
{
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

void TestListPrinter::everyRowInOrderUnderTheTitlesOfEachPage_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("firstColumn");

    // Task rows get a leading '|' in the text given to AddRow, project rows none. The printed text
    // is searched without it in both cases.
    QTest::newRow("tasks") << Kind::Tasks << "|";
    QTest::newRow("projects") << Kind::Projects << "";
}

void TestListPrinter::everyRowInOrderUnderTheTitlesOfEachPage()
{
    QFETCH(Kind, kind);
    QFETCH(QString, firstColumn);

    ListControl list(kind, QString());
    QStringList rows;
    // Numbers are zero-padded to three digits, so no row text is found inside another: an unpadded
    // "Row 1" would also match within "Row 10".
    for (int row = 0; row < 200; ++row) {
        rows.append(QStringLiteral("Row %1 of the plan").arg(row, 3, 10, QLatin1Char('0')));
        list.AddRow(firstColumn + rows.last());
        list.SetCellCheck(row, 1, row % 3 == 0 ? 1 : 0);
    }
    list.SetPrintTitle(kTitle);
    list.SetPrintSubTitle(kSubTitle);

    const QString text = printedText(list, m_folder);
    // pdftotext ends each page with a form feed, so the count equals the page count, and every
    // page must carry the title and subtitle once.
    const qsizetype pages = text.count(QLatin1Char('\f'));
    QVERIFY2(pages > 1, qPrintable(QStringLiteral("%1 page(s)").arg(pages)));
    QCOMPARE(text.count(kTitle), pages);
    QCOMPARE(text.count(kSubTitle), pages);

    // Spacing is poppler's guess; the words and their order are what count.
    const QString words = text.simplified();
    // Each search starts just after the previous match, so a row found earlier in the text than
    // its predecessor fails as out of order.
    qsizetype from = 0;
    for (const QString &row : rows) {
        const qsizetype at = words.indexOf(row, from);
        QVERIFY2(at >= 0, qPrintable(row + QStringLiteral(" is missing or out of order")));
        from = at + row.size();
    }
}

void TestListPrinter::longTextsWrapWithoutLoss()
{
    // 120 words w000 to w119 in one row make a text far wider than a page line.
    QStringList words;
    for (int word = 0; word < 120; ++word)
        words.append(QStringLiteral("w%1").arg(word, 3, 10, QLatin1Char('0')));
    ListControl list(Kind::Tasks, QString());
    list.AddRow(QLatin1Char('|') + words.join(QLatin1Char(' ')));
    list.AddRow(QStringLiteral("|after the long one"));
    list.SetPrintTitle(kTitle);

    const QString text = printedText(list, m_folder);
    // More than four line breaks in a two-row print can only come from wrapping. simplified() then
    // rejoins the wrapped lines with single spaces, so every word and the next row must follow
    // intact.
    QVERIFY2(text.count(QLatin1Char('\n')) > 4, "the long text was not wrapped");
    QVERIFY(text.simplified().contains(words.join(QLatin1Char(' ')) + QStringLiteral(" after the long one")));
}

void TestListPrinter::failureNamesTheOutputFile()
{
    // The folder does not exist, so writing the PDF fails, and the Result's message must name the
    // path the user asked for.
    const QString path = m_folder.filePath(QStringLiteral("no such folder/list.pdf"));
    ListControl list(Kind::Tasks, QString());
    list.AddRow(QStringLiteral("|Prune"));

    const Result printed = printToPdf(list, path);
    QVERIFY(!printed.ok());
    QVERIFY2(printed.message().contains(path), qPrintable(printed.message()));
}

// The pages are painted onto whatever paged device is given, here a PDF
// writer with none of a printer's set-up.
void TestListPrinter::paintsOntoAnyPagedDevice()
{
    TaskListModel rows(TaskListModel::Columns::CheckAndText);
    rows.appendRow(u8"Tomaten gießen", 1, 1);
    rows.appendRow(u8"Полить грядки", 0, 2);
    const QString path = m_folder.filePath(QStringLiteral("written.pdf"));
    QPdfWriter writer(path);

    QCOMPARE(ListPrinter(rows, kTitle, kSubTitle).paint(writer), ListPrinter::Outcome::Painted);
    const QString text = pdfText(path).simplified();
    QVERIFY2(text.contains(kTitle) && text.contains(QStringLiteral("Tomaten gießen"))
                 && text.contains(QStringLiteral("Полить грядки")),
             qPrintable(text));
}

QTEST_MAIN(TestListPrinter)
#include "tst_listprinter.moc"
