/*
 * Checks a trimmed project name against what keeps it from being a file name, and the first match
 * wins: empty, a forbidden or control character, an invisible format character or half a surrogate
 * pair, then dots only. Trimming strips only the plain space U+0020 from both ends, so a leading
 * tab survives and is refused here as a control character.
 */
#include "document/ProjectName.h"

#include <algorithm>

namespace {

// Joiners stay: they shape the letters or emoji beside them and are part of
// ordinary writing in several scripts.
bool isInvisibleFormat(char32_t codePoint)
{
    return QChar::category(codePoint) == QChar::Other_Format && codePoint != 0x200C && codePoint != 0x200D;
}

bool hasInvisibleOrBroken(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        // A whole pair is judged as one code point and its low half is skipped. A high surrogate
        // at the end, or one before anything other than a low half, falls to the else branch and
        // counts as broken.
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
            if (isInvisibleFormat(QChar::surrogateToUcs4(c, name.at(i + 1))))
                return true;
            ++i;
        } else if (c.isSurrogate() || c.isNonCharacter() || isInvisibleFormat(c.unicode())) {
            return true;
        }
    }
    return false;
}

} // namespace

NameProblem CheckProjectName(const QString &trimmedName)
{
    if (trimmedName.isEmpty())
        return NameProblem::Empty;
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    const bool hasForbidden = std::any_of(trimmedName.begin(), trimmedName.end(), [](QChar c) {
        return forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F || c.category() == QChar::Other_Control;
    });
    if (hasForbidden)
        return NameProblem::ForbiddenCharacter;
    if (hasInvisibleOrBroken(trimmedName))
        return NameProblem::InvisibleOrBroken;
    if (std::all_of(trimmedName.begin(), trimmedName.end(), [](QChar c) { return c == QLatin1Char('.'); }))
        return NameProblem::OnlyDots;
    return NameProblem::None;
}

QString TrimProjectName(const QString &name)
{
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && name.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && name.at(last - 1) == QLatin1Char(' '))
        --last;
    return name.mid(first, last - first);
}
