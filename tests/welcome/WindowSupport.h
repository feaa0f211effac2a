#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>

// Helpers for tests that drive real windows and answer real message boxes.
namespace WindowSupport {

// Top-level widgets of one type, after windows closed with WA_DeleteOnClose
// have really gone.
template <typename Window>
QList<Window *> windowsOf()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QList<Window *> found;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *window = qobject_cast<Window *>(widget))
            found.append(window);
    }
    return found;
}

// Deletes every top-level widget, so no test leaves a window to the next.
inline void deleteAllWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    while (!QApplication::topLevelWidgets().isEmpty())
        delete QApplication::topLevelWidgets().constFirst();
}

// What a message box showed before it was answered.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
};

// Notes every modal message box shown while it lives, then presses its
// first button, as a user acknowledging it would.
class MessageBoxAnswerer final : public QObject
{
public:
    MessageBoxAnswerer()
    {
        m_poll.callOnTimeout(this, &MessageBoxAnswerer::answerShownBox);
        m_poll.start(10);
    }

    const QList<ShownBox> &shown() const { return m_shown; }

private:
    void answerShownBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->buttons().isEmpty())
            return;
        m_shown.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons()});
        box->buttons().constFirst()->click();
    }

    QTimer m_poll;
    QList<ShownBox> m_shown;
};

} // namespace WindowSupport
