#include "DialogTestSupport.h"
#include "TestSupport.h"
#include "document/ProjectFormat.h"
#include "ui/controls/LimitedTextEdit.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"

#include <QClipboard>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>
#include <QTextBlock>

namespace F = ProjectFormat;
using namespace DialogTestSupport;

namespace {

enum class Edit { Type, Backspace, Delete, DeleteSelection, Enter };

// Words with accents, the characters XML escapes and a no-break space.
const QString Words = QStringLiteral("Gießen & düngen <Beet> \"naïve\"\u00a0café ");

// The words repeated to about that length, never ending in half a character.
QString repeatedTo(const QString &words, qsizetype length)
{
    QString text = words.repeated(int(length / words.size()) + 1).left(length);
    if (text.back().isHighSurrogate())
        text.chop(1);
    return text;
}

// Notes of a first line and one long paragraph, which the box cuts into
// blocks; `cut` is where in the text its first cut falls.
struct CutNotes
{
    CutNotes()
        : text(QStringLiteral("Erste Zeile\r\n") + repeatedTo(Words, 5000)),
          cut(int(text.lastIndexOf(QLatin1Char(' '), FirstLine + TextBlockLength - 1)) + 1)
    {
    }
    static constexpr int FirstLine = 13; // "Erste Zeile" and its CR LF
    static constexpr int TextBlockLength = 2000;

    // Where a place in the text is in the box: the line break is one
    // character there, and the cut is one where the text has none.
    int boxPosition(int textPosition) const
    {
        return textPosition < FirstLine ? textPosition : textPosition < cut ? textPosition - 1 : textPosition;
    }

    QString text;
    int cut;
};

LimitedTextEdit *textBox(frmTask &dialog, const QString &name)
{
    return dialog.findChild<LimitedTextEdit *>(name);
}

void placeCursor(LimitedTextEdit *box, int from, int to)
{
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
}

} // namespace

Q_DECLARE_METATYPE(Edit)

// The task dialog over values far beyond its limits, as a file edited by
// hand can hold them: they survive whole, and editing them works anywhere.
class TestHugeValues : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void untouchedValuesAreSavedByteForByte();
    void editingAtACutChangesOnlyTheText_data();
    void editingAtACutChangesOnlyTheText();
    void copyingGivesTheText_data();
    void copyingGivesTheText();
    void raisedLimitLetsTheTextRegrowOnly_data();
    void raisedLimitLetsTheTextRegrowOnly();
    void keptLengthMatchesTheTextThroughAnyEdit_data();
    void keptLengthMatchesTheTextThroughAnyEdit();

private:
    std::unique_ptr<frmProject> openFile(const QByteArray &xml);
    // Opens the file, shows the task dialog over the task in `row` and
    // focuses the named box; null when a step fails.
    LimitedTextEdit *editTask(const QByteArray &xml, int row, const QString &box);

    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    std::unique_ptr<frmProject> m_project;
    std::unique_ptr<frmTask> m_dialog;
};

void TestHugeValues::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestHugeValues::cleanup()
{
    m_dialog.reset();
    m_project.reset();
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
    m_program.reset();
}

std::unique_ptr<frmProject> TestHugeValues::openFile(const QByteArray &xml)
{
    if (!TestSupport::writeFile(m_program->project("Huge.tlx"), xml))
        return nullptr;
    return openProject(m_program->project("Huge.tlx"));
}

LimitedTextEdit *TestHugeValues::editTask(const QByteArray &xml, int row, const QString &box)
{
    m_project = openFile(xml);
    if (!m_project)
        return nullptr;
    m_dialog = std::make_unique<frmTask>(*m_project);
    prepareEdit(*m_project, *m_dialog, row);
    if (QTest::currentTestFailed() || !openDialog(*m_dialog))
        return nullptr;
    LimitedTextEdit *field = textBox(*m_dialog, box);
    if (field)
        field->setFocus();
    return field;
}

