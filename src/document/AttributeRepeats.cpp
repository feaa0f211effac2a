#include "document/AttributeRepeats.h"

#include <QHashFunctions>
#include <algorithm>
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

// An open-addressing table of the names, at most half full. A slot holds a
// name's index and 32 bits of its hash, so a name is read again only when
// those bits match; the slots of the names a few steps ahead are fetched
// early, as a table this large never fits in the cache.
pugi::xml_attribute hashedRepeat(pugi::xml_node element, std::size_t count)
{
    const std::size_t capacity = std::bit_ceil(count * 2);
    const std::size_t mask = capacity - 1;
    std::vector<std::uint64_t> table(capacity, 0); // hash bits << 32 | (index + 1), or 0
    std::vector<const char *> names;
    names.reserve(count);
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute())
        names.push_back(attribute.name());

    constexpr std::size_t Ahead = 8;
    const std::uint64_t seed = QHashSeed::globalSeed();
    std::vector<std::uint64_t> hashes(std::min(count, Ahead));
    const auto hashAhead = [&](std::size_t index) {
        const std::uint64_t hash = hashOf(names[index], seed);
        hashes[index % Ahead] = hash;
        __builtin_prefetch(&table[std::size_t(hash) & mask]);
    };
    for (std::size_t index = 0; index < hashes.size(); ++index)
        hashAhead(index);

    pugi::xml_attribute attribute = element.first_attribute();
    for (std::size_t index = 0; index < count; ++index, attribute = attribute.next_attribute()) {
        const std::uint64_t hash = hashes[index % Ahead];
        if (index + Ahead < count)
            hashAhead(index + Ahead);
        const std::uint64_t tag = hash >> 32;
        for (std::size_t slot = std::size_t(hash) & mask;; slot = (slot + 1) & mask) {
            const std::uint64_t held = table[slot];
            if (!held) {
                table[slot] = tag << 32 | (index + 1);
                break;
            }
            if (held >> 32 == tag && std::strcmp(names[std::size_t(held & 0xFFFFFFFFu) - 1], names[index]) == 0)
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
