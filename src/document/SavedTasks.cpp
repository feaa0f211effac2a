#include "document/SavedTasks.h"

void SavedTasks::add(qint32 slot, qint32 taskId, pugi::xml_node task)
{
    m_places.push_back(slot);
    m_ids.push_back(taskId);
    const auto append = [this](const char *text) { m_packed.append(text, std::strlen(text) + 1); };
    append(task.name());
    for (pugi::xml_attribute attribute = task.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        append(attribute.name());
        append(attribute.value());
    }
    m_packed.push_back('\0');
}
