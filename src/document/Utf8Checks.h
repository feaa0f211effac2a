#pragma once

#include <QtGlobal>

// Offset of the first byte that breaks UTF-8, or -1 when the text is valid.
qsizetype FirstInvalidUtf8(const char *data, qsizetype size);
// Offset of the first character that XML forbids, raw or as a character
// reference: a control character other than tab, line feed and carriage
// return, a surrogate, U+FFFE, U+FFFF or a number past U+10FFFF; -1 when
// there is none. pugixml takes them all, cuts a value at a NUL, and a save
// would write the others into a file that strict XML readers refuse.
qsizetype FirstForbiddenCharacter(const char *data, qsizetype size);
// The first offsets that the two checks above find, -1 where one finds
// nothing. A large text is checked in two halves at once.
struct TextFaults
{
    qsizetype invalidUtf8 = -1;
    qsizetype forbidden = -1;
};
TextFaults FindTextFaults(const char *data, qsizetype size);
// 1-based line of a byte offset in a text.
int LineOfOffset(const char *text, qsizetype offset);