void TestHugeValues::untouchedValuesAreSavedByteForByte()
{
    const QString seedling = QStringLiteral("\U0001F331");
    QString lines;
    for (int line = 0; lines.size() < 300000; ++line)
        lines += repeatedTo(Words + seedling, 60 + line % 90) + QStringLiteral("\r\n");
    const QList<TaskTexts> tasks = {
        {repeatedTo(Words + seedling, 200000), lines + repeatedTo(Words, 50000) + QStringLiteral("\r\n\r\nEnde")},
        {QStringLiteral("Sow beans"), QStringLiteral("Water\r\nfeed")},
        {repeatedTo(QStringLiteral("Zaun "), 60), repeatedTo(QStringLiteral("ÄÖÜ") + seedling, 40000)},
        {QStringLiteral("Zaun\r\nTor streichen"), QStringLiteral("\r\n")},
        {QString(), QString()},
    };
    const QByteArray written = projectWithTasks(tasks, 10);
    const auto project = openFile(written);
    QVERIFY(project);

    for (int row = 0; row < tasks.size(); ++row) {
        frmTask dialog(*project);
        prepareEdit(*project, dialog, row);
        QVERIFY(openDialog(dialog));
        LimitedTextEdit *description = textBox(dialog, "txtDescription");
        QCOMPARE(description->crLfText(), tasks.at(row).description);
        // One line shows, however many blocks the description fills.
        const QTextBlock second = description->document()->findBlockByNumber(1);
        QVERIFY(!second.isValid() || description->cursorRect(QTextCursor(second)).top() >= description->viewport()->height());
        QCOMPARE(textBox(dialog, "txtDetails")->crLfText(), tasks.at(row).details);
        QTest::mouseClick(dialog.findChild<QPushButton *>("cmdSave"), Qt::LeftButton);
        QVERIFY(dialog.isHidden());
    }
    QVERIFY(project->IsProjectDirty());
    QVERIFY(project->XMLProject->SaveToFile(project->ProjectFileName));
    QVERIFY(TestSupport::readFile(project->ProjectFileName) == written);
}

void TestHugeValues::editingAtACutChangesOnlyTheText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<bool>("afterTheCut"); // the cursor at the start of the cut-off part, else at the end before it
    QTest::addColumn<int>("from");         // what the edit changes, from the cut
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    const QString details = QStringLiteral("txtDetails");
    const QString description = QStringLiteral("txtDescription");
    QTest::newRow("type after the cut") << details << Edit::Type << true << 0 << 0 << "X";
    QTest::newRow("type before the cut") << details << Edit::Type << false << 0 << 0 << "X";
    QTest::newRow("Backspace after the cut") << details << Edit::Backspace << true << -1 << 1 << "";
    QTest::newRow("Delete before the cut") << details << Edit::Delete << false << 0 << 1 << "";
    QTest::newRow("selection across the cut") << details << Edit::DeleteSelection << true << -3 << 6 << "";
    QTest::newRow("Enter after the cut") << details << Edit::Enter << true << 0 << 0 << "\r\n";
    QTest::newRow("Enter before the cut") << details << Edit::Enter << false << 0 << 0 << "\r\n";
    QTest::newRow("description: Backspace") << description << Edit::Backspace << true << -1 << 1 << "";
    QTest::newRow("description: Delete") << description << Edit::Delete << false << 0 << 1 << "";
    QTest::newRow("description: selection") << description << Edit::DeleteSelection << true << -3 << 6 << "";
    QTest::newRow("description: Enter adds nothing") << description << Edit::Enter << true << 0 << 0 << "";
}

void TestHugeValues::editingAtACutChangesOnlyTheText()
{
    QFETCH(QString, box);
    QFETCH(Edit, edit);
    QFETCH(bool, afterTheCut);
    QFETCH(int, from);
    QFETCH(int, removed);
    QFETCH(QString, inserted);

    const CutNotes notes;
    LimitedTextEdit *field = editTask(projectWithTasks({{QStringLiteral("Zäune"), QStringLiteral("Tore")},
                                                       {notes.text, notes.text}},
                                                      7),
                                      1, box);
    QVERIFY(field);

    const int cut = notes.boxPosition(notes.cut);
    QVERIFY(!field->document()->findBlock(cut).contains(cut - 1)); // the cut is a block boundary
    if (edit == Edit::DeleteSelection)
        placeCursor(field, notes.boxPosition(notes.cut + from), notes.boxPosition(notes.cut + from + removed));
    else
        placeCursor(field, afterTheCut ? cut : cut - 1, afterTheCut ? cut : cut - 1);
    switch (edit) {
    case Edit::Type:
        QTest::keyClicks(field, inserted);
        break;
    case Edit::Backspace:
        QTest::keyClick(field, Qt::Key_Backspace);
        break;
    case Edit::Delete:
    case Edit::DeleteSelection:
        QTest::keyClick(field, Qt::Key_Delete);
        break;
    case Edit::Enter:
        QTest::keyClick(field, Qt::Key_Return);
        break;
    }

    QString expected = notes.text;
    expected.replace(notes.cut + from, removed, inserted);
    QCOMPARE(field->crLfText(), expected);
    QCOMPARE(field->crLfLength(), expected.size());
    // One undo takes the edit back, cut and all.
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->crLfText(), notes.text);
    QCOMPARE(field->crLfLength(), notes.text.size());
    m_dialog->reject();
}

