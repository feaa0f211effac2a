#include "document/FoldedTasks.h"

#include "document/FindFolding.h"


FoldedTasks::FoldedTasks(const ProjectDocument &document)
{
    m_ends.reserve(std::size_t(document.ChildCount()));
    m_ids.reserve(std::size_t(document.ChildCount()));
    document.VisitTaskTexts([this](qint32 taskId, const char *description, const char *details) {
        m_ids.push_back(taskId);
        FindFolding::appendFolded(m_text, description);
        // A line break between them: no match runs from one into the other.
        m_text += '\n';
        FindFolding::appendFolded(m_text, details);
        m_ends.push_back(quint32(m_text.size()));
    });
    m_text.shrink_to_fit();
}

std::vector<char> FoldedTasks::Holding(std::string_view foldedNeedle, const std::vector<char> *among) const
{
    std::vector<char> found(m_ends.size(), foldedNeedle.empty() ? 1 : 0);
    if (foldedNeedle.empty())
        return found;
    const std::string_view text(m_text);
    if (among) {
        for (std::size_t place = 0; place < m_ends.size() && place < among->size(); ++place) {
            const std::size_t begin = place == 0 ? 0 : m_ends[place - 1];
            if ((*among)[place] && text.substr(begin, m_ends[place] - begin).find(foldedNeedle) != std::string_view::npos)
                found[place] = 1;
        }
        return found;
    }
    std::size_t place = 0;
    for (std::size_t at = text.find(foldedNeedle); at != std::string_view::npos;) {
        while (m_ends[place] <= at)
            ++place;
        if (at + foldedNeedle.size() <= m_ends[place]) {
            found[place] = 1;
            // One match is enough: the search goes on at the next task.
            at = text.find(foldedNeedle, m_ends[place]);
        } else {
            // A match that runs on into the next task is none.
            at = text.find(foldedNeedle, at + 1);
        }
    }
    return found;
}

const std::vector<char> &FoldedTasks::Find(std::string_view foldedNeedle)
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
    std::vector<char> found = Holding(foldedNeedle, narrowest ? &narrowest->found : nullptr);
    m_searches.push_back({std::string(foldedNeedle), std::move(found)});
    return m_searches.back().found;
}
