#pragma once

#include "document/TaskContent.h"

#include <QtGlobal>
#include <array>
#include <pugixml.hpp>
#include <string_view>

// What a merge compares of a task and of the root. A task has three fields
// the user writes and a fourth, Other, for what the program does not know:
// the element's name and every attribute but the four of a task. A field
// missing from the element counts as empty.
namespace MergeFields {

enum Field : quint8 { Description, Details, Done, Other };
inline constexpr std::size_t TaskFieldCount = 4;
// The fields the user writes, which a conflict is about.
inline constexpr std::size_t WrittenFieldCount = 3;

// The root's name and the attributes the program does not know count as
// one field, as a task's do.
enum RootField : quint8 { ProjectName, RootOther };
inline constexpr std::size_t RootFieldCount = 2;

// The values of the written fields of a task element, read in one pass.
struct TaskValues
{
    std::array<std::string_view, WrittenFieldCount> written{"", "", ""};
    bool hasOther = false; // an attribute besides the four
};
TaskValues ReadTask(pugi::xml_node task);

// Whether an attribute is one the program writes on a task (TaskID included)
// or on the root.
bool IsTaskAttribute(const char *name);
bool IsRootAttribute(const char *name);

// Fingerprints: equal values give equal fingerprints, and different values
// differ but for a chance of one in 2^64.
quint64 Fingerprint(std::string_view value);
std::array<quint64, TaskFieldCount> TaskFingerprints(pugi::xml_node task);
std::array<quint64, RootFieldCount> RootFingerprints(pugi::xml_node root);
// The fingerprint of the element's name and of its attributes for which
// `known` is false, in their order.
quint64 OtherFingerprint(pugi::xml_node element, bool (*known)(const char *name));

// Whether the two elements hold the same attributes for which `known` is
// false, in the same order, under the same element name.
bool SameOther(pugi::xml_node a, pugi::xml_node b, bool (*known)(const char *name));
// Whether the two elements hold the same attributes in the same order.
bool Identical(pugi::xml_node a, pugi::xml_node b);

// What the user sees of a task, for a conflict's two versions.
TaskContent ContentOf(const TaskValues &values);
// The MergeConflict::Field bit of a written field.
quint8 ConflictBit(std::size_t field);

} // namespace MergeFields
