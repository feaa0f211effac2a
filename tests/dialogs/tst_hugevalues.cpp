/*
 * Tests the task dialog on task values longer than its boxes allow; such values are written into a
 * project file with projectWithTasks and loaded through a project window. One test checks, for
 * each box, what it shows, whether it turns read-only with its note, that keys leave a kept value
 * alone, and that a save that changes only the done mark writes the value back whole. The other
 * saves five unusual tasks twice each and checks that the file comes back byte for byte as
 * written. init gives each test its own program folder. cleanup closes the project window, then
 * checks for windows left open, and only then drops the folder.
 */
#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "document/CrLfText.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace F = ProjectFormat;
using namespace DialogTestSupport;

namespace {

// Words with accents, the characters XML escapes and a no-break space.
const QString Words = QStringLiteral("Gießen & düngen <Beet> \"naïve\"\u00a0café ");
// One character outside the Basic Multilingual Plane, which takes two UTF-16 units, so a cut by
// length can fall between its halves.
const QString Seedling = QStringLiteral("\U0001F331");

// The words repeated to about that length, never ending in half a character.
QString repeatedTo(const QString &words, qsizetype length)
{
    // For example, words of 15 units and a length of 50 give 50 / 15 + 1 = 4 copies, 60 units, cut
    // to the first 50.
    QString text = words.repeated(int(length / words.size()) + 1).left(length);
    // A cut between the two halves of a surrogate pair would leave a lone high half; dropping it
    // makes the text one unit shorter than asked.
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

// What a box shows, with the notes' line breaks as the file stores them.
QString shownText(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->text();
    // Any box that is not a line edit is taken to be the notes box. toRawText keeps the document's
    // own block separators instead of plain LFs, so the conversion sees every break as the box
    // holds it.
    return withCrLfBreaks(qobject_cast<const QPlainTextEdit *>(box)->document()->toRawText());
}

bool isReadOnly(const QWidget *box)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(box))
        return line->isReadOnly();
    return qobject_cast<const QPlainTextEdit *>(box)->isReadOnly();
}

} // namespace

// The task dialog over values longer than its boxes hold, as only a file
// edited by hand can have them: each box shows the start, read-only, says
// so, and the value survives whole.
class TestHugeValues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void overlongValueIsKeptAsItIs_data();
    void overlongValueIsKeptAsItIs();
    void untouchedValuesAreSavedByteForByte();

private:
    std::unique_ptr<frmProject> openFile(const QByteArray &xml);
    // Shows the task dialog over the task in `row`, as Edit does.
    bool openTask(frmTask &dialog, int row);

    // Held by pointer so that each test gets a new folder in init and cleanup can drop it at a
    // chosen moment.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    // Kept as a member so that cleanup can close the window before it checks for windows left
    // open.
    std::unique_ptr<frmProject> m_project;
};

void TestHugeValues::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestHugeValues::cleanup()
{
    // The window goes first so that the check below sees it closed; the folder goes last because
    // it holds the project's file.
    m_project.reset();
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
    m_program.reset();
}

std::unique_ptr<frmProject> TestHugeValues::openFile(const QByteArray &xml)
{
    // The Cyrillic file name also covers project paths outside ASCII.
    if (!TestSupport::writeFile(m_program->project("Жёлуди.tlx"), xml))
        return nullptr;
    return openProject(m_program->project("Жёлуди.tlx"));
}

bool TestHugeValues::openTask(frmTask &dialog, int row)
{
    prepareEdit(*m_project, dialog, row);
    // A failing QVERIFY inside prepareEdit returns only from prepareEdit, so the test's failed
    // flag has to be checked here, before the dialog opens over a task that could not be read.
    return !QTest::currentTestFailed() && openDialog(dialog);
}

