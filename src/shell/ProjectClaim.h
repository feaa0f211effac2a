#pragma once

#include <QObject>
#include <QString>

#include <memory>

class QLocalSocket;

// A window's hold on the project it shows, so that a project is open in one
// window only, whichever copy of the program the user opens it with:
// opening a project that a window holds brings that window forward instead,
// directly in this copy of the program and through the project's socket
// (ProjectSocket.h) from another. The window keeps the claim while it shows
// the project; the socket goes with the claim.
class ProjectClaim final : public QObject
{
    Q_OBJECT

public:
    enum class IfOpenElsewhere { BringThatForward, OpenHereToo };

    // The claim of a window about to open a project; none when a window that
    // has it open was brought forward instead. When the socket cannot be
    // made, or the copy holding it does not answer, the project still opens
    // here, and only this copy of the program knows of its window.
    static std::unique_ptr<ProjectClaim> take(const QString &projectPath, IfOpenElsewhere ifOpen);
    ~ProjectClaim() override;

    // Whether another copy of the program that was not brought forward has
    // the project open too, so that two windows show it.
    bool alsoOpenElsewhere() const { return m_alsoOpenElsewhere; }

signals:
    // The project was opened again: its window is to come forward.
    void bringForwardAsked();

private:
    explicit ProjectClaim(const QString &canonicalPath);
    void listen(const QString &socketName);
    void answer(QLocalSocket &asker);

    const QString m_project;
    bool m_alsoOpenElsewhere = false;
};
