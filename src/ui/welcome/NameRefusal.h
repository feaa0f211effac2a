#pragma once

#include <QMessageBox>
#include <QString>

#include <optional>

// The message the welcome window shows instead of creating a project.
struct NameRefusal
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Why no project of this trimmed name can be created in the projects folder,
// or nothing when it can.
std::optional<NameRefusal> RefuseProjectName(const QString &trimmedName);
