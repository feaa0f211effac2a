#include "OtherCopy.h"
#include "TestSupport.h"
#include "shell/AppPaths.h"
#include "shell/ProjectClaim.h"
#include "shell/ProjectSocket.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstring>
#include <filesystem>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using IfOpen = ProjectClaim::IfOpenElsewhere;

constexpr int Patience = 10000;

QString socketOf(const QString &project)
{
    return ProjectSocket::name(ProjectSocket::folder(), CanonicalProjectPath(project));
}

bool isSocket(const QString &path)
{
    return std::filesystem::is_socket(QFile::encodeName(path).toStdString());
}

ino_t inodeOf(const QString &path)
{
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// What a copy of the program that was killed leaves: a socket file nobody
// listens on.
bool plantDeadSocket(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (std::size_t(name.size()) >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = socket >= 0 && ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    if (socket >= 0)
        ::close(socket);
    return bound;
}

// Another copy of the program sending a request over a project's socket,
// on a thread of its own so that this one can answer; what came back.
QByteArray askOverSocket(const QString &socketName, const QByteArray &request)
{
    QByteArray answer;
    std::unique_ptr<QThread> asker(QThread::create([&] {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        if (!socket.waitForConnected(Patience))
            return;
        socket.write(request);
        // Read until the other end closes.
        while (socket.waitForReadyRead(Patience)) {
        }
        answer = socket.readAll();
    }));
    asker->start();
    if (!QTest::qWaitFor([&] { return asker->isFinished(); }, 3 * Patience))
        qFatal("The asking copy never finished");
    return answer;
}

} // namespace

// A window's claim on its project and the socket through which another copy
// of the program finds it: one claim per project, found again under any of
// its names, and found by another copy; leftovers of a killed copy never
// keep a project from being claimed. The suite's runtime folder is its own
// (PrivateUserFolders.cpp), so no running Taskmere of the user's is reached.
class TestProjectClaim : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void requestNamesTheProject_data();
    void requestNamesTheProject();
    void otherLinesNameNoProject_data();
    void otherLinesNameNoProject();
    void socketsAreTheUsersAlone();

    void secondClaimBringsTheFirstForward_data();
    void secondClaimBringsTheFirstForward();
    void eachProjectHasAClaimOfItsOwn();
    void answersAnotherCopy_data();
    void answersAnotherCopy();
    void asksTheCopyThatHasItOpen_data();
    void asksTheCopyThatHasItOpen();
    void leftoversOfAKilledCopyAreTakenOver_data();
    void leftoversOfAKilledCopyAreTakenOver();

private:
    QString project(const QString &name) const { return m_projects->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_projects;
    QString m_kitchen;
};

void TestProjectClaim::init()
{
    m_projects = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(m_projects->path()).mkdir(QStringLiteral("Gärten")));
    m_kitchen = project(QStringLiteral("Gärten/Küche 厨房.tlx"));
    QVERIFY(TestSupport::writeFile(m_kitchen, "<P NextTaskID=\"1\"/>"));
    QVERIFY(TestSupport::writeFile(project(QStringLiteral("Garage.tlx")), "<P NextTaskID=\"1\"/>"));
    QVERIFY(QFile::link(m_kitchen, project(QStringLiteral("Verknüpfung.tlx"))));
}

void TestProjectClaim::cleanup()
{
    // Every claim of a test has gone with it: nothing is left in the folder.
    const QStringList left =
        QDir(ProjectSocket::folder()).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    m_projects.reset();
    QCOMPARE(left, QStringList());
}

void TestProjectClaim::requestNamesTheProject_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << "/home/ann/Plan.tlx";
    QTest::newRow("letters outside ASCII") << "/home/jörg/Küche/Смета 厨房.tlx";
    QTest::newRow("spaces and percent signs") << "/home/ann/100 % done/a%20b.tlx";
    QTest::newRow("line break in a name") << "/home/ann/two\nlines.tlx";
    QTest::newRow("the request's own words") << "/bring forward \n/brought forward\n.tlx";
    QTest::newRow("outside the basic plane") << "/home/ann/🌱 Beet.tlx";
}

// Any path the file system allows goes on one line of plain ASCII and comes
// back unchanged.
void TestProjectClaim::requestNamesTheProject()
{
    QFETCH(QString, path);
    const QByteArray request = ProjectSocket::request(path);
    QVERIFY(request.endsWith('\n'));
    QCOMPARE(request.count('\n'), 1);
    for (const char c : request.chopped(1))
        QVERIFY2(c >= ' ' && c < '\x7f', request.constData());
    QCOMPARE(ProjectSocket::requestedProject(request), std::optional<QString>(path));
}

