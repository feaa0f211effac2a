#pragma once

#include <QtGlobal>
#include <string_view>

// About how many bytes a task takes in a saved project file: enough to
// refuse a change that would make a file too large to be opened again,
// without writing the file to find out.
namespace SavedSize {

// The element, its four attribute names, quotes and the id.
inline constexpr qint64 BytesPerTask = 64;

// Bytes a UTF-8 value takes in the file, counting each character the file
// escapes as the longest escape.
qint64 escapedBytes(std::string_view utf8);

inline qint64 taskBytes(std::string_view description, std::string_view details)
{
    return BytesPerTask + escapedBytes(description) + escapedBytes(details);
}

} // namespace SavedSize
