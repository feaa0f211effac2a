#include "document/FoldedTasks.h"

#include "document/FindFolding.h"

#include <algorithm>
#include <array>

namespace {

// Which bytes a text holds, in 64 bits: one bit for each of a-z and 0-9,
// which the folded texts are mostly made of, and the other bytes sharing
// the remaining bits. A task lacking a bit of the needle cannot hold it.
constexpr std::array<quint64, 256> ByteBits = [] {
    std::array<quint64, 256> bits{};
    for (int c = 0; c < 256; ++c) {
        const int bit = c >= 'a' && c <= 'z' ? c - 'a' : c >= '0' && c <= '9' ? 26 + c - '0' : 36 + c % 28;
        bits[std::size_t(c)] = quint64(1) << bit;
    }
    return bits;
}();

quint64 bytesIn(std::string_view text)
{
    quint64 bits = 0;
    for (const char c : text)
        bits |= ByteBits[static_cast<unsigned char>(c)];
    return bits;
}

// Whether the byte has a bit of its own, so that the bit alone answers.
bool ownBit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

} // namespace

FoldedTasks::FoldedTasks(const ProjectDocument &document)
{
    m_ends.reserve(std::size_t(document.ChildCount()));
    m_ids.reserve(std::size_t(document.ChildCount()));
    m_bytes.reserve(std::size_t(document.ChildCount()));
    document.VisitTaskTexts([this](qint32 taskId, const char *description, const char *details) {
        m_ids.push_back(taskId);
        const std::size_t begin = m_text.size();
        FindFolding::appendFolded(m_text, description);
        // A line break between them: no match runs from one into the other.
        m_text += '\n';
        FindFolding::appendFolded(m_text, details);
        m_ends.push_back(quint32(m_text.size()));
        m_bytes.push_back(bytesIn(std::string_view(m_text).substr(begin)));
    });
    m_text.shrink_to_fit();
}

bool FoldedTasks::holds(std::size_t place, std::string_view foldedNeedle, quint64 needed) const
{
    if ((m_bytes[place] & needed) != needed)
        return false;
    // A letter or digit alone is answered by its bit.
    if (foldedNeedle.size() == 1 && ownBit(foldedNeedle.front()))
        return true;
    // std::search runs inline over a short text, where a call of memchr for
    // each first letter would cost more than the text.
    const auto begin = m_text.begin() + (place == 0 ? 0 : m_ends[place - 1]);
    const auto end = m_text.begin() + m_ends[place];
    return std::search(begin, end, foldedNeedle.begin(), foldedNeedle.end()) != end;
}

FoldedTasks::Places FoldedTasks::Holding(std::string_view foldedNeedle, const Places *among) const
{
    Places found;
    const quint64 needed = bytesIn(foldedNeedle);
    if (among) {
        for (const quint32 place : *among) {
            if (place < m_ends.size() && holds(place, foldedNeedle, needed))
                found.push_back(place);
        }
    } else {
        for (std::size_t place = 0; place < m_ends.size(); ++place) {
            if (holds(place, foldedNeedle, needed))
                found.push_back(quint32(place));
        }
    }
    // Kept while the user types on, so no room to spare.
    found.shrink_to_fit();
    return found;
}

const FoldedTasks::Places &FoldedTasks::Find(std::string_view foldedNeedle)
{
    for (const Search &search : m_searches) {
        if (search.needle == foldedNeedle)
            return search.found;
    }
    // Only searches whose needle lies within the new one can narrow it, or
    // be typed again on the way back; the longest narrows most.
    std::erase_if(m_searches, [&](const Search &search) { return foldedNeedle.find(search.needle) == std::string_view::npos; });
    const Search *narrowest = nullptr;
    for (const Search &search : m_searches) {
        if (!narrowest || search.needle.size() > narrowest->needle.size())
            narrowest = &search;
    }
    Places found = Holding(foldedNeedle, narrowest ? &narrowest->found : nullptr);
    m_searches.push_back({std::string(foldedNeedle), std::move(found)});
    return m_searches.back().found;
}
