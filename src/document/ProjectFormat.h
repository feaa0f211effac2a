#pragma once

#include <QtGlobal>

// Names and limits of the project file format (.tlx).
namespace ProjectFormat {

inline constexpr const char *ProjectName = "ProjectName";
inline constexpr const char *NextTaskID = "NextTaskID";
inline constexpr const char *Description = "Description";
inline constexpr const char *Details = "Details";
inline constexpr const char *Done = "Done";
inline constexpr const char *TaskID = "TaskID";
inline constexpr const char *TaskTag = "Task";
inline constexpr const char *RootLabel = "Taskmere Project";
inline constexpr const char *Extension = ".tlx";

inline constexpr int MaxDescriptionLength = 50;
inline constexpr int MaxDetailsLength = 30000;
inline constexpr int MaxProjectNameLength = 50;

// Larger files are refused instead of freezing the program; a project of
// 100,000 tasks with notes takes about 12 MiB.
inline constexpr qint64 MaxFileBytes = qint64(64) * 1024 * 1024;

} // namespace ProjectFormat
