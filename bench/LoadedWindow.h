#pragma once

#include <QString>
#include <memory>

class QAbstractItemView;
class QAction;
class QPushButton;
class QWidget;
class frmProject;

// A project window with a project loaded, then shown and painted, as the
// user has it in front of them before a command.
class LoadedWindow final
{
public:
    explicit LoadedWindow(const QString &path);
    ~LoadedWindow();
    LoadedWindow(const LoadedWindow &) = delete;
    LoadedWindow &operator=(const LoadedWindow &) = delete;

    frmProject &window() { return *m_window; }
    // The view inside the window's task list.
    QAbstractItemView &view();
    int rowCount() const;

private:
    std::unique_ptr<frmProject> m_window;
};

// A project the program cannot load is refused in a modal box that nobody
// would answer, so every path is checked first.
void RequireFile(const QString &path);
// Shows the window and paints it before going on.
void ShowAndPaint(QWidget &window);
// The push button or menu entry with that caption ("&" included) inside the widget.
QPushButton &ButtonCaptioned(QWidget &parent, const QString &caption);
QAction &ActionCaptioned(QWidget &parent, const QString &caption);
