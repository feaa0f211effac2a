/*
 * Reduces task and root elements to 64-bit fingerprints for a merge, and compares elements
 * attribute by attribute. Each written field hashes its value alone. The element name and the
 * attributes the program does not know fold, in their order, into one Other fingerprint through
 * mixed and folded. ReadTask splits a task element in one pass, while SameOther and Identical
 * compare names and values with strcmp.
 */
#include "document/MergeFields.h"

#include "document/ProjectFormat.h"
#include "document/WholeNumbers.h"

#include <cstring>
#include <functional>

namespace F = ProjectFormat;

namespace MergeFields {

namespace {

// Spreads every bit of a value over the whole word (splitmix64's finish), so
// that fingerprints folded one into another stay as unlikely to meet.
quint64 mixed(quint64 value)
{
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ULL;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebULL;
    return value ^ (value >> 31);
}

quint64 folded(quint64 sofar, std::string_view value)
{
    // Each step mixes the running value with the new fingerprint, so the same strings in another
    // order give another result.
    return mixed(sofar ^ Fingerprint(value)) + 0x9e3779b97f4a7c15ULL;
}

} // namespace

bool IsTaskAttribute(const char *name)
{
    // TaskID counts as known, so it never adds to Other even though ReadTask keeps no value for
    // it.
    return std::strcmp(name, F::Description) == 0 || std::strcmp(name, F::Details) == 0 || std::strcmp(name, F::Done) == 0
           || std::strcmp(name, F::TaskID) == 0;
}

bool IsRootAttribute(const char *name)
{
    return std::strcmp(name, F::ProjectName) == 0 || std::strcmp(name, F::NextTaskID) == 0;
}

TaskValues ReadTask(pugi::xml_node task)
{
    TaskValues values;
    // A repeated attribute overwrites the earlier value. TaskID is skipped, and any other name
    // sets hasOther.
    for (pugi::xml_attribute attribute = task.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        const char *name = attribute.name();
        if (std::strcmp(name, F::Description) == 0)
            values.written[Description] = attribute.value();
        else if (std::strcmp(name, F::Details) == 0)
            values.written[Details] = attribute.value();
        else if (std::strcmp(name, F::Done) == 0)
            values.written[Done] = attribute.value();
        else if (std::strcmp(name, F::TaskID) != 0)
            values.hasOther = true;
    }
    // The views point into the element's attribute text, so they last only while that element
    // stays unchanged.
    return values;
}

quint64 Fingerprint(std::string_view value)
{
    // The length is xored into the standard hash before mixing, so "ab" becomes mixed(hash("ab") ^
    // 2).
    return mixed(std::hash<std::string_view>{}(value) ^ value.size());
}

quint64 OtherFingerprint(pugi::xml_node element, bool (*known)(const char *name))
{
    // The tag starts the chain, so elements with the same unknown attributes but different names
    // differ.
    quint64 sofar = Fingerprint(element.name());
    for (pugi::xml_attribute attribute = element.first_attribute(); attribute; attribute = attribute.next_attribute()) {
        if (!known(attribute.name()))
            sofar = folded(folded(sofar, attribute.name()), attribute.value());
    }
    return sofar;
}

std::array<quint64, TaskFieldCount> TaskFingerprints(pugi::xml_node task)
{
    const TaskValues values = ReadTask(task);
    std::array<quint64, TaskFieldCount> fingerprints{};
    // Only the three written fields are filled here; Other, at index 3, is set below.
    for (std::size_t field = 0; field < WrittenFieldCount; ++field)
        fingerprints[field] = Fingerprint(values.written[field]);
    // A task of the program's own holds nothing else: only its tag counts.
    fingerprints[Other] = values.hasOther ? OtherFingerprint(task, IsTaskAttribute) : Fingerprint(task.name());
    return fingerprints;
}

std::array<quint64, RootFieldCount> RootFingerprints(pugi::xml_node root)
{
    return {Fingerprint(root.attribute(F::ProjectName).value()), OtherFingerprint(root, IsRootAttribute)};
}

bool SameOther(pugi::xml_node a, pugi::xml_node b, bool (*known)(const char *name))
{
    if (std::strcmp(a.name(), b.name()) != 0)
        return false;
    // Known attributes are skipped wherever they sit, so only the order of the unknown ones
    // matters.
    const auto nextOther = [known](pugi::xml_attribute attribute) {
        while (attribute && known(attribute.name()))
            attribute = attribute.next_attribute();
        return attribute;
    };
    pugi::xml_attribute x = nextOther(a.first_attribute());
    pugi::xml_attribute y = nextOther(b.first_attribute());
    for (; x && y; x = nextOther(x.next_attribute()), y = nextOther(y.next_attribute())) {
        if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
            return false;
    }
    // The elements match only when both lists run out together; one extra unknown attribute on
    // either side makes them differ.
    return !x && !y;
}

bool Identical(pugi::xml_node a, pugi::xml_node b)
{
    if (std::strcmp(a.name(), b.name()) != 0)
        return false;
    pugi::xml_attribute x = a.first_attribute();
    pugi::xml_attribute y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute()) {
        if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0)
            return false;
    }
    return !x && !y;
}

TaskContent ContentOf(const TaskValues &values)
{
    const auto text = [](std::string_view value) { return QString::fromUtf8(value.data(), qsizetype(value.size())); };
    const std::string done(values.written[Done]);
    // Done is copied into a std::string because the view need not end in a null. Any value that
    // ParseDoneMark does not read as 1 gives 0.
    return {text(values.written[Description]), text(values.written[Details]), ParseDoneMark(done.c_str()) == 1 ? 1 : 0};
}

quint8 ConflictBit(std::size_t field)
{
    // Description gives 1, Details 2 and Done 4.
    return quint8(1u << field);
}

} // namespace MergeFields
