#pragma once

#include <QString>
#include <QStringList>
#include <pugixml.hpp>

class ProjectDocument;

// A handle to one element of a project document: the root or one task.
// Handles are used at once and never kept; a default handle is null.
class TaskElement final
{
public:
    TaskElement() = default;

    bool isNull() const { return !m_node; }
    explicit operator bool() const { return !isNull(); }
    bool operator==(const TaskElement &other) const { return m_node == other.m_node; }

    // Appends the attribute after the others. Callers never add a name twice.
    void AddAttribute(const char *name, const QString &value);
    // Removes that attribute; the others keep their order.
    void RemoveAttribute(const char *name);
    void RemoveAllAttributes();
    // The attribute's value, empty when the element lacks it.
    QString AttributeValue(const char *name) const;
    // The same value as UTF-8, without conversion; valid until the element changes.
    const char *RawAttributeValue(const char *name) const;
    // Detaches the element from the document; later tasks move up one place.
    void RemoveFromTree();

    // Attribute names in document order.
    QStringList AttributeNames() const;

private:
    friend class ProjectDocument;
    TaskElement(ProjectDocument *document, pugi::xml_node node) : m_document(document), m_node(node) {}

    ProjectDocument *m_document = nullptr;
    pugi::xml_node m_node;
};
