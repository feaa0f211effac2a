#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

// For start-up timing only (taskmere-bench): installed as an application
// event filter, it closes the windows and quits once the first window has
// been painted. A zero timer right after show() is not enough: it can fire
// before the first paint. Closed, the windows that delete themselves on
// closing are gone before the program ends, as when a user closes them.
// Header only, so the bare Qt program the benchmark compares against can use
// it without linking anything of Taskmere's.
class QuitWhenPainted final : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            // Queued, so the paint under way finishes first.
            QTimer::singleShot(0, qApp, [] {
                QApplication::closeAllWindows();
                QCoreApplication::quit();
            });
            qApp->removeEventFilter(this);
        }
        return false;
    }
};
