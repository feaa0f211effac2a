#include "document/MergeFields.h"
#include "document/ProjectMerge.h"

MergeBase MergeBase::of(const ProjectDocument &document)
{
    MergeBase base;
    base.m_taken = true;
    const std::span<const IndexedTask> tasks = document.IndexedTasks();
    base.m_tasks.reserve(tasks.size());
    for (const IndexedTask &task : tasks)
        base.m_tasks.push_back({task.id, MergeFields::TaskFingerprints(pugi::xml_node(task.node))});
    base.m_root = MergeFields::RootFingerprints(document.RootElement());
    base.m_nextTaskId = document.NextTaskID();
    return base;
}

bool MergeBase::isEmpty() const
{
    return !m_taken;
}

qint64 MergeBase::heldBytes() const
{
    return qint64(sizeof(MergeBase) + m_tasks.capacity() * sizeof(Task));
}
