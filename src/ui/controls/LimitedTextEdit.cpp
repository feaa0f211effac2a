#include "ui/controls/LimitedTextEdit.h"

#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

namespace {

// Enter ends a paragraph; Shift+Enter breaks the line inside one.
bool isLineBreak(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

int crLfWidth(QChar c)
{
    return isLineBreak(c) ? 2 : 1;
}

} // namespace

LimitedTextEdit::LimitedTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    // One hook catches typing, pasting, dropping and input methods alike.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { cutWhatPassesTheLimit(position, charsAdded); });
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
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

int LimitedTextEdit::crLfLength() const
{
    const QString raw = document()->toRawText();
    return int(raw.size() + std::count_if(raw.cbegin(), raw.cend(), isLineBreak));
}

void LimitedTextEdit::cutWhatPassesTheLimit(int position, int charsAdded)
{
    const int excess = crLfLength() - m_maxLength;
    if (excess <= 0 || charsAdded <= 0)
        return;

    QTextCursor cursor(document());
    const int end = std::min(position + charsAdded, document()->characterCount() - 1);
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    const QString added = cursor.selectedText();

    // Keep the front of what was added, never splitting a surrogate pair.
    qsizetype keep = added.size();
    for (int cut = 0; keep > 0 && cut < excess;)
        cut += crLfWidth(added.at(--keep));
    if (keep > 0 && keep < added.size() && added.at(keep).isLowSurrogate())
        --keep;

    cursor.setPosition(position + int(keep));
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // Part of the same undo step as the insertion, so one undo takes back both.
    cursor.joinPreviousEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
}
