#pragma once

#include "document/XmlBuffer.h"
#include "shell/Result.h"

// Project files written by other tools may be UTF-16 with a byte-order mark,
// or declare ISO-8859-1 or windows-1252. Such a text is turned into UTF-8 in
// place of the original, and the program goes on as with any file; a save
// then writes UTF-8. Any other text is left as it is, to be checked as UTF-8.
// Fails only on UTF-16 that breaks its own rules.
Result ConvertStoredEncodingToUtf8(XmlBuffer &text);
