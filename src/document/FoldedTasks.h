#pragma once

#include "document/ProjectDocument.h"

#include <QtGlobal>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The folded description and notes of every task, made once so that each
// key typed in the find box only searches. Found by task id, so moving
// tasks about leaves it true.
class FoldedTasks final
{
public:
    FoldedTasks() = default;
    explicit FoldedTasks(const ProjectDocument &document);

    std::size_t Count() const { return m_ends.size(); }
    // Whether the task holds the folded text. A task added since the texts
    // were folded counts as holding it until they are folded again.
    bool Contains(qint32 taskId, std::string_view foldedNeedle) const;
    std::size_t MemoryBytes() const
    {
        return m_text.capacity() + m_ends.capacity() * sizeof(quint32) + m_byId.capacity() * sizeof(m_byId.front());
    }

private:
    std::string m_text;
    // Where each task's text ends, in document order.
    std::vector<quint32> m_ends;
    // Task id and document place, by ascending id.
    std::vector<std::pair<qint32, quint32>> m_byId;
};
