// bare-window: the least a Qt Widgets program does to show a window, built
// with the same flags as Taskmere. taskmere-bench sets Taskmere's start-up
// against it; with TASKMERE_QUIT_WHEN_SHOWN set it quits the way Taskmere
// does, once its window has been shown and painted.
#include "ui/controls/QuitWhenPainted.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QuitWhenPainted quitWhenPainted;
    if (qEnvironmentVariableIsSet("TASKMERE_QUIT_WHEN_SHOWN"))
        app.installEventFilter(&quitWhenPainted);
    QWidget window;
    window.show();
    return app.exec();
}
