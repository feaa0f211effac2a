/*
 * Shows the help file named by HelpFilePath through a DesktopOpener that the window owns, and
 * binds F1 to that. A missing file or a failed open ends in a warning over the window that gives
 * the reason and the file's native path.
 */
#include "ui/controls/UsersGuide.h"

#include "shell/AppPaths.h"
#include "shell/DesktopOpener.h"
#include "ui/controls/Prompts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QWidget>

namespace {

void tellNotShown(QWidget *window, const QString &why)
{
    Prompts::tell(window, QCoreApplication::translate("UsersGuide", "Users Guide"),
                  QCoreApplication::translate("UsersGuide", "The users guide could not be shown. %1\n\n"
                                                            "Open it by hand in a web browser:\n%2")
                      .arg(why, QDir::toNativeSeparators(HelpFilePath())),
                  QMessageBox::Warning);
}

} // namespace

void showUsersGuide(QWidget *window)
{
    const QString guide = HelpFilePath();
    if (!QFileInfo(guide).isFile()) {
        tellNotShown(window, QCoreApplication::translate("UsersGuide", "The file is missing; reinstalling Taskmere "
                                                                       "puts it back."));
        return;
    }
    // One opener per window, ended with it.
    auto *opener = window->findChild<DesktopOpener *>(QString(), Qt::FindDirectChildrenOnly);
    // Found among the window's direct children, so repeated presses of F1 reuse one opener, and
    // its failure message is connected only once.
    if (!opener) {
        opener = new DesktopOpener(window);
        QObject::connect(opener, &DesktopOpener::failed, window,
                         [window](const QString &why) { tellNotShown(window, why); });
    }
    opener->open(guide);
}

void addUsersGuideKey(QWidget &window)
{
    // Parented to the window, so the shortcut ends with the window.
    new QShortcut(QKeySequence(Qt::Key_F1), &window, &window, [&window] { showUsersGuide(&window); });
}
