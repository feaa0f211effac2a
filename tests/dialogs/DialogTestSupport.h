#pragma once

#include "ui/project/frmProject.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <memory>

// Helpers for the dialog tests: a project window with a loaded project, and
// an answer to the message box a command may raise.
namespace DialogTestSupport {

// Waits until the window is the application's active one. A window-modal
// dialog may report itself active while its parent still has the focus, so
// QTest::qWaitForWindowActive is not enough.
inline bool waitUntilActive(QWidget *window)
{
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Opens a project file in a shown project window, as the welcome window does;
// null when the file does not load.
inline std::unique_ptr<frmProject> openProject(const QString &path)
{
    auto project = std::make_unique<frmProject>();
    project->ProjectFileName = path;
    if (!project->LoadProject())
        return nullptr;
    project->show();
    if (!waitUntilActive(project.get()))
        return nullptr;
    return project;
}

// Waits for the next modal message box, notes what it says and presses OK.
class MessageBoxAnswer final
{
public:
    MessageBoxAnswer()
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            m_poll.stop();
            title = box->windowTitle();
            text = box->text();
            icon = box->icon();
            buttons = box->standardButtons();
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(10);
    }

    bool answered() const { return !m_poll.isActive(); }

    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;

private:
    QTimer m_poll;
};

// Every test ends with no top-level window left, shown or hidden.
inline QStringList leftOverWindows()
{
    QStringList windows;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        windows.append(QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->windowTitle());
    return windows;
}

} // namespace DialogTestSupport
