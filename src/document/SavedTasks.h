#pragma once

#include "document/DocumentValidation.h"
#include "document/WholeNumbers.h"
#include "document/ProjectFormat.h"

#include <QByteArray>
#include <QtGlobal>
#include <cstring>
#include <span>
#include <string>
#include <vector>

// Tasks taken out of a project document, kept so that they can be put back
// exactly as they stood: at their places among the tasks, with their
// attributes in their order. Each task costs about its own text, so keeping
// many of them for an undo costs no more than they took in the file.
class SavedTasks final
{
public:
    std::size_t Count() const { return m_places.size(); }
    bool isEmpty() const { return m_places.empty(); }
    // The places the tasks stood at among the document's tasks, ascending.
    const std::vector<qint32> &Places() const { return m_places; }
    const std::vector<qint32> &TaskIds() const { return m_ids; }

    // Calls visit(const TaskRow &) for each task in order, as a list shows it.
    template <typename Visit>
    void VisitTaskRows(Visit &&visit) const;

    // Adds a task made rather than copied: a Task element with these
    // attributes in this order, to stand at `place` (after the places before).
    struct Attribute
    {
        const char *name;
        QByteArray value;
    };
    void AddNewTask(qint32 place, qint32 taskId, std::span<const Attribute> attributes);
    // The same tasks with their Done mark set and written last, as a tick writes it.
    SavedTasks WithDone(int done) const;

private:
    friend class ProjectDocument;
    friend struct RecordedChangeCoding;
    // Per task: its element name, then each attribute's name and value, each
    // ended by a NUL, and one more NUL after the last attribute. XML allows no
    // NUL in a name or value, and no name is empty.
    void add(qint32 slot, qint32 taskId, pugi::xml_node task);
    template <typename Visit>
    void visitTasks(Visit &&visit) const;

    std::vector<qint32> m_places;
    std::vector<qint32> m_ids;
    std::string m_packed;
};

// The root's attributes in their order, to be written back as they were.
class SavedRoot final
{
public:
    bool operator==(const SavedRoot &) const = default;
    // The same attributes with `name` taken out and written last with `value`.
    SavedRoot WithLast(const char *name, const QByteArray &value) const;

private:
    friend class ProjectDocument;
    friend struct RecordedChangeCoding;
    std::string m_packed; // name and value of each attribute, each ended by a NUL
};

template <typename Visit>
void SavedTasks::visitTasks(Visit &&visit) const
{
    // visit(slot, id, packed task) answers where the next packed task starts.
    const char *text = m_packed.data();
    for (std::size_t i = 0; i < m_places.size(); ++i)
        text = visit(m_places[i], m_ids[i], text);
}

// The text after a packed text's ending NUL.
inline const char *nextPackedText(const char *text)
{
    while (*text)
        ++text;
    return text + 1;
}

template <typename Visit>
void SavedTasks::VisitTaskRows(Visit &&visit) const
{
    visitTasks([&](qint32, qint32 taskId, const char *text) {
        TaskRow row{"", taskId, false};
        for (text = nextPackedText(text); *text;) {
            const char *name = text;
            const char *value = nextPackedText(name);
            text = nextPackedText(value);
            if (std::strcmp(name, ProjectFormat::Description) == 0)
                row.description = value;
            else if (std::strcmp(name, ProjectFormat::Done) == 0)
                row.done = ParseDoneMark(value) == 1;
        }
        visit(row);
        return text + 1;
    });
}
