/*
 * Builds a new project in memory, with a named root and optionally the default tasks, then writes
 * it once to its file in the projects folder.
 */
#include "document/NewProject.h"

#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"
#include "shell/AppPaths.h"

QString ProjectFilePath(const QString &projectName)
{
    return ProjectsFolder() + projectName + QLatin1String(ProjectFormat::Extension);
}

Result CreateProject(const QString &projectName, bool useDefaultList)
{
    ProjectDocument document;
    document.SetRootLabel(QLatin1String(ProjectFormat::RootLabel));
    TaskElement root = document.Root();
    root.AddAttribute(ProjectFormat::ProjectName, projectName);
    if (useDefaultList) {
        // The counter starts one past the last seeded id: the ten defaults take ids 1 to 10, so
        // NextTaskID is written as 11.
        root.AddAttribute(ProjectFormat::NextTaskID, QString::number(DefaultTaskDescriptions.size() + 1));
        int taskId = 1;
        for (const char *description : DefaultTaskDescriptions) {
            // Each seeded task gets the same four attributes, with empty details and marked not
            // done.
            TaskElement task = document.NewChild(ProjectFormat::TaskTag, QString());
            task.AddAttribute(ProjectFormat::Description, QString::fromUtf8(description));
            task.AddAttribute(ProjectFormat::Details, QString());
            task.AddAttribute(ProjectFormat::Done, QStringLiteral("0"));
            task.AddAttribute(ProjectFormat::TaskID, QString::number(taskId++));
        }
    } else {
        // An empty project gives out id 1 to its first task.
        root.AddAttribute(ProjectFormat::NextTaskID, QStringLiteral("1"));
    }
    // Never over a project, nor through a link to somewhere else.
    return document.SaveToFile(ProjectFilePath(projectName), WriteMode::CreateNew);
}