void TestHugeValues::overlongValueIsKeptAsItIs_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("kept");     // too long for the box
    QTest::addColumn<QString>("shown"); // what the box shows, line breaks as CR LF
    const QString description = QStringLiteral("txtDescription");
    const QString details = QStringLiteral("txtDetails");

    // Exactly 50 characters, the description box's limit, so the whole value fits.
    const QString fifty = repeatedTo(QStringLiteral("Жёлуди собрать "), 50);
    QTest::newRow("description at its limit") << description << fifty << false << fifty;
    // 51 characters, one over the limit: the box shows the first 50 and keeps the value.
    QTest::newRow("description one over") << description << fifty + "!" << true << fifty;
    const QString emojiAtCut = QString(49, QLatin1Char('a')) + Seedling + "b";
    // 49 units plus a two-unit emoji puts the 50-unit cut inside the pair, so the box shows 49
    // units rather than half a character.
    QTest::newRow("description: emoji at the cut") << description << emojiAtCut << true << QString(49, QLatin1Char('a'));
    // Cut the same way as the shown text, so the box must show the first 50 units of the value.
    QTest::newRow("huge description") << description << repeatedTo(Words, 200000) << true << repeatedTo(Words, 50);

    // 29998 units plus CR LF makes 30000, the notes box's limit.
    const QString full = repeatedTo(Words, 29998) + QStringLiteral("\r\n");
    QTest::newRow("notes at their limit") << details << full << false << full;
    // A lone line break counts two, as Save writes it as CR LF.
    const QString lineFeeds(15000, QLatin1Char('\n'));
    const QString crLfs = QStringLiteral("\r\n").repeated(15000);
    // 15000 LFs count 30000 and fit exactly; each one shows as a CR LF pair.
    QTest::newRow("lone LFs at the limit") << details << lineFeeds << false << crLfs;
    // One more character takes the count to 30001, so the value is kept.
    QTest::newRow("lone LFs one over") << details << lineFeeds + "x" << true << crLfs;
    const QString xs(29999, QLatin1Char('x'));
    // 29999 units plus CR LF makes 30001; half a break cannot be kept, so only the x's show.
    QTest::newRow("notes: CR LF at the cut") << details << xs + QStringLiteral("\r\ny") << true << xs;
    // A paragraph separator also counts as a break of two units and is dropped whole at the cut.
    QTest::newRow("notes: paragraph separator at the cut") << details << xs + QStringLiteral("\u2029y") << true << xs;
    QTest::newRow("notes: emoji at the cut") << details << xs + Seedling << true << xs;
    const QString notes = Words + QStringLiteral("\r\n");
    QTest::newRow("huge notes in lines") << details << repeatedTo(notes, 300000) << true << repeatedTo(notes, 30000);
}

