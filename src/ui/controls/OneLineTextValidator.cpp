/*
 * Strips broken UTF-16 pairs from typed text. validate drops each lone surrogate and pulls the
 * cursor back by one for every character dropped before it, so the cursor stays beside the same
 * character. Text with no surrogates is returned untouched, and any text is always Acceptable.
 */
#include "ui/controls/OneLineTextValidator.h"

#include <algorithm>

namespace {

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

OneLineTextValidator::OneLineTextValidator(QObject *parent) : QValidator(parent)
{
}

QValidator::State OneLineTextValidator::validate(QString &input, int &pos) const
{
    if (std::none_of(input.cbegin(), input.cend(), [](QChar c) { return c.isSurrogate(); }))
        return Acceptable;

    QString kept;
    kept.reserve(input.size());
    int keptPos = pos;
    for (qsizetype i = 0; i < input.size(); ++i) {
        // A pair whose two halves are both present passes; a half without its partner is dropped.
        if (!isWholeAt(input, i)) {
            if (i < pos)
                --keptPos;
            continue;
        }
        kept += input.at(i);
    }
    input = kept;
    pos = keptPos;
    return Acceptable;
}
