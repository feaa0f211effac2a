#pragma once

#include <QString>

// The path a file chosen for saving is written to. The extension (".tlx")
// is added unless the name already ends in it, ignoring case, so "Plan 2.0"
// becomes "Plan 2.0.tlx". A file in the same folder whose name differs only
// in case stands for the chosen one, so no twin is made beside it.
QString FinalSavePath(const QString &chosen, const QString &extension);
