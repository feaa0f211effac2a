#include "TestSupport.h"
#include "shell/AppPaths.h"
#include "shell/ProjectSocket.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <list>
#include <memory>

namespace {

const QByteArray Project = "<TaskmereProject ProjectName=\"x\" NextTaskID=\"2\"><Task Description=\"Gießen\" "
                           "Details=\"\" Done=\"0\" TaskID=\"1\"/></TaskmereProject>";

// One copy of the program, and what it has said on standard error so far.
struct Copy
{
    std::unique_ptr<QProcess> process = std::make_unique<QProcess>();
    QByteArray said;

    // Waits for a line of the test hook (TASKMERE_REPORT_WINDOWS); false
    // when the copy ends or stays silent first.
    bool says(const QString &line)
    {
        const QByteArray wanted = "taskmere: " + line.toUtf8() + '\n';
        while (!said.contains(wanted)) {
            if (!process->waitForReadyRead(30000))
                return false;
            said += process->readAllStandardError();
        }
        return true;
    }
    QByteArray saidSoFar()
    {
        said += process->readAllStandardError();
        return said;
    }
};

} // namespace

// The program itself, started twice on one project: the second copy brings
// the first one's window forward and ends without a window of its own;
// another project opens in a copy of its own, whose window is found in turn.
// The copies share the suite's own runtime folder (PrivateUserFolders.cpp),
// so they never reach a Taskmere the user is running.
class TestSecondCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void secondCopyBringsTheWindowForward_data();
    void secondCopyBringsTheWindowForward();
    void anotherProjectOpensInACopyOfItsOwn();
    void socketOfAKilledCopyIsTakenOver();

private:
    enum class Shown { Stays, Quits };
    // Starts a copy on one project file with the test hook on; a copy that
    // quits ends once its first window is painted.
    Copy &start(const QString &argument, Shown shown = Shown::Stays, const QString &workingFolder = QString());
    // A copy that has the project open in its window.
    Copy *holding(const QString &project);
    QString opened(const QString &project) const { return QStringLiteral("window opened on ") + project; }
    QString broughtForward(const QString &project) const
    {
        return QStringLiteral("window on ") + project + QStringLiteral(" brought forward");
    }

    QTemporaryDir m_root;
    QString m_program;
    QString m_kitchen;
    QString m_garden;
    std::list<Copy> m_copies;
};

void TestSecondCopy::initTestCase()
{
    QVERIFY(m_root.isValid());
    // Its projects folder is made beside it, here rather than in the build.
    const QDir root(m_root.path());
    QVERIFY(root.mkdir(QStringLiteral("program")));
    m_program = root.filePath(QStringLiteral("program/taskmere"));
    QVERIFY(QFile::copy(QStringLiteral(TASKMERE_BIN_DIR "/taskmere"), m_program));
    QVERIFY(root.mkdir(QStringLiteral("Gärten")));
    m_kitchen = root.filePath(QStringLiteral("Gärten/Küche 厨房.tlx"));
    m_garden = root.filePath(QStringLiteral("Gärten/花园.tlx"));
    QVERIFY(TestSupport::writeFile(m_kitchen, Project));
    QVERIFY(TestSupport::writeFile(m_garden, Project));
    QVERIFY(QFile::link(m_kitchen, root.filePath(QStringLiteral("Verknüpfung.tlx"))));
}

void TestSecondCopy::cleanup()
{
    for (Copy &copy : m_copies) {
        copy.process->kill();
        copy.process->waitForFinished();
    }
    m_copies.clear();
}

Copy &TestSecondCopy::start(const QString &argument, Shown shown, const QString &workingFolder)
{
    Copy &copy = m_copies.emplace_back();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TASKMERE_REPORT_WINDOWS"), QStringLiteral("1"));
    if (shown == Shown::Quits)
        environment.insert(QStringLiteral("TASKMERE_QUIT_WHEN_SHOWN"), QStringLiteral("1"));
    copy.process->setProcessEnvironment(environment);
    // The hook's lines are what the test waits for.
    copy.process->setReadChannel(QProcess::StandardError);
    copy.process->setWorkingDirectory(workingFolder.isEmpty() ? m_root.path() : workingFolder);
    copy.process->start(m_program, {argument});
    return copy;
}

