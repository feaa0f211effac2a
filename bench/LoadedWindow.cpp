/*
 * Sets up the state a measured command starts from: a project window loaded from a file that
 * exists, then shown and painted. It also holds lookups that find a window's task view, buttons
 * and menu entries by caption. The file is checked before loading so no refusal box stalls the
 * run. The destructor clears the recovery folder and pending deletions so the next window starts
 * clean. A lookup that finds nothing stops the benchmark through FailBench.
 */
#include "LoadedWindow.h"

#include "BenchFailure.h"

#include "ui/controls/ListControl.h"
#include "ui/project/frmProject.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

LoadedWindow::LoadedWindow(const QString &path) : m_window(std::make_unique<frmProject>())
{
    RequireFile(path);
    m_window->ProjectFileName = path;
    if (!m_window->LoadProject())
        FailBench(QStringLiteral("could not load %1").arg(path));
    ShowAndPaint(*m_window);
}

LoadedWindow::~LoadedWindow()
{
    // The window goes first, so any recovery record its destruction leaves is already on disk when
    // the folder is removed below.
    m_window.reset();
    // A window dropped with its changes unsaved leaves their recovery record
    // behind, as after a crash; the next measured open must not be asked about it.
    QDir(qEnvironmentVariable("XDG_STATE_HOME") + QStringLiteral("/Taskmere/recovery")).removeRecursively();
    // Objects handed to deleteLater during the window's teardown are deleted now rather than
    // during the next measure.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

QAbstractItemView &LoadedWindow::view()
{
    auto *view = m_window->lstProjects->findChild<QAbstractItemView *>();
    if (!view)
        FailBench(QStringLiteral("the task list has no view"));
    return *view;
}

int LoadedWindow::rowCount() const
{
    return m_window->lstProjects->RowCount();
}

void ShowAndPaint(QWidget &window)
{
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        FailBench(QStringLiteral("the window was never shown"));
    window.repaint();
    QCoreApplication::processEvents();
}

QPushButton &ButtonCaptioned(QWidget &parent, const QString &caption)
{
    // findChildren searches all descendants; when two buttons share a caption, the first one found
    // is returned.
    for (QPushButton *button : parent.findChildren<QPushButton *>()) {
        if (button->text() == caption)
            return *button;
    }
    FailBench(QStringLiteral("no button captioned %1").arg(caption));
}

QAction &ActionCaptioned(QWidget &parent, const QString &caption)
{
    for (QAction *action : parent.findChildren<QAction *>()) {
        if (action->text() == caption)
            return *action;
    }
    FailBench(QStringLiteral("no menu entry captioned %1").arg(caption));
}

void RequireFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        FailBench(QStringLiteral("no project file %1").arg(path));
}
