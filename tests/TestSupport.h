#pragma once

#include "shell/AppPaths.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// Small helpers shared by the tests: files on disk and a program folder of
// the test's own, so tests never touch each other's projects.
namespace TestSupport {

// Where each suite keeps the user's state while it runs, in a folder named
// "PID-XXXXXX" after its process (PrivateUserFolders.cpp).
inline constexpr char UserFoldersBase[] = TASKMERE_BUILD_DIR "/test-user-folders";

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary program folder with its Projects folder; restored when it goes.
class ProgramFolder final
{
public:
    explicit ProgramFolder(bool withProjectsFolder = true)
    {
        UseAppFolderForTesting(m_dir.path());
        if (withProjectsFolder)
            EnsureProjectsFolder();
    }
    ~ProgramFolder() { UseAppFolderForTesting(QString()); }
    ProgramFolder(const ProgramFolder &) = delete;
    ProgramFolder &operator=(const ProgramFolder &) = delete;

    QString path() const { return m_dir.path(); }
    QString project(const QString &fileName) const { return ProjectsFolder() + fileName; }

private:
    QTemporaryDir m_dir;
};

} // namespace TestSupport
