#pragma once

#include "WindowSupport.h"
#include "ui/project/frmProject.h"

#include <QApplication>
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

// Every test ends with no top-level window left, shown or hidden.
inline QStringList leftOverWindows()
{
    QStringList windows;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        windows.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle());
    return windows;
}

} // namespace DialogTestSupport
