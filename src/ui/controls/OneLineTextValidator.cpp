#include "ui/controls/OneLineTextValidator.h"

#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
        || c == QChar::ParagraphSeparator || c == QChar(0x85);
}

bool isWholeAt(const QString &text, qsizetype i)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate())
        return i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
    if (c.isLowSurrogate())
        return i > 0 && text.at(i - 1).isHighSurrogate();
    return true;
}

} // namespace

OneLineTextValidator::OneLineTextValidator(LineBreaks lineBreaks, QObject *parent)
    : QValidator(parent), m_lineBreaks(lineBreaks)
{
}

QValidator::State OneLineTextValidator::validate(QString &input, int &pos) const
{
    const bool flattens = m_lineBreaks == LineBreaks::AsSpaces;
    if (std::none_of(input.cbegin(), input.cend(),
                     [flattens](QChar c) { return c.isSurrogate() || (flattens && isLineBreak(c)); }))
        return Acceptable;

    QString kept;
    kept.reserve(input.size());
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        const QChar c = input.at(i);
        const bool asSpace = flattens && isLineBreak(c);
        // CR LF is one break and becomes one space.
        const bool secondHalfOfCrLf = asSpace && c == QLatin1Char('\n') && i > 0 && input.at(i - 1) == QLatin1Char('\r');
        if (!isWholeAt(input, i) || secondHalfOfCrLf) {
            if (i < pos)
                --keptPos;
            continue;
        }
        kept += asSpace ? QChar(QLatin1Char(' ')) : c;
    }
    input = kept;
    pos = keptPos;
    return Acceptable;
}