void TestProjectClaim::otherLinesNameNoProject_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no line end") << QByteArray("bring forward %2Fa.tlx");
    QTest::newRow("no path") << QByteArray("bring forward \n");
    QTest::newRow("another word") << QByteArray("open %2Fa.tlx\n");
    QTest::newRow("the answer") << QByteArray(ProjectSocket::BroughtForward);
    QTest::newRow("a space in the path") << QByteArray("bring forward /a b.tlx\n");
    QTest::newRow("bytes outside ASCII") << QByteArray("bring forward /K\xC3\xBC" "che.tlx\n");
    QTest::newRow("two requests") << QByteArray("bring forward /a.tlx\nbring forward /b.tlx\n");
}

void TestProjectClaim::otherLinesNameNoProject()
{
    QFETCH(QByteArray, line);
    QCOMPARE(ProjectSocket::requestedProject(line), std::nullopt);
}

void TestProjectClaim::socketsAreTheUsersAlone()
{
    const QString folder = ProjectSocket::folder();
    QCOMPARE(folder, qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/Taskmere"));
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString &made : {QFileInfo(folder).path(), folder}) {
        QCOMPARE(QFileInfo(made).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), ownerOnly);
        QCOMPARE(QFileInfo(made).ownerId(), ::getuid());
    }
    const QString kitchen = ProjectSocket::name(folder, CanonicalProjectPath(m_kitchen));
    QCOMPARE(QFileInfo(kitchen).path(), folder);
    QVERIFY2(QFileInfo(kitchen).fileName().contains(QRegularExpression(QStringLiteral("^[0-9a-f]{20}$"))),
             qPrintable(kitchen));
    QCOMPARE(ProjectSocket::name(folder, CanonicalProjectPath(project(QStringLiteral("Verknüpfung.tlx")))), kitchen);
    QVERIFY(ProjectSocket::name(folder, CanonicalProjectPath(project(QStringLiteral("Garage.tlx")))) != kitchen);
}

void TestProjectClaim::secondClaimBringsTheFirstForward_data()
{
    QTest::addColumn<QString>("again"); // the project's name the second time, in the projects' folder
    QTest::newRow("the same name") << "Gärten/Küche 厨房.tlx";
    QTest::newRow("through a link") << "Verknüpfung.tlx";
    QTest::newRow("through a detour") << "Gärten/../Gärten/./Küche 厨房.tlx";
}

// In one copy of the program: the window holding the project comes forward,
// asked directly, and nobody else is asked.
void TestProjectClaim::secondClaimBringsTheFirstForward()
{
    QFETCH(QString, again);
    std::unique_ptr<ProjectClaim> first = ProjectClaim::take(m_kitchen, IfOpen::BringThatForward);
    QVERIFY(first);
    QVERIFY(!first->alsoOpenElsewhere());
    QSignalSpy broughtForward(first.get(), &ProjectClaim::bringForwardAsked);
    QVERIFY(isSocket(socketOf(m_kitchen)));

    QVERIFY(!ProjectClaim::take(project(again), IfOpen::BringThatForward));
    QCOMPARE(broughtForward.count(), 1);
    // Saved under that name, the project is claimed for a second window
    // without bringing the first forward.
    {
        const std::unique_ptr<ProjectClaim> savedAs = ProjectClaim::take(project(again), IfOpen::OpenHereToo);
        QVERIFY(savedAs);
        QVERIFY(savedAs->alsoOpenElsewhere());
    }
    QCOMPARE(broughtForward.count(), 1);

    // The window that closes lets the project go, and its socket with it.
    first.reset();
    QVERIFY(!QFileInfo::exists(socketOf(m_kitchen)));
    QVERIFY(ProjectClaim::take(project(again), IfOpen::BringThatForward));
}

void TestProjectClaim::eachProjectHasAClaimOfItsOwn()
{
    const QString garagePath = project(QStringLiteral("Garage.tlx"));
    const std::unique_ptr<ProjectClaim> kitchen = ProjectClaim::take(m_kitchen, IfOpen::BringThatForward);
    const std::unique_ptr<ProjectClaim> garage = ProjectClaim::take(garagePath, IfOpen::BringThatForward);
    QVERIFY(kitchen);
    QVERIFY(garage);
    QVERIFY(isSocket(socketOf(m_kitchen)));
    QVERIFY(isSocket(socketOf(garagePath)));
}

