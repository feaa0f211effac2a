/*
 * Turns a project file's bytes into UTF-8 before they are parsed. A UTF-16 byte-order mark decides
 * first; otherwise the encoding named in the XML declaration picks Latin-1 or windows-1252.
 * Anything else, including UTF-8, is left as it is. The conversions build a new buffer and move it
 * into the caller's, and they fail with a message when memory runs out or the UTF-16 is broken.
 */
#include "document/StoredEncoding.h"

#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum class Encoding { AsIs, Utf16LittleEndian, Utf16BigEndian, Latin1, Windows1252 };

// Characters of windows-1252's bytes 0x80 to 0x9F. The five bytes it leaves
// undefined stand for the control character of the same number, as Windows
// itself reads them.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The encoding named in an XML declaration at the very start of the text,
// or an empty view when there is none.
QByteArrayView declaredEncoding(const char *text, std::size_t size)
{
    // Only the first 512 bytes are searched for the declaration.
    const QByteArrayView start(text, qsizetype(std::min<std::size_t>(size, 512)));
    // A blank must follow "<?xml", so that a name such as "<?xml-stylesheet" is not taken for a
    // declaration.
    if (!start.startsWith("<?xml") || start.size() < 6 || !isBlank(start.at(5)))
        return {};
    const qsizetype end = start.indexOf("?>");
    // Without a closing "?>" the declaration is empty, and so no encoding is found.
    const QByteArrayView declaration = start.first(end < 0 ? 0 : end);
    // Adding 8 skips the word "encoding". For example, encoding = 'cp1252' gives cp1252 once the
    // blanks around the '=' are passed.
    qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    at += 8;
    while (at < declaration.size() && isBlank(declaration.at(at)))
        ++at;
    if (at >= declaration.size() || declaration.at(at) != '=')
        return {};
    ++at;
    while (at < declaration.size() && isBlank(declaration.at(at)))
        ++at;
    if (at >= declaration.size() || (declaration.at(at) != '"' && declaration.at(at) != '\''))
        return {};
    const char quote = declaration.at(at++);
    const qsizetype close = declaration.indexOf(quote, at);
    // A quote that is never closed names no encoding.
    return close < 0 ? QByteArrayView() : declaration.sliced(at, close - at);
}

// Names are compared without regard to case, and an empty name matches no alias.
bool namedAs(QByteArrayView name, std::initializer_list<const char *> aliases)
{
    return std::any_of(aliases.begin(), aliases.end(),
                       [&](const char *alias) { return name.compare(QByteArrayView(alias), Qt::CaseInsensitive) == 0; });
}

// A byte-order mark wins over any declaration. A UTF-8 mark matches neither test, so such a file
// stays as it is.
Encoding encodingOf(const XmlBuffer &text)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    if (text.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return Encoding::Utf16LittleEndian;
    if (text.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return Encoding::Utf16BigEndian;
    const QByteArrayView declared = declaredEncoding(text.data(), text.size());
    if (namedAs(declared, {"ISO-8859-1", "ISO_8859-1", "ISO8859-1", "latin1", "l1", "IBM819", "CP819", "iso-ir-100", "csISOLatin1"}))
        return Encoding::Latin1;
    if (namedAs(declared, {"windows-1252", "cp1252", "x-cp1252"}))
        return Encoding::Windows1252;
    return Encoding::AsIs;
}

// The caller must leave room for up to four bytes. For example, 0x20AC takes three bytes: E2 82
// AC.
char *appendUtf8(char *out, char32_t code)
{
    if (code < 0x80) {
        *out++ = char(code);
    } else if (code < 0x800) {
        *out++ = char(0xC0 | (code >> 6));
        *out++ = char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = char(0xE0 | (code >> 12));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    } else {
        *out++ = char(0xF0 | (code >> 18));
        *out++ = char(0x80 | ((code >> 12) & 0x3F));
        *out++ = char(0x80 | ((code >> 6) & 0x3F));
        *out++ = char(0x80 | (code & 0x3F));
    }
    return out;
}

// A Latin-1 byte is the code point of the same number. Under windows-1252, only bytes 0x80 to 0x9F
// go through the table, and its largest entry, 0x2122, still fits in three bytes.
Result convertSingleByte(XmlBuffer &text, Encoding encoding)
{
    // Every byte becomes at most three.
    XmlBuffer utf8(text.size() * 3);
    // A buffer with no data is taken to mean the memory could not be had.
    if (!utf8.data())
        return Result::failure(QStringLiteral("There is not enough memory to read it."));
    char *out = utf8.data();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text.data()[i]);
        char32_t code = byte;
        if (encoding == Encoding::Windows1252 && byte >= 0x80 && byte <= 0x9F)
            code = Windows1252High[byte - 0x80];
        out = appendUtf8(out, code);
    }
    // The buffer is cut to the bytes actually written, since most characters take fewer than
    // three.
    utf8.shrinkTo(std::size_t(out - utf8.data()));
    text = std::move(utf8);
    return Result::success();
}

Result convertUtf16(XmlBuffer &text, bool littleEndian)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    // An odd last byte is not part of any unit; it is reported only after the others are
    // converted.
    const std::size_t units = text.size() / 2;
    const auto unitAt = [&](std::size_t i) {
        return littleEndian ? char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) : char16_t((bytes[2 * i] << 8) | bytes[2 * i + 1]);
    };
    // A unit becomes at most three bytes; a pair of them four.
    XmlBuffer utf8(units * 3);
    if (!utf8.data())
        return Result::failure(QStringLiteral("There is not enough memory to read it."));
    char *out = utf8.data();
    // Lines are counted only so that a failure can name where it happened.
    int line = 1;
    for (std::size_t i = 1; i < units; ++i) { // unit 0 is the byte-order mark
        char32_t code = unitAt(i);
        // A high surrogate followed by a low one makes a single character. For example, D83D DE00
        // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < units && unitAt(i + 1) >= 0xDC00 && unitAt(i + 1) <= 0xDFFF)
            code = 0x10000 + ((code - 0xD800) << 10) + (unitAt(++i) - 0xDC00);
        else if (code >= 0xD800 && code <= 0xDFFF)
            return Result::failure(QStringLiteral("It is not valid UTF-16 text: a broken character stands on line %1.").arg(line));
        if (code == '\n')
            ++line;
        out = appendUtf8(out, code);
    }
    // This test comes after the loop, so the line it names is the last one read.
    if (text.size() % 2 != 0)
        return Result::failure(QStringLiteral("It is not valid UTF-16 text: it ends in half a character, on line %1.").arg(line));
    utf8.shrinkTo(std::size_t(out - utf8.data()));
    text = std::move(utf8);
    return Result::success();
}

} // namespace

Result ConvertStoredEncodingToUtf8(XmlBuffer &text)
{
    const Encoding encoding = encodingOf(text);
    switch (encoding) {
    case Encoding::AsIs:
        return Result::success();
    case Encoding::Utf16LittleEndian:
        return convertUtf16(text, true);
    case Encoding::Utf16BigEndian:
        return convertUtf16(text, false);
    case Encoding::Latin1:
    case Encoding::Windows1252:
        return convertSingleByte(text, encoding);
    }
    return Result::success();
}
