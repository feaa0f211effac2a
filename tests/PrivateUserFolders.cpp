// Linked into every suite: whatever the program and Qt keep for the user
// (recovery records, projects, settings, caches, sockets) goes to folders of the
// suite's own, run by CTest or by hand, and they are removed when it ends.
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// In the build folder rather than the temporary one: the sandboxed suites
// hide the temporary folder behind a private one before they start.
QString folderTemplate()
{
    const QString base = QString::fromUtf8(TestSupport::UserFoldersBase);
    QDir().mkpath(base);
    return base + QStringLiteral("/%1-XXXXXX").arg(QCoreApplication::applicationPid());
}

class PrivateUserFolders final
{
public:
    PrivateUserFolders() : m_root(folderTemplate())
    {
        if (!m_root.isValid())
            qFatal("No folder of the suite's own for the user's state: %s", qPrintable(m_root.errorString()));
        // Set before the application object exists; a suite that wants other
        // folders sets its own later.
        for (const char *name : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, QFile::encodeName(m_root.filePath(QLatin1String(name))));
        // Where the program's sockets go, so that no suite finds a running
        // copy of the user's; Qt makes it, readable by the user alone. Short,
        // as a socket's whole path may have 108 bytes at most.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_root.filePath(QStringLiteral("run"))));
    }

private:
    QTemporaryDir m_root;
};

const PrivateUserFolders privateUserFolders;

} // namespace
