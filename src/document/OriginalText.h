#pragma once

#include "document/XmlBuffer.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

// Names the line of an offset in a project's text as it was before pugixml
// parsed it in place. Parsing rewrites the text where it stands: a "&#10;"
// becomes a line break, a line break inside a value a blank, and a name ends
// in a NUL, so lines counted in the parsed text come out wrong. The text is
// made again only when a line is asked for, which only a refusal does.
class OriginalText final
{
public:
    // Fills the buffer with the text as the load had it before parsing.
    using Remake = std::function<bool(XmlBuffer &text)>;
    explicit OriginalText(Remake remake) : m_remake(std::move(remake)) {}

    // "what (line N)" for the line that holds the offset, or `what` alone
    // when the text could not be made again (as when the file went away
    // meanwhile). Not for two threads at once.
    QString WithLine(const QString &what, qsizetype offset) const;

private:
    // The 1-based line, or 0 when it is not known.
    int LineOf(qsizetype offset) const;

    Remake m_remake;
    mutable std::optional<XmlBuffer> m_text;
};
