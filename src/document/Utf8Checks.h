#pragma once

#include <QtGlobal>

// Offset of the first byte that breaks UTF-8, or -1 when the text is valid.
qsizetype FirstInvalidUtf8(const char *data, qsizetype size);
// Offset of the first NUL byte or character reference to NUL, a surrogate
// or a number past U+10FFFF, or -1 when there is none. XML allows none of
// them, and pugixml would cut a value at the NUL or keep bytes that are not
// UTF-8, which a save would write into a file that no longer opens.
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
