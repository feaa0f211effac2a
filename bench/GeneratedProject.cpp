/*
 * Builds a synthetic project through ProjectDocument, so the file is in the program's own format,
 * and saves it into the folder as "Bench N.tlx". Task texts are computed from the task id alone,
 * so the same count always gives the same texts.
 */
#include "GeneratedProject.h"

#include "BenchFailure.h"

#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QDir>
#include <QStringList>

namespace {

// Includes &, < and " so that the saved file holds characters XML must escape.
const QStringList Words = {
    QStringLiteral("Order"),   QStringLiteral("paint"),    QStringLiteral("for"),     QStringLiteral("the"),
    QStringLiteral("garden"),  QStringLiteral("shed"),     QStringLiteral("Call"),    QStringLiteral("supplier"),
    QStringLiteral("about"),   QStringLiteral("invoice"),  QStringLiteral("Draft"),   QStringLiteral("launch"),
    QStringLiteral("email &"), QStringLiteral("<notes>"),  QStringLiteral("Review"),  QStringLiteral("\"quotes\""),
    QStringLiteral("Book"),    QStringLiteral("plumber"),  QStringLiteral("Renew"),   QStringLiteral("domain"),
};

// A description of 5 to 50 characters, different from task to task.
QString descriptionOf(int taskId)
{
    // For taskId 1 the length is 5 + 37 % 46 = 42; words from index 1 in steps of 7 (paint, about,
    // "quotes", for, invoice, Book, the) grow "#1" to 44 characters, which left cuts to 42.
    const int length = 5 + (taskId * 37) % 46;
    QString text = QStringLiteral("#%1").arg(taskId);
    for (int word = taskId; text.size() < length; word += 7)
        text += QLatin1Char(' ') + Words.at(word % Words.size());
    return text.left(length);
}

QString notesOf(int taskId)
{
    // Two lines joined by CRLF, with a number that cycles from 0 to 96.
    return QStringLiteral("Ask %1 about the delivery date\r\nThen confirm by phone").arg(taskId % 97);
}

} // namespace

QString WriteGeneratedProject(const QString &folder, int taskCount)
{
    namespace F = ProjectFormat;
    ProjectDocument document;
    document.SetRootLabel(QLatin1String(F::RootLabel));
    TaskElement root = document.Root();
    root.AddAttribute(F::ProjectName, QStringLiteral("Bench %1").arg(taskCount));
    // With ids 1 to taskCount the next free id is one past the last, so taskCount 0 gives an empty
    // project with NextTaskID 1.
    root.AddAttribute(F::NextTaskID, QString::number(taskCount + 1));
    for (int taskId = 1; taskId <= taskCount; ++taskId) {
        TaskElement task = document.NewChild(F::TaskTag, QString());
        task.AddAttribute(F::Description, descriptionOf(taskId));
        task.AddAttribute(F::Details, taskId % 3 == 0 ? notesOf(taskId) : QString());
        task.AddAttribute(F::Done, taskId % 4 == 0 ? QStringLiteral("1") : QStringLiteral("0"));
        task.AddAttribute(F::TaskID, QString::number(taskId));
    }
    const QString path = QDir(folder).filePath(QStringLiteral("Bench %1.tlx").arg(taskCount));
    // A save that fails ends the benchmark with the document's own message.
    if (const Result saved = document.SaveToFile(path); !saved)
        FailBench(saved.message());
    return path;
}
