/*
 * Packs tasks and root attributes into the NUL-ended text that SavedTasks.h describes, and
 * rebuilds that text when one attribute must come last. Tasks come in two ways: add copies one
 * from a live XML node, and AddNewTask builds one from given attributes. WithDone and WithLast
 * walk the packed text with nextPackedText and write a fresh copy, so the object they are called
 * on keeps its own text unchanged.
 */
#include "document/SavedTasks.h"

// The element name comes first, then each name and value in the node's own attribute order, so
// putting the task back gives the same element byte for byte.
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
    // This closing NUL makes an empty text after the last value, which is where VisitTaskRows and
    // WithDone stop reading a task's attributes.
    m_packed.push_back('\0');
}

void SavedTasks::AddNewTask(qint32 place, qint32 taskId, std::span<const Attribute> attributes)
{
    m_places.push_back(place);
    m_ids.push_back(taskId);
    m_packed.append(ProjectFormat::TaskTag, std::strlen(ProjectFormat::TaskTag) + 1);
    for (const Attribute &attribute : attributes) {
        m_packed.append(attribute.name, std::strlen(attribute.name) + 1);
        // The value is appended by its size and not by strlen, and the NUL that ends it is written
        // on the next line.
        m_packed.append(attribute.value.constData(), std::size_t(attribute.value.size()));
        m_packed.push_back('\0');
    }
    m_packed.push_back('\0');
}

SavedTasks SavedTasks::WithDone(int done) const
{
    SavedTasks ticked;
    ticked.m_places = m_places;
    ticked.m_ids = m_ids;
    // Reserving room for each task's added Done attribute is only a hint; append still grows the
    // string if the guess is short.
    ticked.m_packed.reserve(m_packed.size() + m_places.size() * 8);
    const auto append = [&ticked](const char *text) { ticked.m_packed.append(text, std::strlen(text) + 1); };
    // Any value other than 1 writes "0": for example, done 2 gives the mark "0".
    const char *mark = done == 1 ? "1" : "0";
    visitTasks([&](qint32, qint32, const char *text) {
        append(text);
        // Every attribute but Done is copied, so an old Done mark is dropped wherever it stood.
        // For example, Task, Done=0, Description=x becomes Task, Description=x, Done=1.
        for (text = nextPackedText(text); *text;) {
            const char *value = nextPackedText(text);
            if (std::strcmp(text, ProjectFormat::Done) != 0) {
                append(text);
                append(value);
            }
            text = nextPackedText(value);
        }
        append(ProjectFormat::Done);
        append(mark);
        ticked.m_packed.push_back('\0');
        // Here text points at the empty text that ends the task, so one past it is the start of
        // the next task.
        return text + 1;
    });
    return ticked;
}

// The root's text has no extra ending NUL, so the walk stops at the string's end. A name that is
// not there at all is simply added last.
SavedRoot SavedRoot::WithLast(const char *name, const QByteArray &value) const
{
    SavedRoot changed;
    const char *end = m_packed.data() + m_packed.size();
    for (const char *text = m_packed.data(); text < end;) {
        const char *attributeValue = nextPackedText(text);
        if (std::strcmp(text, name) != 0) {
            changed.m_packed.append(text, std::strlen(text) + 1);
            changed.m_packed.append(attributeValue, std::strlen(attributeValue) + 1);
        }
        text = nextPackedText(attributeValue);
    }
    changed.m_packed.append(name, std::strlen(name) + 1);
    changed.m_packed.append(value.constData(), std::size_t(value.size()));
    changed.m_packed.push_back('\0');
    return changed;
}
