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

bool FoldedTasks::Contains(std::size_t place, qint32 taskId, std::string_view foldedNeedle) const
{
    if (place >= m_ids.size() || m_ids[place] != taskId)
        return true;
    const std::size_t begin = place == 0 ? 0 : m_ends[place - 1];
    return std::string_view(m_text).substr(begin, m_ends[place] - begin).find(foldedNeedle) != std::string_view::npos;
}
