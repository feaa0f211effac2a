#pragma once

#include "WindowSupport.h"
#include "ui/project/frmProject.h"

#include <QTest>
#include <memory>

// Helpers for the dialog tests: a project window with a loaded project.
namespace DialogTestSupport {

// Opens a project file in a shown project window, as the welcome window does;
// null when the file does not load.
inline std::unique_ptr<frmProject> openProject(const QString &path)
{
    return std::unique_ptr<frmProject>(WindowSupport::openProjectWindow(path));
}

} // namespace DialogTestSupport