Copy *TestSecondCopy::holding(const QString &project)
{
    Copy &copy = start(project);
    return copy.says(opened(project)) ? &copy : nullptr;
}

void TestSecondCopy::secondCopyBringsTheWindowForward_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("workingFolder");
    const QDir root(m_root.path());
    QTest::newRow("full path") << m_kitchen << m_root.path();
    QTest::newRow("from its folder") << "Küche 厨房.tlx" << root.filePath(QStringLiteral("Gärten"));
    QTest::newRow("through a link") << root.filePath(QStringLiteral("Verknüpfung.tlx")) << m_root.path();
    QTest::newRow("as a file address") << QUrl::fromLocalFile(m_kitchen).toString(QUrl::FullyEncoded) << m_root.path();
}

void TestSecondCopy::secondCopyBringsTheWindowForward()
{
    QFETCH(QString, argument);
    QFETCH(QString, workingFolder);
    Copy *first = holding(m_kitchen);
    QVERIFY(first);

    // A window that were shown would end it, and it would say so.
    Copy &second = start(argument, Shown::Quits, workingFolder);
    QVERIFY(second.process->waitForFinished());
    QCOMPARE(second.process->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process->exitCode(), 0);
    QVERIFY2(!second.saidSoFar().contains("taskmere: "), second.said.constData());
    QCOMPARE(second.process->readAllStandardOutput(), QByteArray());

    QVERIFY2(first->says(broughtForward(m_kitchen)), first->said.constData());
    QCOMPARE(first->process->state(), QProcess::Running);
}

// Each project's window is found in whichever copy opened it, not only in the
// first copy started.
void TestSecondCopy::anotherProjectOpensInACopyOfItsOwn()
{
    Copy *kitchen = holding(m_kitchen);
    QVERIFY(kitchen);
    Copy *garden = holding(m_garden);
    QVERIFY(garden);

    Copy &gardenAgain = start(m_garden, Shown::Quits);
    QVERIFY(gardenAgain.process->waitForFinished());
    QCOMPARE(gardenAgain.process->exitCode(), 0);
    QVERIFY2(garden->says(broughtForward(m_garden)), garden->said.constData());

    Copy &kitchenAgain = start(m_kitchen, Shown::Quits);
    QVERIFY(kitchenAgain.process->waitForFinished());
    QCOMPARE(kitchenAgain.process->exitCode(), 0);
    QVERIFY2(kitchen->says(broughtForward(m_kitchen)), kitchen->said.constData());
    // Each was asked about its own project alone.
    QVERIFY(!kitchen->saidSoFar().contains(broughtForward(m_garden).toUtf8()));
    QVERIFY(!garden->saidSoFar().contains(broughtForward(m_kitchen).toUtf8()));
    QVERIFY(!gardenAgain.saidSoFar().contains("taskmere: "));
    QVERIFY(!kitchenAgain.saidSoFar().contains("taskmere: "));
}

// A copy killed with the project open leaves its socket behind; the next
// copy opens the project all the same and is found in its place.
void TestSecondCopy::socketOfAKilledCopyIsTakenOver()
{
    Copy *killed = holding(m_kitchen);
    QVERIFY(killed);
    killed->process->kill();
    QVERIFY(killed->process->waitForFinished());
    const QString socket = ProjectSocket::name(ProjectSocket::folder(), CanonicalProjectPath(m_kitchen));
    QVERIFY(std::filesystem::is_socket(QFile::encodeName(socket).toStdString()));

    Copy *next = holding(m_kitchen);
    QVERIFY(next);
    Copy &again = start(m_kitchen, Shown::Quits);
    QVERIFY(again.process->waitForFinished());
    QCOMPARE(again.process->exitCode(), 0);
    QVERIFY2(next->says(broughtForward(m_kitchen)), next->said.constData());
}

QTEST_GUILESS_MAIN(TestSecondCopy)
#include "tst_secondcopy.moc"
