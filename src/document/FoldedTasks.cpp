#include "document/FoldedTasks.h"

#include "document/FindFolding.h"

#include <algorithm>

FoldedTasks::FoldedTasks(const ProjectDocument &document)
{
    m_ends.reserve(std::size_t(document.ChildCount()));
    m_byId.reserve(std::size_t(document.ChildCount()));
    document.VisitTaskTexts([this](qint32 taskId, const char *description, const char *details) {
        m_byId.emplace_back(taskId, quint32(m_ends.size()));
        FindFolding::appendFolded(m_text, description);
        // A line break between them: no match runs from one into the other.
        m_text += '\n';
        FindFolding::appendFolded(m_text, details);
        m_ends.push_back(quint32(m_text.size()));
    });
    m_text.shrink_to_fit();
    // Already in order for a project whose tasks were never moved.
    if (!std::is_sorted(m_byId.begin(), m_byId.end()))
        std::sort(m_byId.begin(), m_byId.end());
}

bool FoldedTasks::Contains(qint32 taskId, std::string_view foldedNeedle) const
{
    const auto found = std::lower_bound(m_byId.begin(), m_byId.end(), std::make_pair(taskId, quint32(0)));
    if (found == m_byId.end() || found->first != taskId)
        return true;
    const std::size_t place = found->second;
    const std::size_t begin = place == 0 ? 0 : m_ends[place - 1];
    return std::string_view(m_text).substr(begin, m_ends[place] - begin).find(foldedNeedle) != std::string_view::npos;
}
