#pragma once

#include "shell/Result.h"

#include <QString>
#include <array>

// The ten tasks a new project can start with, in file order; their ids are 1 to 10.
inline constexpr std::array<const char *, 10> DefaultTaskDescriptions = {
    "Purchase Domain Name",  "Purchase Web Hosting",  "Develop Info Product", "Write Web Sales Copy",
    "Header & Box Graphics", "Set Up Web Site Pages", "Gather Testimonials",  "New ClickBank Account",
    "Solo & Affiliate Ads",  "Send Mailing To Lists",
};

// The path of a project's file in the projects folder.
QString ProjectFilePath(const QString &projectName);

// Writes the file of a new project into the projects folder, empty or seeded
// with the default list. The name is trimmed, not empty and checked already.
// Fails, changing nothing, when anything of that name is there.
Result CreateProject(const QString &projectName, bool useDefaultList);
