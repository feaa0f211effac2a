/*
 * Edits one pugixml element of a project document and reports each added or removed attribute
 * value, each TaskID added and each detachment to the owning ProjectDocument, so its records
 * follow the tree.
 */
#include "document/TaskElement.h"

#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <cstring>

void TaskElement::AddAttribute(const char *name, const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    m_node.append_attribute(name).set_value(utf8.constData());
    m_document->noteValue(m_node, name, utf8.constData(), 1);
    if (std::strcmp(name, ProjectFormat::TaskID) == 0)
        m_document->noteTaskId(m_node, utf8.constData());
}

void TaskElement::RemoveAttribute(const char *name)
{
    // The value is reported before removal, while the attribute's text still exists; a missing
    // attribute reports nothing.
    if (const pugi::xml_attribute attribute = m_node.attribute(name))
        m_document->noteValue(m_node, name, attribute.value(), -1);
    m_node.remove_attribute(name);
}

void TaskElement::RemoveAllAttributes()
{
    for (pugi::xml_attribute attribute = m_node.first_attribute(); attribute; attribute = attribute.next_attribute())
        m_document->noteValue(m_node, attribute.name(), attribute.value(), -1);
    m_node.remove_attributes();
}

QString TaskElement::AttributeValue(const char *name) const
{
    // A missing attribute gives pugixml's empty value, so this returns an empty string.
    return QString::fromUtf8(RawAttributeValue(name));
}

const char *TaskElement::RawAttributeValue(const char *name) const
{
    return m_node.attribute(name).value();
}

void TaskElement::RemoveFromTree()
{
    // Reported before detaching, while the node is still in the tree; clearing m_node then makes
    // this handle null.
    m_document->noteDetached(m_node);
    m_node.parent().remove_child(m_node);
    m_node = pugi::xml_node();
}

QStringList TaskElement::AttributeNames() const
{
    QStringList names;
    for (pugi::xml_attribute attribute = m_node.first_attribute(); attribute; attribute = attribute.next_attribute())
        names.append(QString::fromUtf8(attribute.name()));
    return names;
}
