#pragma once

#include <QString>
#include <QStringView>
#include <string>
#include <string_view>

// Text as Find compares it: case and accents folded away, so "cafe" finds
// "Café" and "STRASSE" finds "Straße". Folded text is UTF-8.
namespace FindFolding {

// Compatibility decomposition, combining marks dropped, case folded; a
// sharp s folds to "ss" as full case folding has it.
QString fold(QStringView text);

// Appends the folded form of UTF-8 text; plain ASCII takes a fast path that
// gives the same result.
void appendFolded(std::string &folded, std::string_view utf8);

} // namespace FindFolding
