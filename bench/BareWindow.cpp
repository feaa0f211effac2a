// bare-window: the least a Qt Widgets program does to show a window, built
// with the same flags as Taskmere. taskmere-bench sets Taskmere's start-up
// against it; with TASKMERE_QUIT_WHEN_SHOWN set it quits the way Taskmere
// does, once its window has been shown and painted.
#include <QApplication>
#include <QTimer>
#include <QWidget>

namespace {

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
    QApplication app(argc, argv);
    QuitWhenPainted quitWhenPainted;
    if (qEnvironmentVariableIsSet("TASKMERE_QUIT_WHEN_SHOWN"))
        app.installEventFilter(&quitWhenPainted);
    QWidget window;
    window.show();
    return app.exec();
}