void TestProjectClaim::answersAnotherCopy_data()
{
    QTest::addColumn<QString>("named"); // the project the request names; empty: a line that is no request
    QTest::addColumn<bool>("answered");
    QTest::newRow("its project") << "Gärten/Küche 厨房.tlx" << true;
    QTest::newRow("its project through a link") << "Verknüpfung.tlx" << true;
    QTest::newRow("another project") << "Garage.tlx" << false;
    QTest::newRow("not a request") << "" << false;
}

// The socket answers a copy of the program that names the project, by its
// real path as a copy sends it, and nothing else: others are told nothing.
void TestProjectClaim::answersAnotherCopy()
{
    QFETCH(QString, named);
    QFETCH(bool, answered);
    const std::unique_ptr<ProjectClaim> claim = ProjectClaim::take(m_kitchen, IfOpen::BringThatForward);
    QVERIFY(claim);
    QSignalSpy broughtForward(claim.get(), &ProjectClaim::bringForwardAsked);

    const QByteArray request =
        named.isEmpty() ? QByteArray("hello\n") : ProjectSocket::request(CanonicalProjectPath(project(named)));
    const QByteArray answer = askOverSocket(socketOf(m_kitchen), request);
    QCOMPARE(answer, answered ? QByteArray(ProjectSocket::BroughtForward) : QByteArray());
    QCOMPARE(broughtForward.count(), answered ? 1 : 0);
}

void TestProjectClaim::asksTheCopyThatHasItOpen_data()
{
    QTest::addColumn<QByteArray>("answer"); // empty: it closes without one
    QTest::addColumn<bool>("broughtForward");
    QTest::newRow("answers") << QByteArray(ProjectSocket::BroughtForward) << true;
    QTest::newRow("closes without an answer") << QByteArray() << false;
    QTest::newRow("answers something else") << QByteArray("no\n") << false;
}

// Another copy has the project open: it is asked once, by the project's real
// path; unless it says it brought its window forward, the project opens here
// too, and its socket stays its own.
void TestProjectClaim::asksTheCopyThatHasItOpen()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, broughtForward);
    const QString socketName = socketOf(m_kitchen);
    OtherCopy holder(socketName, answer);
    QVERIFY(holder.listening());
    const ino_t holdersSocket = inodeOf(socketName);

    const std::unique_ptr<ProjectClaim> claim =
        ProjectClaim::take(project(QStringLiteral("Verknüpfung.tlx")), IfOpen::BringThatForward);
    QCOMPARE(!claim, broughtForward);
    QCOMPARE(holder.request(), ProjectSocket::request(CanonicalProjectPath(m_kitchen)));
    QCOMPARE(inodeOf(socketName), holdersSocket);
    if (claim)
        QVERIFY(claim->alsoOpenElsewhere());
}

void TestProjectClaim::leftoversOfAKilledCopyAreTakenOver_data()
{
    QTest::addColumn<bool>("deadSocket");
    QTest::addColumn<bool>("emptyLock"); // killed as it took its turn, seconds ago
    QTest::newRow("dead socket") << true << false;
    QTest::newRow("dead socket and empty lock") << true << true;
    QTest::newRow("empty lock") << false << true;
}

void TestProjectClaim::leftoversOfAKilledCopyAreTakenOver()
{
    QFETCH(bool, deadSocket);
    QFETCH(bool, emptyLock);
    const QString socketName = socketOf(m_kitchen);
    const QString lockName = socketName + QStringLiteral(".lock");
    if (deadSocket) {
        QVERIFY(plantDeadSocket(socketName));
        QVERIFY(isSocket(socketName));
    }
    if (emptyLock) {
        QFile lock(lockName);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-10), QFileDevice::FileModificationTime));
    }

    const std::unique_ptr<ProjectClaim> claim = ProjectClaim::take(m_kitchen, IfOpen::BringThatForward);
    QVERIFY(claim);
    QSignalSpy broughtForward(claim.get(), &ProjectClaim::bringForwardAsked);
    QCOMPARE(askOverSocket(socketName, ProjectSocket::request(CanonicalProjectPath(m_kitchen))),
             QByteArray(ProjectSocket::BroughtForward));
    QCOMPARE(broughtForward.count(), 1);
    QVERIFY(!QFileInfo::exists(lockName));
}

QTEST_GUILESS_MAIN(TestProjectClaim)
#include "tst_projectclaim.moc"
