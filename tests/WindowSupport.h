#pragma once

#include "document/NewProject.h"
#include "ui/project/frmProject.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <memory>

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
        if (auto *window = qobject_cast<Window *>(widget); window && window->isVisible())
            found.append(window);
    }
    return found;
}

// Waits until the window is the application's active one. A window-modal
// dialog may report itself active while its parent still has the focus, so
// QTest::qWaitForWindowActive is not enough.
inline bool waitUntilActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Opens a project file in a shown, active project window, as the welcome
// window does; null (and no window) when the file does not load.
inline frmProject *openProjectWindow(const QString &path)
{
    auto window = std::make_unique<frmProject>();
    window->ProjectFileName = path;
    if (!window->LoadProject())
        return nullptr;
    window->show();
    // Menu shortcuts reach only the active window.
    QApplication::setActiveWindow(window.get());
    if (!waitUntilActive(window.get()))
        return nullptr;
    return window.release();
}

// The "Garden Plan" project with the default tasks, made in the current
// program folder unless it is there already, opened as openProjectWindow
// does; null when it cannot be made or opened.
inline frmProject *openGardenPlan()
{
    // Made anew each time: a create never replaces a file.
    const QString path = ProjectFilePath(QStringLiteral("Garden Plan"));
    QFile::remove(path);
    if (!CreateProject(QStringLiteral("Garden Plan"), true))
        return nullptr;
    return openProjectWindow(path);
}

// Every top-level widget still there, shown or hidden, by class and caption:
// each GUI suite's cleanup expects none.
inline QStringList leftOverWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList windows;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        windows.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle());
    return windows;
}

// Deletes every top-level widget, so no test leaves a window to the next.
// Answers the dialogs and message boxes that were still there: each is a
// question nobody answered, so the callers expect none.
[[nodiscard]] inline QStringList deleteAllWindows()
{
    QStringList dialogs;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<const QDialog *>(widget))
            dialogs.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle());
    }
    while (!QApplication::topLevelWidgets().isEmpty())
        delete QApplication::topLevelWidgets().constFirst();
    return dialogs;
}

// What a message box showed before it was answered.
struct ShownBox
{
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
    // Where it stood on the screen.
    QRect geometry;
    // What its "Show Details..." button shows; empty when it has none.
    QString details;
};

// Notes every modal message box shown while it lives and answers it: with
// the given answers in turn, then with its first button, as a user
// acknowledging it would.
class MessageBoxAnswerer final : public QObject
{
public:
    explicit MessageBoxAnswerer(QList<QMessageBox::StandardButton> answers = {}) : m_answers(std::move(answers))
    {
        m_poll.callOnTimeout(this, &MessageBoxAnswerer::answerShownBox);
        m_poll.start(5);
    }

    const QList<ShownBox> &shown() const { return m_shown; }
    QStringList titles() const
    {
        QStringList result;
        for (const ShownBox &box : m_shown)
            result.append(box.title);
        return result;
    }

private:
    void answerShownBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->buttons().isEmpty())
            return;
        QAbstractButton *defaultButton = box->defaultButton();
        m_shown.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                        defaultButton ? box->standardButton(defaultButton) : QMessageBox::NoButton, box->geometry(),
                        box->detailedText()});
        // The first answer among the buttons; "Show Details..." answers nothing.
        QList<QAbstractButton *> answers = box->buttons();
        answers.removeIf([box](QAbstractButton *button) { return box->standardButton(button) == QMessageBox::NoButton
                                                                 && box->buttonRole(button) == QMessageBox::ActionRole; });
        QAbstractButton *answer = m_answers.isEmpty() ? answers.constFirst() : box->button(m_answers.takeFirst());
        if (!answer)
            answer = answers.constFirst();
        answer->click();
    }

    QList<QMessageBox::StandardButton> m_answers;
    QTimer m_poll;
    QList<ShownBox> m_shown;
};

} // namespace WindowSupport
