#pragma once

#include "document/ProjectDocument.h"

#include <QtGlobal>
#include <string>
#include <string_view>
#include <vector>

// The folded description and notes of every task, made once so that each
// key typed in the find box only searches them.
class FoldedTasks final
{
public:
    FoldedTasks() = default;
    explicit FoldedTasks(const ProjectDocument &document);

    // Places of tasks in document order, ascending.
    using Places = std::vector<quint32>;

    std::size_t Count() const { return m_ends.size(); }
    // The places of the tasks whose folded text holds the folded needle,
    // among all tasks or only those in `among`. An empty needle is in every
    // text.
    Places Holding(std::string_view foldedNeedle, const Places *among = nullptr) const;
    // The same places as the user types: a needle that grew from one found
    // before is searched for only among that one's tasks, and a needle
    // found before (typed again after a Backspace) is not searched at all.
    const Places &Find(std::string_view foldedNeedle);
    // Whether the task at that place is the one that was folded there: while
    // the tasks are being changed a place may hold another task, which then
    // counts as a match, so nothing chosen drops out of sight before the
    // texts are folded again.
    bool Folded(std::size_t place, qint32 taskId) const { return place < m_ids.size() && m_ids[place] == taskId; }
    std::size_t MemoryBytes() const
    {
        std::size_t bytes = m_text.capacity() + (m_ends.capacity() + m_ids.capacity()) * sizeof(quint32)
                            + m_bytes.capacity() * sizeof(quint64);
        for (const Search &search : m_searches)
            bytes += search.needle.capacity() + search.found.capacity() * sizeof(quint32);
        return bytes;
    }

private:
    // Whether the task at the place holds the needle, whose bytes are `needed`.
    bool holds(std::size_t place, std::string_view foldedNeedle, quint64 needed) const;

    std::string m_text;
    // Where each task's text ends, in document order.
    std::vector<quint32> m_ends;
    // The task id at each place.
    std::vector<qint32> m_ids;
    // Which bytes each task's text holds (see ByteBits), to pass over the
    // tasks that cannot hold a needle without searching them.
    std::vector<quint64> m_bytes;
    struct Search
    {
        std::string needle;
        Places found;
    };
    // The searches on the way to the latest one.
    std::vector<Search> m_searches;
};
