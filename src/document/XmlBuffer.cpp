/*
 * Holds one block from pugixml's allocator, frees it with the matching deallocator and can only be
 * moved; after release() the caller owns the block and the destructor frees nothing.
 */
#include "document/XmlBuffer.h"

#include <pugixml.hpp>
#include <utility>

// A size of zero still asks for one byte, so success always gives non-null data; a failed
// allocation leaves size 0.
XmlBuffer::XmlBuffer(std::size_t size)
    : m_data(static_cast<char *>(pugi::get_memory_allocation_function()(size == 0 ? 1 : size))), m_size(m_data ? size : 0)
{
}

XmlBuffer::~XmlBuffer()
{
    if (m_data)
        pugi::get_memory_deallocation_function()(m_data);
}

XmlBuffer::XmlBuffer(XmlBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0))
{
}

XmlBuffer &XmlBuffer::operator=(XmlBuffer &&other) noexcept
{
    if (this != &other) {
        if (m_data)
            pugi::get_memory_deallocation_function()(m_data);
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
    }
    return *this;
}

void XmlBuffer::shrinkTo(std::size_t size)
{
    if (size < m_size)
        m_size = size;
}

char *XmlBuffer::release()
{
    m_size = 0;
    return std::exchange(m_data, nullptr);
}