void TestHugeValues::overlongValueIsKeptAsItIs()
{
    QFETCH(QString, box);
    QFETCH(QString, value);
    QFETCH(bool, kept);
    QFETCH(QString, shown);

    // Row 0 is a plain task; row 1 (id 6) carries the value in both description and notes. The
    // counter 7 follows ids 5 and 6.
    const QList<TaskTexts> tasks = {{QStringLiteral("Zäune"), QStringLiteral("Tore")}, {value, value}};
    const QByteArray written = projectWithTasks(tasks, 7);
    m_project = openFile(written);
    QVERIFY(m_project);
    {
        frmTask dialog(*m_project);
        QVERIFY(openTask(dialog, 1));
        auto *field = dialog.findChild<QWidget *>(box);
        QVERIFY(field);
        const QLabel *note = dialog.findChild<QLabel *>(box == QLatin1String("txtDetails") ? "lblDetailsKept"
                                                                                          : "lblDescriptionKept");
        QCOMPARE(shownText(field), shown);
        QCOMPARE(isReadOnly(field), kept);
        QCOMPARE(note->isVisible(), kept);
        // Only a kept box carries an accessible description, so a screen reader announces why the
        // box cannot be edited.
        QCOMPARE(field->accessibleDescription().isEmpty(), !kept);
        // The note's text must fit its label's width, or it would be clipped.
        QVERIFY(note->fontMetrics().horizontalAdvance(note->text()) <= note->width());

        // A key changes only a box that holds the whole value.
        field->setFocus();
        const bool details = box == QLatin1String("txtDetails");
        // Ctrl+End reaches the end of a multi-line document; End alone does that in a one-line
        // box.
        QTest::keyClick(field, Qt::Key_End, details ? Qt::ControlModifier : Qt::NoModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        // In a read-only box Backspace does nothing, so the text still equals shown; in an
        // editable box it removes the last character.
        QCOMPARE(shownText(field) == shown, kept);
        dialog.reject();
    }
    {
        // Save with the done mark changed writes a kept value back whole.
        frmTask dialog(*m_project);
        QVERIFY(openTask(dialog, 1));
        // Ticking the box changes the task, so Save really writes it.
        dialog.findChild<QCheckBox *>("chkComplete")->click();
        QTest::mouseClick(dialog.findChild<QPushButton *>("cmdSave"), Qt::LeftButton);
        QVERIFY(dialog.isHidden());
    }
    // Id 6 is the second task, since projectWithTasks numbers tasks from 5.
    const TaskElement task = m_project->ReturnTaskID(6);
    QCOMPARE(task.AttributeValue(F::Done), QStringLiteral("1"));
    if (kept) {
        const bool details = box == QLatin1String("txtDetails");
        // QVERIFY rather than QCOMPARE, so a failure does not print values hundreds of thousands
        // of characters long.
        QVERIFY(task.AttributeValue(details ? F::Details : F::Description) == value);
    }
    // Column 1 of the list holds the done tick.
    QCOMPARE(m_project->lstProjects->CellCheck(1, 1), 1);
    QVERIFY(m_project->IsProjectDirty());
}

void TestHugeValues::untouchedValuesAreSavedByteForByte()
{
    QString lines;
    // Lines of 60 to 149 units, varied by line % 90, added until the text reaches 300000 units.
    for (int line = 0; lines.size() < 300000; ++line)
        lines += repeatedTo(Words + Seedling, 60 + line % 90) + QStringLiteral("\r\n");
    const QList<TaskTexts> tasks = {
        {repeatedTo(Words + Seedling, 200000), lines + repeatedTo(Words, 50000) + QStringLiteral("\r\n\r\nEnde")},
        {QStringLiteral("Sow beans"), QStringLiteral("Water\r\nfeed")},
        {repeatedTo(QStringLiteral("Zaun "), 60), repeatedTo(QStringLiteral("ÄÖÜ") + Seedling, 40000)},
        {QStringLiteral("Zaun\r\nTor streichen"), QStringLiteral("\r\n")},
        {QString(), QString()},
    };
    // Ids 5 to 9 are in use, so the counter is 10.
    const QByteArray written = projectWithTasks(tasks, 10);
    m_project = openFile(written);
    QVERIFY(m_project);

    // Each task is saved twice, ticked and then cleared again: both saves
    // write every attribute anew.
    for (int row = 0; row < tasks.size(); ++row) {
        // The first save ticks the task and the second clears it again, so Done is back to the 0
        // that was written.
        for (int save = 0; save < 2; ++save) {
            frmTask dialog(*m_project);
            QVERIFY(openTask(dialog, row));
            dialog.findChild<QCheckBox *>("chkComplete")->click();
            QTest::mouseClick(dialog.findChild<QPushButton *>("cmdSave"), Qt::LeftButton);
            QVERIFY(dialog.isHidden());
        }
    }
    // Dirty even though every task ends up as it started, since each save counts as a change.
    QVERIFY(m_project->IsProjectDirty());
    QVERIFY(m_project->XMLProject->SaveToFile(m_project->ProjectFileName));
    // The whole file is compared, so any attribute re-encoded, reordered or cut would show.
    QVERIFY(TestSupport::readFile(m_project->ProjectFileName) == written);
}

QTEST_MAIN(TestHugeValues)
#include "tst_hugevalues.moc"
