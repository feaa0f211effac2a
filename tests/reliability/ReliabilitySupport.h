#pragma once

#include "TestSupport.h"

#include <QAction>
#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QWidget>

// Helpers shared by the reliability tests.
namespace ReliabilitySupport {

// Every file and folder under a folder, hidden ones included, with each
// file's bytes: equal snapshots before and after a command show that it
// neither changed a file nor left one behind.
inline QMap<QString, QByteArray> snapshot(const QString &folder)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo entry(it.next());
        entries.insert(entry.filePath(), entry.isFile() ? TestSupport::readFile(entry.filePath()) : QByteArray("<folder>"));
    }
    return entries;
}

// The names that differ between two snapshots, for a readable failure.
inline QStringList differences(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
{
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            changed << QStringLiteral("gone: ") + it.key();
        else if (after.value(it.key()) != it.value())
            changed << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key()))
            changed << QStringLiteral("new: ") + it.key();
    }
    return changed;
}

// A menu entry of a window by its caption.
inline QAction *actionNamed(QWidget *window, const QString &text)
{
    for (QAction *action : window->findChildren<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace ReliabilitySupport

#define VERIFY_UNCHANGED(before, after)                                                                                \
    QVERIFY2((before) == (after), qPrintable(ReliabilitySupport::differences((before), (after)).join(QLatin1Char('\n'))))
