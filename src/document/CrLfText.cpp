#include "document/CrLfText.h"

#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\r':
    case u'\n':
    case 0x2028:
    case 0x2029:
    case 0xFDD0:
    case 0xFDD1:
        return true;
    default:
        return false;
    }
}

// The characters of the text that make one unit at `at`: a CR LF or a
// surrogate pair is two, anything else one.
qsizetype unitSize(QStringView text, qsizetype at)
{
    if (at + 1 >= text.size())
        return 1;
    const QChar c = text.at(at);
    const QChar next = text.at(at + 1);
    const bool crLf = c == u'\r' && next == u'\n';
    return crLf || (c.isHighSurrogate() && next.isLowSurrogate()) ? 2 : 1;
}

// A break of one character grows to two as CR LF; CR LF and all else stay.
qsizetype storedSize(QStringView text, qsizetype at, qsizetype size)
{
    return size == 1 && isLineBreak(text.at(at)) ? 2 : size;
}

} // namespace

qsizetype crLfLength(QStringView text)
{
    qsizetype length = 0;
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype size = unitSize(text, at);
        length += storedSize(text, at, size);
        at += size;
    }
    return length;
}

QString withCrLfBreaks(QStringView text)
{
    QString stored;
    stored.reserve(text.size());
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype size = unitSize(text, at);
        if (storedSize(text, at, size) > size)
            stored += QLatin1String("\r\n");
        else
            stored += text.sliced(at, size);
        at += size;
    }
    return stored;
}

qsizetype fittingLength(QStringView text, qsizetype room)
{
    // A start that fits holds at most `room` characters; the one after them
    // tells whether the last of those ends a whole character. Looking no
    // further keeps a value of many megabytes cheap.
    const QStringView considered = text.first(std::clamp<qsizetype>(room + 1, 0, text.size()));
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, considered.data(), considered.size());
    qsizetype fitting = 0;
    qsizetype used = 0;
    for (qsizetype next = characters.toNextBoundary(); next != -1; next = characters.toNextBoundary()) {
        used += crLfLength(considered.sliced(fitting, next - fitting));
        if (used > room)
            break;
        fitting = next;
    }
    return fitting;
}
