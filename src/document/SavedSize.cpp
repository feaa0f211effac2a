#include "document/SavedSize.h"

#include <array>

namespace {

// What each byte adds when the file escapes it.
constexpr std::array<quint8, 256> EscapeBytes = [] {
    std::array<quint8, 256> extra{};
    for (const char c : {'&', '<', '>', '"', '\r', '\n', '\t'})
        extra[static_cast<unsigned char>(c)] = 5;
    return extra;
}();

} // namespace

namespace SavedSize {

qint64 escapedBytes(std::string_view utf8)
{
    qint64 bytes = qint64(utf8.size());
    for (const char c : utf8)
        bytes += EscapeBytes[static_cast<unsigned char>(c)];
    return bytes;
}

} // namespace SavedSize
