#pragma once

#include <QString>

// Text as the project file stores it, where every line break is CR LF.
// A line break counts two characters against a length limit, in whatever
// form a text box or a file edited by hand holds it: CR LF, a lone CR or
// LF, U+2028, U+2029, or U+FDD0 and U+FDD1 (a text box shows both of those
// as line breaks too).

// The length of the text once each of its line breaks is CR LF.
qsizetype crLfLength(QStringView text);

// The text with each of its line breaks as CR LF; every other character as is.
QString withCrLfBreaks(QStringView text);

// How many characters at the start of the text fit into `room` (counted as
// crLfLength counts), ending between two whole characters as the user sees
// them: never inside a surrogate pair, a CR LF, or a letter and its accents.
qsizetype fittingLength(QStringView text, qsizetype room);
