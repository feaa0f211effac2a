/*
 * Takes the snapshot a later merge compares against: each task's id with the fingerprints of its
 * fields, then the root's fingerprints and NextTaskID.
 */
#include "document/MergeFields.h"
#include "document/ProjectMerge.h"
#include "document/SideBySide.h"

MergeBase MergeBase::of(const ProjectDocument &document)
{
    MergeBase base;
    // Set even for a project without tasks, so isEmpty tells that apart from a default base.
    base.m_taken = true;
    const std::span<const IndexedTask> tasks = document.IndexedTasks();
    base.m_tasks.resize(tasks.size());
    const auto fingerprint = [&](std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i)
            base.m_tasks[i] = {tasks[i].id, MergeFields::TaskFingerprints(pugi::xml_node(tasks[i].node))};
    };
    // Taken at every load and save: a large project's halves side by side.
    const std::size_t half = tasks.size() / 2;
    // Each half fills only its own slots of m_tasks, which was sized beforehand, so the two never
    // write the same entry; 7 tasks split into 0–2 and 3–6.
    RunSideBySide(
        [&] { fingerprint(0, half); }, [&] { fingerprint(half, tasks.size()); }, tasks.size() >= 2 * SideBySideFromTasks);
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