void TestHugeValues::copyingGivesTheText_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("from"); // in the text
    QTest::addColumn<int>("to");
    const CutNotes notes;
    QTest::newRow("across the cut") << "txtDetails" << notes.cut - 1 << notes.cut + 5;
    QTest::newRow("across the line break") << "txtDetails" << 6 << 20;
    QTest::newRow("across both") << "txtDetails" << 2 << notes.cut + 40;
    QTest::newRow("description: across both") << "txtDescription" << 2 << notes.cut + 40;
}

void TestHugeValues::copyingGivesTheText()
{
    QFETCH(QString, box);
    QFETCH(int, from);
    QFETCH(int, to);

    const CutNotes notes;
    LimitedTextEdit *field = editTask(projectWithTask(notes.text, notes.text), 0, box);
    QVERIFY(field);

    placeCursor(field, notes.boxPosition(from), notes.boxPosition(to));
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), notes.text.mid(from, to - from).replace("\r\n", "\n"));
    m_dialog->reject();
}

void TestHugeValues::raisedLimitLetsTheTextRegrowOnly_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("limit");
    QTest::newRow("details") << "txtDetails" << F::MaxDetailsLength;
    QTest::newRow("description") << "txtDescription" << F::MaxDescriptionLength;
}

void TestHugeValues::raisedLimitLetsTheTextRegrowOnly()
{
    QFETCH(QString, box);
    QFETCH(int, limit);

    // Over the limit, with line breaks counting two and a cut line.
    QString value;
    while (value.size() <= limit)
        value += QStringLiteral("Hecke schneiden\r\n") + repeatedTo(Words, 3000) + QStringLiteral("\r\n");
    LimitedTextEdit *field = editTask(projectWithTask(value, value), 0, box);
    QVERIFY(field);

    field->moveCursor(QTextCursor::End);
    QTest::keyClicks(field, QStringLiteral("zu viel"));
    QCOMPARE(field->crLfText(), value);
    // Six characters taken out across a cut make room for six again.
    const int cut = field->document()->findBlockByNumber(2).position();
    QVERIFY(field->document()->findBlockByNumber(2).blockFormat().hasProperty(QTextFormat::UserProperty));
    placeCursor(field, cut - 3, cut + 4);
    QTest::keyClick(field, Qt::Key_Delete);
    field->insertPlainText(QStringLiteral("äöüßéèñ")); // as an input method types
    QCOMPARE(field->crLfLength(), value.size());
    QCOMPARE(field->crLfText().size(), value.size());
    QVERIFY(field->crLfText().contains(QStringLiteral("äöüßéè")));
    QVERIFY(!field->crLfText().contains(QStringLiteral("äöüßéèñ")));
    m_dialog->reject();
}

void TestHugeValues::keptLengthMatchesTheTextThroughAnyEdit_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<quint32>("seed");
    QTest::newRow("details") << "txtDetails" << 13u;
    QTest::newRow("details, other edits") << "txtDetails" << 8u;
    QTest::newRow("description") << "txtDescription" << 13u;
}

void TestHugeValues::keptLengthMatchesTheTextThroughAnyEdit()
{
    QFETCH(QString, box);
    QFETCH(quint32, seed);

    const CutNotes notes;
    const QString value = notes.text + QStringLiteral("\r\nkurz\r\n\r\n") + notes.text;
    LimitedTextEdit *field = editTask(projectWithTask(value, value), 0, box);
    QVERIFY(field);

    // Edits of every kind at places chosen by a seeded generator, so that a
    // failure repeats: the kept length must always be the text's.
    QRandomGenerator random(seed);
    const QList<QKeySequence> keys = {QKeySequence(Qt::Key_Backspace), QKeySequence(Qt::Key_Delete),
                                      QKeySequence(Qt::Key_Return), QKeySequence(Qt::SHIFT | Qt::Key_Return),
                                      QKeySequence(Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                      QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::Key_X),
                                      QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::CTRL | Qt::Key_V)};
    for (int step = 0; step < 300; ++step) {
        const int end = field->document()->characterCount() - 1;
        const int from = random.bounded(end + 1);
        const int to = random.bounded(4) == 0 ? std::min(end, from + random.bounded(200)) : from;
        placeCursor(field, from, to);
        const QKeySequence key = keys.at(random.bounded(int(keys.size())));
        QTest::keyClick(field, key[0].key(), key[0].keyboardModifiers());
        QCOMPARE(field->crLfLength(), field->crLfText().size());
    }
    m_dialog->reject();
}

QTEST_MAIN(TestHugeValues)
#include "tst_hugevalues.moc"
