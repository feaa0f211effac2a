#include "document/Utf8Checks.h"

#include "document/SideBySide.h"

#include <algorithm>
#include <cstring>

qsizetype FirstInvalidUtf8(const char *data, qsizetype size)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(data);
    qsizetype i = 0;
    while (i < size) {
        // Skip plain ASCII 32 bytes at a time, then eight.
        if (i + 32 <= size) {
            quint64 chunks[4];
            std::memcpy(chunks, bytes + i, 32);
            if (((chunks[0] | chunks[1] | chunks[2] | chunks[3]) & 0x8080808080808080ULL) == 0) {
                i += 32;
                continue;
            }
        }
        if (i + 8 <= size) {
            quint64 chunk;
            std::memcpy(&chunk, bytes + i, 8);
            if ((chunk & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length;
        unsigned int lowestSecond = 0x80, highestSecond = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                lowestSecond = 0xA0; // no overlong forms
            if (lead == 0xED)
                highestSecond = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                lowestSecond = 0x90;
            if (lead == 0xF4)
                highestSecond = 0x8F; // nothing above U+10FFFF
        } else {
            return i;
        }
        if (i + length > size)
            return i;
        if (bytes[i + 1] < lowestSecond || bytes[i + 1] > highestSecond)
            return i;
        for (int k = 2; k < length; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80)
                return i;
        }
        i += length;
    }
    return -1;
}

namespace {

// Characters XML 1.0 allows nowhere, raw or as a reference: the control
// characters other than tab, line feed and carriage return, the halves of
// surrogate pairs, U+FFFE, U+FFFF and anything past U+10FFFF.
bool forbiddenInXml(char32_t code)
{
    if (code < 0x20)
        return code != '\t' && code != '\n' && code != '\r';
    return (code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF || code > 0x10FFFF;
}

// The first raw control character that XML forbids, or `end`. Eight bytes
// at a time: a line of a project holds few bytes below a blank.
const char *firstForbiddenControl(const char *from, const char *end)
{
    constexpr quint64 Ones = 0x0101010101010101ULL;
    constexpr quint64 Highs = 0x8080808080808080ULL;
    const char *p = from;
    for (; p + 8 <= end; p += 8) {
        quint64 chunk;
        std::memcpy(&chunk, p, 8);
        // Non-zero exactly when some byte of the chunk is below 0x20.
        if (((chunk - Ones * 0x20) & ~chunk & Highs) == 0)
            continue;
        for (int k = 0; k < 8; ++k) {
            if (forbiddenInXml(static_cast<unsigned char>(p[k])))
                return p + k;
        }
    }
    for (; p < end; ++p) {
        if (forbiddenInXml(static_cast<unsigned char>(*p)))
            return p;
    }
    return end;
}

// The first U+FFFE or U+FFFF written out as UTF-8 (EF BF BE, EF BF BF), or `end`.
const char *firstNonCharacter(const char *from, const char *end)
{
    for (const char *p = from; (p = static_cast<const char *>(std::memchr(p, '\xEF', size_t(end - p)))); ++p) {
        if (end - p >= 3 && p[1] == '\xBF' && (p[2] == '\xBE' || p[2] == '\xBF'))
            return p;
    }
    return end;
}

// The first character reference to a character XML forbids, or `end`.
const char *firstForbiddenReference(const char *from, const char *end)
{
    for (const char *amp = from; (amp = static_cast<const char *>(std::memchr(amp, '&', size_t(end - amp)))); ++amp) {
        const char *p = amp + 1;
        if (p >= end || *p != '#')
            continue;
        const bool hex = ++p < end && *p == 'x';
        if (hex)
            ++p;
        const char *firstDigit = p;
        char32_t code = 0;
        for (; p < end; ++p) {
            int digit;
            if (*p >= '0' && *p <= '9')
                digit = *p - '0';
            else if (hex && *p >= 'a' && *p <= 'f')
                digit = *p - 'a' + 10;
            else if (hex && *p >= 'A' && *p <= 'F')
                digit = *p - 'A' + 10;
            else
                break;
            // Anything past U+10FFFF is refused alike; stop growing there.
            code = std::min<char32_t>(code * (hex ? 16 : 10) + char32_t(digit), 0x110000);
        }
        if (p > firstDigit && p < end && *p == ';' && forbiddenInXml(code))
            return amp;
    }
    return end;
}

} // namespace

qsizetype FirstForbiddenCharacter(const char *data, qsizetype size)
{
    // Each search stops where an earlier one found a fault.
    const char *end = data + size;
    end = firstForbiddenControl(data, end);
    end = firstNonCharacter(data, end);
    end = firstForbiddenReference(data, end);
    return end == data + size ? -1 : end - data;
}

namespace {

TextFaults faultsIn(const char *data, qsizetype size)
{
    return {FirstInvalidUtf8(data, size), FirstForbiddenCharacter(data, size)};
}

// The first fault of either part, as an offset in the whole text.
qsizetype firstOf(qsizetype inFirst, qsizetype inSecond, qsizetype secondStart)
{
    return inFirst >= 0 ? inFirst : inSecond >= 0 ? secondStart + inSecond : -1;
}

} // namespace

TextFaults FindTextFaults(const char *data, qsizetype size)
{
    // The halves meet at a '<', which no UTF-8 sequence and no character
    // reference can hold, so each half is checked as a text of its own.
    const qsizetype middle = size / 2;
    const void *tag = size < SideBySideFromBytes ? nullptr : std::memchr(data + middle, '<', size_t(size - middle));
    if (!tag)
        return faultsIn(data, size);
    const qsizetype split = static_cast<const char *>(tag) - data;
    TextFaults first, second;
    RunSideBySide([&] { first = faultsIn(data, split); },
                  [&] { second = faultsIn(data + split, size - split); });
    return {firstOf(first.invalidUtf8, second.invalidUtf8, split), firstOf(first.forbidden, second.forbidden, split)};
}

int LineOfOffset(const char *text, qsizetype offset)
{
    return 1 + int(std::count(text, text + offset, '\n'));
}
