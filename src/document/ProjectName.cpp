#include "document/ProjectName.h"

#include <algorithm>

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
