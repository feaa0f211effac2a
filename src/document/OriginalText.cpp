/*
 * Labels messages with the line of an offset, making the text again at most once.
 */
#include "document/OriginalText.h"

#include "document/Utf8Checks.h"

int OriginalText::LineOf(qsizetype offset) const
{
    if (!m_text) {
        XmlBuffer text;
        // A failed remake is kept as an empty buffer, so it is never retried and every positive
        // offset then falls outside it.
        m_text = m_remake(text) ? std::move(text) : XmlBuffer();
    }
    if (offset < 0 || std::size_t(offset) > m_text->size())
        return 0;
    return LineOfOffset(m_text->data(), offset);
}

QString OriginalText::WithLine(const QString &what, qsizetype offset) const
{
    const int line = LineOf(offset);
    return line > 0 ? QStringLiteral("%1 (line %2)").arg(what).arg(line) : what;
}
