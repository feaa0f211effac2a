/*
 * Answers Yes to message boxes in one of two modes. One is a precise 1 ms timer that clicks Yes on
 * the active modal box. The other is an application-wide event filter that schedules the click as
 * a box is shown. m_answered counts each box answered.
 */
#include "YesAnswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QMessageBox>

YesAnswerer::YesAnswerer(Mode mode) : m_mode(mode)
{
    if (m_mode == Mode::PollEveryMs) {
        m_poll.setTimerType(Qt::PreciseTimer);
        m_poll.callOnTimeout(this, &YesAnswerer::answerActiveBox);
        m_poll.start(1);
    } else {
        qApp->installEventFilter(this);
    }
}

YesAnswerer::~YesAnswerer()
{
    if (m_mode == Mode::AtOnce)
        qApp->removeEventFilter(this);
}

bool YesAnswerer::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        if (auto *box = qobject_cast<QMessageBox *>(watched); box && box->button(QMessageBox::Yes)) {
            // The box's own event loop must be running before it can close,
            // so the click waits for its first turn.
            QTimer::singleShot(0, box->button(QMessageBox::Yes), &QAbstractButton::click);
            ++m_answered;
        }
    }
    return QObject::eventFilter(watched, event);
}

void YesAnswerer::answerActiveBox()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    // Ticks with no visible modal box offering Yes return at once.
    if (!box || !box->isVisible() || !box->button(QMessageBox::Yes))
        return;
    ++m_answered;
    box->button(QMessageBox::Yes)->click();
}
