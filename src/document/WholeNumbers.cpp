/*
 * Parses decimal whole numbers within a range, giving nothing for anything else; done marks and
 * task ids first try a fast path for the digits the program writes.
 */
#include "document/WholeNumbers.h"

#include <limits>

std::optional<qint64> ParseWholeNumber(const char *text, qint64 min, qint64 max)
{
    const char *p = text;
    while (*p == ' ')
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    if (*p < '0' || *p > '9')
        return std::nullopt;
    qint64 value = 0;
    // The value grows as a magnitude, so a negative bound allows up to -min: for qint16, "-32768"
    // reaches 32768, passes the check and is negated into range.
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > max + 1 && value > -min) // far out of range: stop before overflow
            return std::nullopt;
    }
    while (*p == ' ')
        ++p;
    if (*p != '\0')
        return std::nullopt;
    if (negative)
        value = -value;
    if (value < min || value > max)
        return std::nullopt;
    return value;
}

std::optional<qint16> ParseDoneMark(const char *text)
{
    // Fast path for the "0" and "1" the program writes.
    if ((text[0] == '0' || text[0] == '1') && text[1] == '\0')
        return qint16(text[0] - '0');
    if (const auto parsed = ParseWholeNumber(text, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()))
        return qint16(*parsed);
    return std::nullopt;
}

std::optional<qint32> ParseTaskId(const char *text)
{
    // Fast path for the plain digits the program writes.
    qint64 value = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9' && p - text < 10; ++p)
        value = value * 10 + (*p - '0');
    // At most ten digits are read here, so a longer text, a sign, spaces or "0" fall to
    // ParseWholeNumber, which also refuses 0.
    if (*p == '\0' && p != text && value >= 1 && value <= std::numeric_limits<qint32>::max())
        return qint32(value);
    if (const auto parsed = ParseWholeNumber(text, 1, std::numeric_limits<qint32>::max()))
        return qint32(*parsed);
    return std::nullopt;
}
