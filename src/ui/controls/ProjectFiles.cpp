#include "ui/controls/ProjectFiles.h"

#include "shell/AppPaths.h"

#include <QCoreApplication>

namespace ProjectFiles {

Prompts::FileRequest request(Prompts::FileRequest::Mode mode, const QString &title)
{
    // The dialogs start in the projects folder, named without its trailing separator.
    QString folder = ProjectsFolder();
    folder.chop(PathSeparator().size());
    return {mode, title, folder, QString(), QStringLiteral("Taskmere Projects (*.tlx)"), QStringLiteral("tlx")};
}

QString chooseToOpen(QWidget *parent)
{
    return Prompts::chooseFile(
        parent, request(Prompts::FileRequest::Mode::Open, QCoreApplication::translate("ProjectFiles", "Select Project to Load")));
}

} // namespace ProjectFiles
