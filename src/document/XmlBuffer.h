#pragma once

#include <cstddef>

// Text held in memory from pugixml's allocator, so that a tree can take it
// over and parse it in place: a project's text is held once, not copied.
class XmlBuffer final
{
public:
    XmlBuffer() = default;
    // Null data() when the memory could not be had.
    explicit XmlBuffer(std::size_t size);
    ~XmlBuffer();
    XmlBuffer(XmlBuffer &&other) noexcept;
    XmlBuffer &operator=(XmlBuffer &&other) noexcept;
    XmlBuffer(const XmlBuffer &) = delete;
    XmlBuffer &operator=(const XmlBuffer &) = delete;

    char *data() const { return m_data; }
    std::size_t size() const { return m_size; }
    // Keeps only the first bytes, as when a file shrank while it was read.
    void shrinkTo(std::size_t size);
    // Hands the memory to a tree, which frees it with pugixml's allocator.
    char *release();

private:
    char *m_data = nullptr;
    std::size_t m_size = 0;
};
