#include "ui/controls/LimitedPlainTextEdit.h"

#include "document/CrLfText.h"

#include <QMimeData>
#include <algorithm>

LimitedPlainTextEdit::LimitedPlainTextEdit(int maxLength, QWidget *parent)
    : QPlainTextEdit(parent), m_maxLength(maxLength)
{
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int, int charsAdded) { keepWithinLimit(position, charsAdded); });
}

void LimitedPlainTextEdit::insertFromMimeData(const QMimeData *source)
{
    // What the paste or drop replaces makes room too.
    const qsizetype room = m_maxLength - crLfLength(document()->toRawText()) + crLfLength(textCursor().selectedText());
    const QString text = source->text();
    QMimeData fitting;
    fitting.setText(text.left(fittingLength(text, room)));
    QPlainTextEdit::insertFromMimeData(&fitting);
}

void LimitedPlainTextEdit::keepWithinLimit(int position, int charsAdded)
{
    // Typing and input methods end here, and each leaves the cursor after
    // what it added; the range Qt reports may reach further back. The end
    // of the addition goes, at whole characters.
    if (charsAdded <= 0)
        return;
    const QString text = document()->toRawText();
    const qsizetype excess = crLfLength(text) - m_maxLength;
    if (excess <= 0)
        return;
    const int from = std::min(position, int(text.size()));
    const int end = std::clamp(textCursor().position(), from, std::min(position + charsAdded, int(text.size())));
    const QStringView added = QStringView(text).sliced(from, end - from);
    const auto kept = int(fittingLength(added, crLfLength(added) - excess));

    QTextCursor cut(document());
    // Part of the addition's undo step, so that one undo takes back both.
    cut.joinPreviousEditBlock();
    cut.setPosition(from + kept);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    cut.removeSelectedText();
    cut.endEditBlock();
}
