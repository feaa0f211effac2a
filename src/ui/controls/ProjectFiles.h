#pragma once

#include "ui/controls/Prompts.h"

// The Open and Save As dialogs for project files, shared by the welcome
// window and the project window.
namespace ProjectFiles {

// Starts in the projects folder and shows project files only.
Prompts::FileRequest request(Prompts::FileRequest::Mode mode, const QString &title);

// The Open dialog, "Select Project to Load"; empty when cancelled.
QString chooseToOpen(QWidget *parent);

} // namespace ProjectFiles
