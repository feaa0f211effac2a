#pragma once

#include <QtGlobal>
#include <optional>

// Decimal text of a whole number in the given range: optional blanks around,
// an optional sign, digits (leading zeros allowed, so "007" is 7).
std::optional<qint64> ParseWholeNumber(const char *text, qint64 min, qint64 max);
std::optional<qint32> ParseTaskId(const char *text);
// A Done mark: a whole number that fits 16 bits; 1 means done.
std::optional<qint16> ParseDoneMark(const char *text);
