#include "shell/AppPaths.h"
#include "shell/CommandLine.h"
#include "ui/controls/ProgramStyle.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/QuitWhenPainted.h"
#include "ui/controls/WindowLook.h"
#include "ui/welcome/FirstWindow.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>

#include <cstdio>

namespace {

// Without a display Qt aborts with a message that does not say what to do.
bool noDisplayToShowOn(const QStringList &arguments)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !CommandLine::namesPlatform(arguments);
#else
    Q_UNUSED(arguments);
    return false;
#endif
}

// Makes the projects folder and shows the first window (see FirstWindow.h);
// from then on the windows drive the program, which ends when the last one
// closes. Without a folder for the projects it says why and ends with 1; a
// project another copy has open came forward there, and this one ends with 0.
int Main(QApplication &app, const QStringList &projectFiles)
{
    const ProjectsFolderChoice projects = EnsureProjectsFolder();
    if (projects.folder.isEmpty()) {
        std::fprintf(stderr, "taskmere: %s\n", qUtf8Printable(projects.problem));
        Prompts::tell(nullptr, QStringLiteral("No Projects Folder"), projects.problem, QMessageBox::Critical);
        return 1;
    }
    if (!showFirstWindow(projectFiles))
        return 0;
    return app.exec();
}

// Says why on standard error and in a box shown inside the event loop,
// which ends when the box is closed; the program then ends too.
int refuseToStart(QApplication &app, const QString &problem)
{
    std::fprintf(stderr, "taskmere: %s\n", qUtf8Printable(QString(problem).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    auto *box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Taskmere Cannot Start"), problem, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
    app.exec();
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    // Read before the application object, which needs a display.
    const QStringList arguments = CommandLine::argumentsOf(argc, argv);
    if (const auto status = CommandLine::answerInTerminal(CommandLine::read(arguments, CommandLine::QtOptions::StillPresent)))
        return *status;
    if (noDisplayToShowOn(arguments)) {
        std::fprintf(stderr,
                     "taskmere: no display found. Taskmere is a desktop program; start it from a desktop "
                     "session, or under a virtual display with:  xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "taskmere");
        return 1;
    }
    QApplication app(argc, argv);
    // Qt has taken its own options away; what is left is Taskmere's.
    const CommandLine::Request request = CommandLine::read(QApplication::arguments(), CommandLine::QtOptions::Removed);
    if (const auto status = CommandLine::answerInTerminal(request))
        return *status;
    QApplication::setApplicationName(QStringLiteral("Taskmere"));
    QApplication::setWindowIcon(programIcon());
    useInstalledDefaultFamily();
    // Unless the user or the desktop chose another style.
    if (QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) == 0)
        QApplication::setStyle(new ProgramStyle);
    QuitWhenPainted quitWhenPainted;
    if (qEnvironmentVariableIsSet("TASKMERE_QUIT_WHEN_SHOWN"))
        app.installEventFilter(&quitWhenPainted);
    // Projects must never land anywhere but where the program can name them.
    if (const QString problem = AppFolderProblem(); !problem.isEmpty())
        return refuseToStart(app, problem);
    return Main(app, request.projectFiles);
}
