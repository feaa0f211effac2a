#include "document/AttributeRepeats.h"

#include <QHashFunctions>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Up to this many names are compared pairwise, which is faster than hashing.
constexpr std::size_t PairwiseLimit = 16;

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    return h ^ (h >> 33);
}

// The seed changes with every run of the program, so no file can be made
// whose names all fall on one place of the table.
std::uint64_t hashOf(const char *name, std::uint64_t seed)
{
    std::size_t length = std::strlen(name);
    std::uint64_t h = seed ^ length;
    for (; length >= 8; name += 8, length -= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, name, 8);
        h = mix(h ^ chunk);
    }
    std::uint64_t rest = 0;
    std::memcpy(&rest, name, length);
    return mix(h ^ rest);
}

pugi::xml_attribute pairwiseRepeat(pugi::xml_node element)
{
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        for (pugi::xml_attribute b = element.first_attribute(); b != a; b = b.next_attribute()) {
            if (std::strcmp(a.name(), b.name()) == 0)
                return a;
        }
    }
    return {};
}

// An open-addressing table of the names, at most half full.
pugi::xml_attribute hashedRepeat(pugi::xml_node element, std::size_t count)
{
    const std::size_t capacity = std::bit_ceil(count * 2);
    const std::size_t mask = capacity - 1;
    std::vector<const char *> table(capacity, nullptr);
    const std::uint64_t seed = QHashSeed::globalSeed();
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char *name = attribute.name();
        for (std::size_t slot = std::size_t(hashOf(name, seed)) & mask;; slot = (slot + 1) & mask) {
            if (!table[slot]) {
                table[slot] = name;
                break;
            }
            if (std::strcmp(table[slot], name) == 0)
                return attribute;
        }
    }
    return {};
}

} // namespace

pugi::xml_attribute FirstRepeatedAttribute(pugi::xml_node element)
{
    std::size_t count = 0;
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        ++count;
    return count <= PairwiseLimit ? pairwiseRepeat(element) : hashedRepeat(element, count);
}
