#include "shell/AppPaths.h"
#include "ui/controls/ProgramStyle.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/QuitWhenPainted.h"
#include "ui/controls/WindowLook.h"
#include "ui/welcome/frmProjects.h"

#include <QApplication>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

// Without a display Qt aborts with a message that does not say what to do.
bool noDisplayToShowOn()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    return qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
#else
    return false;
#endif
}

// Makes the projects folder and shows the welcome window; from then on the
// windows drive the program, which ends when the last one closes. Without a
// folder for the projects it says why and gives false.
bool Main()
{
    const ProjectsFolderChoice projects = EnsureProjectsFolder();
    if (projects.folder.isEmpty()) {
        std::fprintf(stderr, "taskmere: %s\n", qUtf8Printable(projects.problem));
        Prompts::tell(nullptr, QStringLiteral("No Projects Folder"), projects.problem, QMessageBox::Critical);
        return false;
    }
    auto *welcome = new frmProjects;
    welcome->show();
    // Asked once the welcome window is up, so the question has a window to stand over.
    QTimer::singleShot(0, welcome, &frmProjects::OfferRecoveredProjects);
    return true;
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

// The program from start to the end of its application object.
int runProgram(int argc, char *argv[])
{
    if (noDisplayToShowOn()) {
        std::fprintf(stderr,
                     "taskmere: no display found. Taskmere is a desktop program; start it from a desktop "
                     "session, or under a virtual display with:  xvfb-run -a %s\n",
                     argc > 0 ? argv[0] : "taskmere");
        return 1;
    }
    QApplication app(argc, argv);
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
    if (!Main())
        return 1;
    return app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    const int status = runProgram(argc, argv);
    // All the user can see ended with the application object: the windows,
    // the clipboard handed over to the desktop. The system frees the rest at
    // once; the libraries' own clean-up at exit took about a millisecond and
    // changed nothing on disk or on screen.
    std::fflush(nullptr);
    std::_Exit(status);
}
