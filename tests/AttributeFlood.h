#pragma once

#include <QByteArray>

// The most attributes that fit in a file of `bytes` bytes: one element's
// attributes with distinct five-character names, between `start` and `end`.
// With `repeatFirst`, the last attribute takes the first one's name, so the
// repeat is found only after every name was seen.
inline QByteArray AttributeFlood(qsizetype bytes, const QByteArray &start, const QByteArray &end, bool repeatFirst)
{
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    static const char Alphanumerics[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr qsizetype AttributeBytes = 9; // ` abcde=""`
    QByteArray text = start;
    text.reserve(bytes);
    const qsizetype count = (bytes - start.size() - end.size()) / AttributeBytes;
    char name[5];
    for (qsizetype i = 0; i < count; ++i) {
        qsizetype n = (repeatFirst && i == count - 1) ? 0 : i;
        name[0] = Letters[n % 52];
        n /= 52;
        for (int k = 1; k < 5; ++k, n /= 62)
            name[k] = Alphanumerics[n % 62];
        text += ' ';
        text.append(name, 5);
        text += "=\"\"";
    }
    return text + end;
}
