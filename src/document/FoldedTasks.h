#pragma once

#include "document/ProjectDocument.h"

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

// The folded description and notes of every task, made once so that each
// key typed in the find box only searches it.
class FoldedTasks final
{
public:
    FoldedTasks() = default;
    explicit FoldedTasks(const ProjectDocument &document);

    std::size_t Count() const { return m_ends.size(); }
    // Whether the task at that place holds the folded text. While the tasks
    // are being changed, a place that holds another task than when they were
    // folded counts as holding it, so nothing chosen drops out of sight
    // before the texts are folded again.
    bool Contains(std::size_t place, qint32 taskId, std::string_view foldedNeedle) const;
    std::size_t MemoryBytes() const
    {
        return m_text.capacity() + (m_ends.capacity() + m_ids.capacity()) * sizeof(quint32);
    }

private:
    std::string m_text;
    // Where each task's text ends, in document order.
    std::vector<quint32> m_ends;
    // The task id at each place.
    std::vector<qint32> m_ids;
};
