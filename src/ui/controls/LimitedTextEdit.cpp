#include "ui/controls/LimitedTextEdit.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

int crLfWidth(QChar c)
{
    return c == QChar::ParagraphSeparator ? 2 : 1;
}

} // namespace

LimitedTextEdit::LimitedTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // One hook catches typing, pasting, dropping and input methods alike.
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int charsAdded) {
        if (!m_adjusting && charsAdded > 0)
            adjustWhatWasAdded(position, charsAdded);
    });
}

void LimitedTextEdit::setTextRaisingLimit(const QString &text)
{
    const int limit = m_maxLength;
    m_maxLength = std::numeric_limits<int>::max();
    setPlainText(text);
    m_maxLength = std::max(limit, crLfLength());
}

QString LimitedTextEdit::crLfText() const
{
    // toPlainText would also turn no-break spaces into plain ones.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    return text;
}

int LimitedTextEdit::crLfLength() const
{
    // Every line break is a paragraph break here, and counts two; the count
    // comes from the document's own tallies, not from a walk over the text.
    const QTextDocument &text = *document();
    return (text.characterCount() - 1) + (text.blockCount() - 1);
}

void LimitedTextEdit::adjustWhatWasAdded(int position, int charsAdded)
{
    m_adjusting = true;
    QTextCursor cursor(document());
    const int end = std::min(position + charsAdded, document()->characterCount() - 1);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    QString added = cursor.selectedText();
    // Part of the same undo step as the insertion, so one undo takes back all.
    cursor.joinPreviousEditBlock();

    // Shift+Enter's line break becomes a paragraph break like Enter's: both
    // are stored as CR LF, and so the length needs no walk over the text.
    for (qsizetype i = added.indexOf(QChar::LineSeparator); i >= 0; i = added.indexOf(QChar::LineSeparator, i + 1)) {
        cursor.setPosition(position + int(i));
        cursor.setPosition(position + int(i) + 1, QTextCursor::KeepAnchor);
        cursor.insertText(QString(QChar::ParagraphSeparator));
        added[i] = QChar::ParagraphSeparator;
    }

    const int excess = crLfLength() - m_maxLength;
    if (excess > 0) {
        // Keep the front of what was added, never splitting a surrogate pair.
        qsizetype keep = added.size();
        for (int cut = 0; keep > 0 && cut < excess;)
            cut += crLfWidth(added.at(--keep));
        if (keep > 0 && keep < added.size() && added.at(keep).isLowSurrogate())
            --keep;
        cursor.setPosition(position + int(keep));
        cursor.setPosition(position + int(added.size()), QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
    m_adjusting = false;
}
