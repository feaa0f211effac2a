#include "shell/ProjectClaim.h"

#include "shell/AppPaths.h"
#include "shell/ProjectSocket.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <cstdio>

namespace {

// A local socket connects at once or not at all; the waits matter only for
// a copy of the program that is stopped or hangs, which must not keep the
// project from opening here.
constexpr int ConnectWait = 1000;
constexpr int AnswerWait = 3000;
constexpr int TurnWait = 3000;
// A turn lasts as long as a connect and a listen: one held for a second was
// left by a copy killed in it, even one that died before it wrote its name.
constexpr int StaleTurn = 1000;

// The claims of this copy by project: it asks its own windows directly, as
// it cannot answer itself on a socket while it waits for the answer.
QHash<QString, ProjectClaim *> &claimsHere()
{
    static QHash<QString, ProjectClaim *> claims;
    return claims;
}

void tellUnwatched(const QString &project, const QString &why)
{
    std::fprintf(stderr, "taskmere: %s opens here, but other copies of Taskmere cannot find its window: %s\n",
                 qUtf8Printable(project), qUtf8Printable(why));
}

bool broughtForward(QLocalSocket &holder, const QString &project)
{
    holder.write(ProjectSocket::request(project));
    const QDeadlineTimer deadline(AnswerWait);
    while (!holder.canReadLine()) {
        if (!holder.waitForReadyRead(static_cast<int>(deadline.remainingTime())))
            return false;
    }
    return holder.readLine() == ProjectSocket::BroughtForward;
}

} // namespace

ProjectClaim::ProjectClaim(const QString &canonicalPath) : m_project(canonicalPath)
{
    if (!claimsHere().contains(m_project))
        claimsHere().insert(m_project, this);
}

ProjectClaim::~ProjectClaim()
{
    if (claimsHere().value(m_project) == this)
        claimsHere().remove(m_project);
}

std::unique_ptr<ProjectClaim> ProjectClaim::take(const QString &projectPath, IfOpenElsewhere ifOpen)
{
    const QString project = CanonicalProjectPath(projectPath);
    const bool bringForward = ifOpen == IfOpenElsewhere::BringThatForward;
    if (ProjectClaim *holder = claimsHere().value(project); holder && bringForward) {
        emit holder->bringForwardAsked();
        return nullptr;
    }
    std::unique_ptr<ProjectClaim> claim(new ProjectClaim(project));
    const QString folder = ProjectSocket::folder();
    if (folder.isEmpty()) {
        tellUnwatched(project, QStringLiteral("no folder for its socket in the runtime folder ($XDG_RUNTIME_DIR)"));
        return claim;
    }
    const QString socketName = ProjectSocket::name(folder, project);
    // Copies opening the project at the same moment take turns, so that one
    // cannot remove the socket the other has just made; a turn left by a
    // killed copy is taken over.
    QLockFile turn(socketName + QStringLiteral(".lock"));
    turn.setStaleLockTime(StaleTurn);
    if (!turn.tryLock(TurnWait)) {
        tellUnwatched(project, QStringLiteral("its socket's lock %1 cannot be taken").arg(turn.fileName()));
        return claim;
    }
    QLocalSocket holder;
    holder.connectToServer(socketName);
    if (holder.waitForConnected(ConnectWait)) {
        turn.unlock();
        if (bringForward && broughtForward(holder, project))
            return nullptr;
        claim->m_alsoOpenElsewhere = true;
        if (bringForward)
            tellUnwatched(project, QStringLiteral("the copy that has it open does not answer"));
        return claim;
    }
    // A socket that refuses is one a killed copy left behind; one that is
    // missing needs no removing.
    if (holder.error() == QLocalSocket::ConnectionRefusedError)
        QLocalServer::removeServer(socketName);
    claim->listen(socketName);
    return claim;
}

void ProjectClaim::listen(const QString &socketName)
{
    // The folder is the user's alone: the socket needs no access options,
    // which would replace a live socket of another copy instead of failing.
    auto *server = new QLocalServer(this);
    if (!server->listen(socketName)) {
        tellUnwatched(m_project, server->errorString());
        delete server;
        return;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *asker = server->nextPendingConnection()) {
            connect(asker, &QLocalSocket::disconnected, asker, &QObject::deleteLater);
            connect(asker, &QLocalSocket::readyRead, this, [this, asker] { answer(*asker); });
        }
    });
}

void ProjectClaim::answer(QLocalSocket &asker)
{
    if (!asker.canReadLine()) {
        if (asker.bytesAvailable() > ProjectSocket::MaxRequestBytes)
            asker.abort();
        return;
    }
    if (ProjectSocket::requestedProject(asker.readLine()) != m_project) {
        asker.abort();
        return;
    }
    emit bringForwardAsked();
    asker.write(ProjectSocket::BroughtForward);
    asker.disconnectFromServer();
}
