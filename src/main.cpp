#include "shell/AppPaths.h"
#include "ui/welcome/frmProjects.h"

#include <QApplication>
#include <QIcon>
#include <QTimer>

#include <cstdio>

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
// windows drive the program, which ends when the last one closes.
void Main()
{
    EnsureProjectsFolder();
    (new frmProjects)->show();
}

// For start-up timing only (taskmere-bench): with TASKMERE_QUIT_WHEN_SHOWN
// set, the program quits once its first window has been painted. A zero
// timer right after show() is not enough: it can fire before the first paint.
class QuitWhenPainted final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            // Queued, so the paint under way finishes first.
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            qApp->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char *argv[])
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
    Q_INIT_RESOURCE(taskmere);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/taskmere.svg")));
    QuitWhenPainted quitWhenPainted;
    if (qEnvironmentVariableIsSet("TASKMERE_QUIT_WHEN_SHOWN"))
        app.installEventFilter(&quitWhenPainted);
    Main();
    return app.exec();
}
