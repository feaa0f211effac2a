#include "ui/welcome/NameRefusal.h"

#include "document/AtomicSave.h"
#include "document/NewProject.h"
#include "document/ProjectName.h"
#include "shell/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("NameRefusal", text);
}

// Names are compared without regard to case. Hidden files count too: here a
// hidden file is one whose name starts with a dot, so only such a name can
// meet one. The exact name is also looked up on its own, which finds it in a
// folder that cannot be listed, and finds links that lead nowhere.
bool projectFileExists(const QString &projectName)
{
    const QString path = ProjectFilePath(projectName);
    const QStringList files = QDir(ProjectsFolder()).entryList(QDir::Files | QDir::Hidden);
    // A folder of that name is no project; creating there is refused with its own reason.
    return files.contains(FileNameOf(path), Qt::CaseInsensitive) || (EntryExists(path) && !QFileInfo(path).isDir());
}

} // namespace

std::optional<NameRefusal> RefuseProjectName(const QString &trimmedName)
{
    switch (CheckProjectName(trimmedName)) {
    case NameProblem::Empty:
        return NameRefusal{tr("Data Required!"), tr("Please enter a project name to continue!"),
                           QMessageBox::Warning};
    case NameProblem::ForbiddenCharacter:
        return NameRefusal{tr("Invalid Project Name"),
                           tr("A project name cannot contain any of the characters \\ / : * ? \" < > | "
                              "or control characters, please use a different name."),
                           QMessageBox::Warning};
    case NameProblem::OnlyDots:
        return NameRefusal{tr("Invalid Project Name"),
                           tr("A project name cannot consist of dots only, please use a different name."),
                           QMessageBox::Warning};
    case NameProblem::InvisibleOrBroken:
        return NameRefusal{tr("Invalid Project Name"),
                           tr("A project name cannot contain invisible formatting characters or incomplete "
                              "characters, please use a different name."),
                           QMessageBox::Warning};
    case NameProblem::None:
        break;
    }
    if (projectFileExists(trimmedName))
        return NameRefusal{tr("Project Exists"),
                           tr("You already have a project with that name, please use a different name or "
                              "open the existing project."),
                           QMessageBox::Critical};
    return std::nullopt;
}
