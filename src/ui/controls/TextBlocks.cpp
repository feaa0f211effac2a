#include "ui/controls/TextBlocks.h"

namespace {

qsizetype lineEnd(QStringView value, qsizetype from)
{
    for (qsizetype i = from; i < value.size(); ++i) {
        if (value.at(i) == QLatin1Char('\r') || value.at(i) == QLatin1Char('\n'))
            return i;
    }
    return value.size();
}

// Where the first piece of a line longer than a block ends: after its last
// space, or else between two whole characters.
qsizetype pieceEnd(QStringView line)
{
    if (line.size() <= TextBlockChars)
        return line.size();
    const qsizetype space = line.first(TextBlockChars).lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        return space + 1;
    return line.at(TextBlockChars).isLowSurrogate() ? TextBlockChars - 1 : TextBlockChars;
}

} // namespace

void cutIntoTextBlocks(QStringView value, const TextBlockSink &take)
{
    // One buffer for every block: a value of many megabytes is copied once.
    QString block;
    block.reserve(TextBlockChars);
    bool continues = false;
    for (qsizetype start = 0;;) {
        const qsizetype end = lineEnd(value, start);
        QStringView line = value.sliced(start, end - start);
        if (start > 0 && block.size() + 1 + line.size() <= TextBlockChars) {
            block += QChar(QChar::LineSeparator);
            block += line;
        } else {
            if (start > 0)
                take(block, continues);
            for (continues = false;; continues = true) {
                const qsizetype pieceLength = pieceEnd(line);
                block.clear();
                block += line.first(pieceLength);
                line = line.sliced(pieceLength);
                if (line.isEmpty())
                    break;
                take(block, continues);
            }
        }
        if (end == value.size()) {
            take(block, continues);
            return;
        }
        start = end + (value.sliced(end).startsWith(u"\r\n") ? 2 : 1);
    }
}
