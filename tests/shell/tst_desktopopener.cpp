#include "TestSupport.h"
#include "shell/DesktopOpener.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QUrl>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>

// Files handed to the desktop's opener, here a script of the test's own in
// place of xdg-open: what the user is told, and no process left behind.
class TestDesktopOpener : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tellsWhyNothingWasShown_data();
    void tellsWhyNothingWasShown();
    void missingOpenerIsNamed();
    void openerStillRunningIsEndedAndItsProgramStays();
    void browserEndingLaterIsNoFailure_data();
    void browserEndingLaterIsNoFailure();

private:
    // An opener on the PATH that runs the given shell lines.
    void installOpener(const QByteArray &lines);
    QString record() const { return m_tools.filePath(QStringLiteral("record")); }
    static bool processExists(qint64 pid);

    QTemporaryDir m_tools;
    QByteArray m_path;
};

void TestDesktopOpener::init()
{
    m_path = qgetenv("PATH");
    // Only the test's own tools: the stubs run on the shell's builtins.
    qputenv("PATH", QFile::encodeName(m_tools.path()));
    QFile::remove(m_tools.filePath(QStringLiteral("xdg-open")));
    QFile::remove(record());
}

void TestDesktopOpener::cleanup()
{
    qputenv("PATH", m_path);
    qunsetenv("BROWSER");
}

void TestDesktopOpener::installOpener(const QByteArray &lines)
{
    const QString opener = m_tools.filePath(QStringLiteral("xdg-open"));
    QVERIFY(TestSupport::writeFile(opener, "#!/bin/sh\n" + lines + "\n"));
    QVERIFY(QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

bool TestDesktopOpener::processExists(qint64 pid)
{
    // A process that ended but was not reaped still has its folder here.
    return QFile::exists(QStringLiteral("/proc/%1").arg(pid));
}

void TestDesktopOpener::tellsWhyNothingWasShown_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("said"); // empty: shown, nothing said
    QTest::newRow("shown") << 0 << "";
    QTest::newRow("no program for the type") << 3 << "There is no program to show web pages: the desktop has none set for this file.";
    QTest::newRow("program failed to start") << 4 << "The program chosen to show web pages could not be started.";
    QTest::newRow("other status") << 1 << "xdg-open ended with status 1.";
}

void TestDesktopOpener::tellsWhyNothingWasShown()
{
    QFETCH(int, status);
    QFETCH(QString, said);
    installOpener("printf '%s %s\\n' \"$$\" \"$1\" > '" + QFile::encodeName(record()) + "'\nexit "
                  + QByteArray::number(status));

    DesktopOpener opener;
    QSignalSpy failed(&opener, &DesktopOpener::failed);
    const QString guide = m_tools.filePath(QStringLiteral("Руководство и guía.html"));
    opener.open(guide);
    QTRY_VERIFY(!TestSupport::readFile(record()).isEmpty());
    const QList<QByteArray> recorded = TestSupport::readFile(record()).trimmed().split(' ');
    // The file goes over as an address, characters outside ASCII escaped.
    QCOMPARE(QString::fromUtf8(recorded.mid(1).join(' ')), QUrl::fromLocalFile(guide).toString());
    if (said.isEmpty()) {
        QTest::qWait(200);
        QCOMPARE(failed.size(), 0);
    } else {
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.constFirst().constFirst().toString(), said);
    }
    // The opener has been waited for: not even a finished process remains.
    QTRY_VERIFY(!processExists(recorded.constFirst().toLongLong()));
}

void TestDesktopOpener::missingOpenerIsNamed()
{
    DesktopOpener opener;
    QSignalSpy failed(&opener, &DesktopOpener::failed);
    opener.open(m_tools.filePath(QStringLiteral("guide.html")));
    QCOMPARE(failed.size(), 1);
    QVERIFY(failed.constFirst().constFirst().toString().startsWith(
        QStringLiteral("There is no program to show web pages: xdg-open")));
}

