#pragma once

#include "WindowSupport.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"

#include <QList>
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

// Sets the dialog up for the task of a row, as the project window's Edit does.
inline void prepareEdit(frmProject &project, frmTask &dialog, int row)
{
    project.lstProjects->SetCurrentRow(row);
    dialog.TaskNodeID = project.lstProjects->RowData(row);
    const std::optional<TaskContent> task = project.XMLProject->ReadTask(dialog.TaskNodeID);
    QVERIFY(task);
    dialog.ShowTask(task->description, task->details, task->done);
}

inline bool openDialog(frmTask &dialog)
{
    dialog.open();
    return WindowSupport::waitUntilActive(&dialog);
}

// A text as the value of an attribute, escaped as the program writes it.
inline QByteArray xmlAttributeValue(const QString &value)
{
    QByteArray escaped;
    for (const char c : value.toUtf8()) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '"')
            escaped += "&quot;";
        else if (uchar(c) < 0x20)
            escaped += "&#" + QByteArray::number(int(c)) + ';';
        else
            escaped += c;
    }
    return escaped;
}

struct TaskTexts
{
    QString description;
    QString details;
};

// A project of tasks with the ids 5, 6, ... and the given texts, in the
// order and form the program writes.
inline QByteArray projectWithTasks(const QList<TaskTexts> &tasks, qint32 nextTaskId)
{
    QByteArray xml = "<?xml version=\"1.0\"?>\n<TaskmereProject ProjectName=\"Notes\" NextTaskID=\""
        + QByteArray::number(nextTaskId) + "\">\n";
    for (qsizetype i = 0; i < tasks.size(); ++i)
        xml += "\t<Task Description=\"" + xmlAttributeValue(tasks.at(i).description) + "\" Details=\""
            + xmlAttributeValue(tasks.at(i).details) + "\" Done=\"0\" TaskID=\"" + QByteArray::number(5 + i)
            + "\" />\n";
    return xml + "</TaskmereProject>\n";
}

// A project of one task (id 5) with the given texts.
inline QByteArray projectWithTask(const QString &description, const QString &details, qint32 nextTaskId = 6)
{
    return projectWithTasks({{description, details}}, nextTaskId);
}

} // namespace DialogTestSupport
