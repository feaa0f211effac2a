#include "ui/controls/LimitedTextEdit.h"

#include "ui/controls/TextBlocks.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <numeric>

namespace {

// Marks a block that continues the line of the block before it.
constexpr int ContinuesLine = QTextFormat::UserProperty;

bool continuesLine(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(ContinuesLine);
}

bool startsLine(const QTextBlock &block)
{
    return block.previous().isValid() && !continuesLine(block);
}

int crLfWidth(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator ? 2 : 1;
}

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar::ParagraphSeparator
        || c == QChar::LineSeparator || c == QChar(0x85);
}

// A block's share of the stored text: line breaks are CR LF, and the break
// before the block counts too.
int storedLength(const QString &text, bool startsLine)
{
    return int(text.size() + text.count(QChar::LineSeparator)) + (startsLine ? 2 : 0);
}

int storedLength(const QTextBlock &block)
{
    return storedLength(block.text(), startsLine(block));
}

} // namespace

LimitedTextEdit::LimitedTextEdit(Lines lines, QWidget *parent) : QPlainTextEdit(parent), m_lines(lines)
{
    if (lines == Lines::One) {
        setLineWrapMode(NoWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        document()->setDocumentMargin(1);
    }
    // One hook sees typing, pasting, dropping, input methods, undo and redo alike.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int charsAdded) {
        if (m_adjusting)
            return;
        recount(position, charsAdded);
        if (charsAdded > 0)
            cutToLimit(position, charsAdded);
    });
}

void LimitedTextEdit::setTextRaisingLimit(const QString &value)
{
    QTextBlockFormat continuation;
    continuation.setProperty(ContinuesLine, true);
    m_adjusting = true;
    document()->setUndoRedoEnabled(false);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    m_blockLengths.clear();
    cutIntoTextBlocks(value, [&](const QString &block, bool continues) {
        const bool first = m_blockLengths.empty();
        if (!first)
            cursor.insertBlock(continues ? continuation : QTextBlockFormat());
        cursor.insertText(block);
        m_blockLengths.push_back(storedLength(block, !first && !continues));
    });
    m_length = std::accumulate(m_blockLengths.cbegin(), m_blockLengths.cend(), 0);
    cursor.endEditBlock();
    document()->setUndoRedoEnabled(true);
    m_adjusting = false;
    moveCursor(QTextCursor::Start);
    m_maxLength = std::max(m_maxLength, crLfLength());
}

void LimitedTextEdit::resizeEvent(QResizeEvent *event)
{
    if (m_lines == Lines::One) {
        // One line shows, in the middle, as in a one-line box: never a part
        // of the block below it.
        const int lineHeight = fontMetrics().lineSpacing() + 2 * int(document()->documentMargin());
        const int spare = std::max(0, contentsRect().height() - lineHeight);
        setViewportMargins(0, spare / 2, 0, spare - spare / 2);
    }
    QPlainTextEdit::resizeEvent(event);
}

void LimitedTextEdit::focusInEvent(QFocusEvent *event)
{
    QPlainTextEdit::focusInEvent(event);
    // A one-line box reached from the keyboard selects its text, as a line
    // edit does, so what the user types replaces it.
    const Qt::FocusReason reason = event->reason();
    if (m_lines == Lines::One
        && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason))
        selectAll();
}

QString LimitedTextEdit::crLfText() const
{
    return textBetween(0, document()->characterCount() - 1, QStringLiteral("\r\n"));
}

void LimitedTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::InsertParagraphSeparator) || event->matches(QKeySequence::InsertLineSeparator)) {
        if (m_lines == Lines::One) {
            event->ignore();
            return;
        }
        // A line typed inside a continued line starts a line of its own:
        // its block must not take over the continuation mark.
        if (event->matches(QKeySequence::InsertParagraphSeparator)) {
            QTextCursor cursor = textCursor();
            cursor.insertBlock(QTextBlockFormat());
            setTextCursor(cursor);
            return;
        }
    }
    // Both sides of a cut line are one place in the text: Backspace and
    // Delete reach past the cut to the character beyond it.
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        if (event->key() == Qt::Key_Backspace && cursor.atBlockStart() && continuesLine(cursor.block()))
            moveCursor(QTextCursor::PreviousCharacter);
        else if (event->key() == Qt::Key_Delete && cursor.atBlockEnd() && continuesLine(cursor.block().next()))
            moveCursor(QTextCursor::NextCharacter);
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (m_lines == Lines::Several || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // One line cannot show a line break: each one pasted or dropped becomes
    // a space, CR LF a single one.
    QString text = source->text();
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    std::replace_if(text.begin(), text.end(), isLineBreak, QLatin1Char(' '));
    QMimeData flat;
    flat.setText(text);
    QPlainTextEdit::insertFromMimeData(&flat);
}

QMimeData *LimitedTextEdit::createMimeDataFromSelection() const
{
    const QTextCursor cursor = textCursor();
    auto *copied = new QMimeData;
    copied->setText(textBetween(cursor.selectionStart(), cursor.selectionEnd(), QStringLiteral("\n")));
    return copied;
}

QString LimitedTextEdit::textBetween(int from, int to, const QString &lineBreak) const
{
    // toPlainText would also turn no-break spaces into plain ones, and
    // show a cut line as two.
    QString text;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from && !continuesLine(block))
            text += lineBreak;
        const int start = std::max(from, block.position());
        const int end = std::min(to, block.position() + block.length() - 1);
        text += block.text().mid(start - block.position(), end - start).replace(QChar::LineSeparator, lineBreak);
    }
    return text;
}

void LimitedTextEdit::recount(int position, int charsAdded)
{
    // The blocks before the change and after it are as they were; only
    // those it touched are counted again.
    const QTextDocument &text = *document();
    const QTextBlock first = text.findBlock(position);
    QTextBlock last = text.findBlock(position + charsAdded);
    if (!last.isValid())
        last = text.lastBlock();
    std::vector<int> touched;
    for (QTextBlock block = first;; block = block.next()) {
        touched.push_back(storedLength(block));
        if (block == last)
            break;
    }
    const auto from = m_blockLengths.begin() + first.blockNumber();
    const auto to = m_blockLengths.begin() + (last.blockNumber() + 1 + int(m_blockLengths.size()) - text.blockCount());
    m_length += std::accumulate(touched.cbegin(), touched.cend(), 0) - std::accumulate(from, to, 0);
    m_blockLengths.insert(m_blockLengths.erase(from, to), touched.cbegin(), touched.cend());
}

void LimitedTextEdit::cutToLimit(int position, int charsAdded)
{
    const int excess = crLfLength() - m_maxLength;
    if (excess <= 0)
        return;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(std::min(position + charsAdded, document()->characterCount() - 1), QTextCursor::KeepAnchor);
    const QString added = cursor.selectedText();
    // Keep the front of what was added, never splitting a surrogate pair.
    qsizetype keep = added.size();
    for (int cut = 0; keep > 0 && cut < excess;)
        cut += crLfWidth(added.at(--keep));
    if (keep > 0 && keep < added.size() && added.at(keep).isLowSurrogate())
        --keep;

    m_adjusting = true;
    // Part of the same undo step as the insertion, so one undo takes back all.
    cursor.joinPreviousEditBlock();
    cursor.setPosition(position + int(keep));
    cursor.setPosition(position + int(added.size()), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    cursor.endEditBlock();
    recount(position, int(keep));
    m_adjusting = false;
}