// An opener that waits for the program it started (as xdg-open does
// without a desktop) is ended with its owner; the program stays open.
void TestDesktopOpener::openerStillRunningIsEndedAndItsProgramStays()
{
    installOpener("/bin/sleep 60 &\nprintf '%s %s\\n' \"$$\" \"$!\" > '" + QFile::encodeName(record()) + "'\nwait");
    auto opener = std::make_unique<DesktopOpener>();
    QSignalSpy failed(opener.get(), &DesktopOpener::failed);
    opener->open(m_tools.filePath(QStringLiteral("guide.html")));
    QTRY_VERIFY(!TestSupport::readFile(record()).isEmpty());
    const QList<QByteArray> pids = TestSupport::readFile(record()).trimmed().split(' ');
    const qint64 openerPid = pids.at(0).toLongLong();
    const qint64 programPid = pids.at(1).toLongLong();
    QVERIFY(processExists(openerPid));

    opener.reset();
    QVERIFY(!processExists(openerPid));
    QVERIFY(processExists(programPid));
    QCOMPARE(failed.size(), 0);
    ::kill(pid_t(programPid), SIGTERM);
}

void TestDesktopOpener::browserEndingLaterIsNoFailure_data()
{
    QTest::addColumn<QByteArray>("browser"); // the browser's own lines
    QTest::addColumn<bool>("killed");        // by the test, once the page shows
    QTest::addColumn<QString>("said");
    // Stays until the user closes it; killed here, as "kill" or a window
    // manager's forced close ends it.
    QTest::newRow("killed after showing") << QByteArray("exec /bin/sleep 60") << true << "";
    // Closed by the user some time later, with a status that is not 0.
    QTest::newRow("closed later, status 1") << QByteArray("/bin/sleep 4\nexit 1") << false << "";
    QTest::newRow("cannot start") << QByteArray("exit 1") << false
                                  << "The program chosen to show web pages could not be started.";
}

// Without a desktop, xdg-open runs the browser named in BROWSER and waits
// for it; when the browser fails, so does xdg-open, with status 4. A
// browser closed or killed long after it showed the page ends it the same
// way, and that is no failure to show the guide.
void TestDesktopOpener::browserEndingLaterIsNoFailure()
{
    QFETCH(QByteArray, browser);
    QFETCH(bool, killed);
    QFETCH(QString, said);
    const QString browserPath = m_tools.filePath(QStringLiteral("Браузер"));
    QVERIFY(TestSupport::writeFile(browserPath, "#!/bin/sh\necho $$ > '" + QFile::encodeName(record()) + "'\n" + browser
                                                    + "\n"));
    QVERIFY(QFile::setPermissions(browserPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("BROWSER", QFile::encodeName(browserPath));
    installOpener("\"$BROWSER\" \"$1\" || exit 4");

    DesktopOpener opener;
    QSignalSpy failed(&opener, &DesktopOpener::failed);
    opener.open(m_tools.filePath(QStringLiteral("guide.html")));
    auto *process = opener.findChild<QProcess *>();
    QVERIFY(process);
    QSignalSpy finished(process, &QProcess::finished);
    QTRY_VERIFY(!TestSupport::readFile(record()).isEmpty());
    const qint64 browserPid = TestSupport::readFile(record()).trimmed().toLongLong();
    if (killed) {
        // The page has been there for a while when the browser goes.
        QTest::qWait(int(DesktopOpener::ShownAfter.count()) + 200);
        QCOMPARE(failed.size(), 0);
        QVERIFY(::kill(pid_t(browserPid), SIGKILL) == 0);
    }
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
    QCOMPARE(finished.constFirst().constFirst().toInt(), 4);
    if (said.isEmpty()) {
        QTest::qWait(100);
        QCOMPARE(failed.size(), 0);
    } else {
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.constFirst().constFirst().toString(), said);
    }
    QTRY_VERIFY(!processExists(browserPid));
}

QTEST_GUILESS_MAIN(TestDesktopOpener)
#include "tst_desktopopener.moc"
