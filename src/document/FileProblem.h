#pragma once

#include <QString>

// "Could not <verb> "<path>"." followed by the reason, for message boxes.
QString FileProblem(const QString &verb, const QString &path, const QString &reason);
