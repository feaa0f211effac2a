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
    // A character cut in half (a lone surrogate, as a paste cut inside an
    // emoji leaves), or an invisible format character such as a zero-width
    // space or a direction override: the name on disk would not be the one
    // shown, or not even the one typed.
    InvisibleOrBroken,
};

NameProblem CheckProjectName(const QString &trimmedName);

// Removes leading and trailing blanks, as the name box shows them trimmed.
QString TrimProjectName(const QString &name);
