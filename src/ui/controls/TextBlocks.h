#pragma once

#include <QString>
#include <functional>

// A value as a text box holds it: blocks of at most TextBlockChars
// characters, so that neither opening nor a key press lays out more than
// that much text at once. Lines short enough share a block, each line break
// inside it a line separator (U+2028). A longer line is cut at a space, and
// the block after the cut continues that line: there is no break between them.
inline constexpr qsizetype TextBlockChars = 2000;

using TextBlockSink = std::function<void(const QString &text, bool continuesLine)>;

// Cuts a value whose line breaks are CR LF (or a lone CR or LF) into blocks
// and hands them over in order, each only for the time of the call.
void cutIntoTextBlocks(QStringView value, const TextBlockSink &take);
