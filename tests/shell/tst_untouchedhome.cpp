#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A suite started by hand, with none of the XDG folders set, writes nothing
// into the developer's home: the recovery records of the windows it leaves
// unsaved, Qt's settings and caches all go to folders of the suite's own.
class TestUntouchedHome : public QObject
{
    Q_OBJECT

private slots:
    void suiteRunByHandLeavesHomeAsItWas_data();
    void suiteRunByHandLeavesHomeAsItWas();
};

namespace {

// Every entry under a folder, hidden ones too, relative to it.
QStringList everythingUnder(const QString &folder)
{
    QStringList found;
    QDirIterator entries(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        found.append(QDir(folder).relativeFilePath(entries.next()));
    found.sort();
    return found;
}

} // namespace

void TestUntouchedHome::suiteRunByHandLeavesHomeAsItWas_data()
{
    QTest::addColumn<QString>("suite");
    // Each leaves project windows with unsaved changes, so recovery records
    // are written while it runs.
    QTest::newRow("project commands") << QStringLiteral("tst_projectcommands");
    QTest::newRow("list commands") << QStringLiteral("tst_listcommands");
}

void TestUntouchedHome::suiteRunByHandLeavesHomeAsItWas()
{
    QFETCH(QString, suite);
    const QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (const char *variable : {"XDG_STATE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
        environment.remove(QLatin1String(variable));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Started from the home, as a developer might: nothing lands there either.
    child.setWorkingDirectory(home.path());
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral(TASKMERE_BIN_DIR "/") + suite, {});
    QVERIFY2(child.waitForStarted(), qPrintable(child.errorString()));
    const qint64 pid = child.processId();
    QVERIFY(child.waitForFinished(-1));
    const QByteArray output = child.readAll();
    QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());

    QCOMPARE(everythingUnder(home.path()), QStringList());
    // The suite's own folders went with it.
    const QDir ownFolders(QString::fromUtf8(TestSupport::UserFoldersBase));
    QCOMPARE(ownFolders.entryList({QStringLiteral("%1-*").arg(pid)}, QDir::AllEntries | QDir::Hidden), QStringList());
}

QTEST_GUILESS_MAIN(TestUntouchedHome)
#include "tst_untouchedhome.moc"
