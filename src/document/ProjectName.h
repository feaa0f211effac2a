#pragma once

#include <QString>

// Why a project name cannot become a file in the projects folder.
enum class NameProblem {
    None,
    Empty,
    // \ / : * ? " < > | or a control character: not portable in a file name,
    // and a separator would lead outside the projects folder.
    ForbiddenCharacter,
    OnlyDots,
};

NameProblem CheckProjectName(const QString &trimmedName);

// Removes leading and trailing blanks, as the name box shows them trimmed.
QString TrimProjectName(const QString &name);
