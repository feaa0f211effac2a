#include "AttributeFlood.h"
#include "TestSupport.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QLocale>
#include <QTest>

#include <sys/stat.h>

namespace {

// A small project as the program writes it, with escapes, a CR LF pair and
// attributes in both orders the program leaves them.
const QByteArray SmallProject = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Small &amp; Hostile" NextTaskID="4">
	<Task Description="Fish &amp; &quot;chips&quot; &lt;hot&gt;" Details="line one&#13;&#10;line two" Done="0" TaskID="1" />
	<Task Description="Second" Details="" TaskID="2" Done="1" />
	<Task Description="" Details="" Done="0" TaskID="3" />
</TaskmereProject>
)";

const QByteArray SmallRootEnd = "</TaskmereProject>";

// Bytes read from files by this process so far.
qint64 bytesReadSoFar()
{
    const QByteArray io = TestSupport::readFile(QStringLiteral("/proc/self/io"));
    for (const QByteArray &line : io.split('\n')) {
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

struct DiskState
{
    qint64 size;
    qint64 blocks;
    qint64 modifiedNs;
    bool operator==(const DiskState &) const = default;
};

// Enough to tell that a large file was neither written nor grown.
DiskState diskStateOf(const QString &path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return {-1, -1, -1};
    return {qint64(status.st_size), qint64(status.st_blocks),
            qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

QByteArray entityBomb()
{
    QByteArray doctype = "<!DOCTYPE P [<!ENTITY lol0 \"lol\">";
    for (int level = 1; level <= 9; ++level) {
        doctype += "<!ENTITY lol" + QByteArray::number(level) + " \""
                   + ("&lol" + QByteArray::number(level - 1) + ";").repeated(10) + "\">";
    }
    return "<?xml version=\"1.0\"?>\n" + doctype + "]>\n<P NextTaskID=\"2\">"
           "<Task Description=\"&lol9;\" Details=\"&lol9;\" Done=\"0\" TaskID=\"1\"/></P>";
}

} // namespace

// Files made to break the loader are refused with a reason, leave nothing
// half-loaded and are never changed; nothing in them reaches outside.
class TestHostileFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void truncatedAtEveryByteIsRefused();
    void entitiesStayUnexpanded_data();
    void entitiesStayUnexpanded();
    void oversizedFileIsRefusedUnread_data();
    void oversizedFileIsRefusedUnread();
    void fileJustWithinTheLimitLoads();
    void mostAttributesThatFitLoad();
    void saveNeverWritesWhatOpenRefuses();

private:
    TestSupport::ProgramFolder m_program;
};

void TestHostileFiles::initTestCase()
{
    // Sizes in the messages are grouped as this locale groups them.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void TestHostileFiles::truncatedAtEveryByteIsRefused()
{
    const QString path = ProjectsFolder() + QStringLiteral("Cut.tlx");
    QVERIFY(TestSupport::writeFile(path, SmallProject));
    ProjectDocument whole;
    QVERIFY(whole.LoadFromFile(path));
    const QByteArray wholeSaved = whole.ToBytes();
    // Cut after the root's end tag only the final line break is missing.
    const qsizetype complete = SmallProject.indexOf(SmallRootEnd) + SmallRootEnd.size();

    for (qsizetype cut = 0; cut < SmallProject.size(); ++cut) {
        const QByteArray part = SmallProject.left(cut);
        QVERIFY(TestSupport::writeFile(path, part));
        ProjectDocument document;
        const Result loaded = document.LoadFromFile(path);
        const QString where = QStringLiteral("cut at byte %1 of %2: ").arg(cut).arg(SmallProject.size());
        if (cut < complete) {
            QVERIFY2(!loaded, qPrintable(where + QStringLiteral("loaded")));
            QVERIFY2(loaded.message().contains(QDir::toNativeSeparators(path)), qPrintable(where + loaded.message()));
            QVERIFY2(document.ChildCount() == 0 && !document.NextTaskID(), qPrintable(where + QStringLiteral("half loaded")));
        } else {
            QVERIFY2(loaded, qPrintable(where + loaded.message()));
            QVERIFY2(document.ToBytes() == wholeSaved, qPrintable(where + QStringLiteral("loaded differently")));
        }
        QVERIFY2(TestSupport::readFile(path) == part, qPrintable(where + QStringLiteral("file changed")));
    }
}

void TestHostileFiles::entitiesStayUnexpanded_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reference");
    QTest::newRow("billion laughs") << entityBomb() << "&lol9;";
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE P [<!ENTITY xxe SYSTEM \"file:///etc/passwd\">]>\n"
                      "<P NextTaskID=\"2\"><Task Description=\"&xxe;\" Details=\"&xxe;\" Done=\"0\" TaskID=\"1\"/></P>")
        << "&xxe;";
    QTest::newRow("external parameter entity")
        << QByteArray("<?xml version=\"1.0\"?>\n<!DOCTYPE P [<!ENTITY % xxe SYSTEM \"file:///etc/passwd\"> %xxe;]>\n"
                      "<P NextTaskID=\"2\"><Task Description=\"&xxe;\" Details=\"\" Done=\"0\" TaskID=\"1\"/></P>")
        << "&xxe;";
}

void TestHostileFiles::entitiesStayUnexpanded()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reference);
    const QString path = ProjectsFolder() + QStringLiteral("Entities.tlx");
    QVERIFY(TestSupport::writeFile(path, content));

    ProjectDocument document;
    const Result loaded = document.LoadFromFile(path);
    QCOMPARE(TestSupport::readFile(path), content);
    if (!loaded) {
        QVERIFY2(loaded.message().contains(QDir::toNativeSeparators(path)), qPrintable(loaded.message()));
        return;
    }
    // Loaded: the reference stays literal text, and what a save would write
    // is no larger than the file and holds nothing of the referenced file.
    QCOMPARE(document.ChildCount(), 1);
    QCOMPARE(document.ChildAt(0).AttributeValue(ProjectFormat::Description), reference);
    const QByteArray saved = document.ToBytes();
    QVERIFY2(saved.size() <= content.size(), qPrintable(QString::number(saved.size())));
    const QByteArray passwd = TestSupport::readFile(QStringLiteral("/etc/passwd"));
    const QByteArray firstEntry = passwd.left(passwd.indexOf(':'));
    QVERIFY(!firstEntry.isEmpty());
    QVERIFY2(!saved.contains(firstEntry + ":"), saved.constData());
}

void TestHostileFiles::oversizedFileIsRefusedUnread_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("reason");
    // Exact counts: a file just past the limit never reads as the limit.
    QTest::newRow("one byte over the limit")
        << ProjectFormat::MaxFileBytes + 1
        << "The file is 67,108,865 bytes; Taskmere opens projects of up to 67,108,864 bytes (64 MiB).";
    QTest::newRow("200 MB") << qint64(200) * 1024 * 1024
                            << "The file is 209,715,200 bytes; Taskmere opens projects of up to 67,108,864 bytes (64 MiB).";
}

void TestHostileFiles::oversizedFileIsRefusedUnread()
{
    QFETCH(qint64, size);
    QFETCH(QString, reason);
    // A valid start, then a hole: the file takes no room on disk.
    const QString path = ProjectsFolder() + QStringLiteral("Huge.tlx");
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(SmallProject.left(SmallProject.indexOf(SmallRootEnd))) > 0);
        QVERIFY(file.resize(size));
    }
    const DiskState before = diskStateOf(path);
    QCOMPARE(before.size, size);

    const qint64 readBefore = bytesReadSoFar();
    ProjectDocument document;
    const Result loaded = document.LoadFromFile(path);
    const qint64 read = bytesReadSoFar() - readBefore;
    QVERIFY(!loaded);
    QVERIFY2(loaded.message().contains(QDir::toNativeSeparators(path)), qPrintable(loaded.message()));
    QVERIFY2(loaded.message().contains(reason), qPrintable(loaded.message()));
    QVERIFY2(readBefore >= 0 && read < 1024 * 1024, qPrintable(QStringLiteral("%1 bytes read").arg(read)));
    QVERIFY(diskStateOf(path) == before);
    QCOMPARE(document.ChildCount(), 0);
}

void TestHostileFiles::fileJustWithinTheLimitLoads()
{
    // Blanks between the tasks fill the file to the limit exactly.
    const qsizetype end = SmallProject.indexOf(SmallRootEnd);
    QByteArray content = SmallProject.left(end);
    const QByteArray tail = SmallProject.mid(end);
    content += QByteArray(qsizetype(ProjectFormat::MaxFileBytes) - content.size() - tail.size(), ' ');
    content += tail;
    QCOMPARE(qint64(content.size()), ProjectFormat::MaxFileBytes);
    const QString path = ProjectsFolder() + QStringLiteral("AtTheLimit.tlx");
    QVERIFY(TestSupport::writeFile(path, content));

    ProjectDocument document;
    const Result loaded = document.LoadFromFile(path);
    QVERIFY2(loaded, qPrintable(loaded.message()));
    QCOMPARE(document.ChildCount(), 3);
}

void TestHostileFiles::mostAttributesThatFitLoad()
{
    const QByteArray content = AttributeFlood(qsizetype(ProjectFormat::MaxFileBytes), "<P NextTaskID=\"1\"", "/>", false);
    ProjectDocument document;
    const Result loaded = document.LoadFromBytes(content);
    QVERIFY2(loaded, qPrintable(loaded.message()));
    QCOMPARE(document.ChildCount(), 0);
    QCOMPARE(document.NextTaskID(), 1);
    // Every name is kept, none taken for a repeat of another.
    const QStringList names = document.Root().AttributeNames();
    QCOMPARE(names.size(), 1 + (content.size() - 19) / 9);
    QVERIFY(names.size() > 7000000);
}

// A save is refused before anything is written when the file would be
// larger than an open accepts; up to the limit exactly, it is written.
void TestHostileFiles::saveNeverWritesWhatOpenRefuses()
{
    const QString path = ProjectsFolder() + QStringLiteral("Grenze — 限界.tlx");
    const QString other = ProjectsFolder() + QStringLiteral("Nachbar.tlx");
    QVERIFY(TestSupport::writeFile(other, SmallProject));
    ProjectDocument document;
    QVERIFY(document.LoadFromBytes(SmallProject));
    // Tasks of about 2 KiB each up to half a MiB short of the limit, then
    // one whose notes fill the rest.
    const TaskContent task{QStringLiteral("Aufgabe"), QString::fromUtf8("Notiz über Äpfel, Груши и 梨.\r\n").repeated(40), 0};
    const qint64 start = document.ToBytes().size();
    QVERIFY(document.AppendTask(task).result);
    const qint64 perTask = document.ToBytes().size() - start;
    for (qint64 added = 1; added < (ProjectFormat::MaxFileBytes - 512 * 1024 - start) / perTask; ++added)
        QVERIFY(document.AppendTask(task).result);
    const ProjectDocument::TaskAdded filler = document.AppendTask({QStringLiteral("Füller"), QString(), 0});
    QVERIFY(filler.result);
    const qint64 room = ProjectFormat::MaxFileBytes - document.ToBytes().size();
    QVERIFY(room > 0);
    QVERIFY(document.RewriteTask(filler.taskId, {QStringLiteral("Füller"), QString(qsizetype(room), QLatin1Char('x')), 0}));
    QCOMPARE(qint64(document.ToBytes().size()), ProjectFormat::MaxFileBytes);

    // At the limit: written, and opened again as it was.
    const Result atLimit = document.SaveToFile(path);
    QVERIFY2(atLimit, qPrintable(atLimit.message()));
    const QByteArray written = TestSupport::readFile(path);
    QCOMPARE(qint64(written.size()), ProjectFormat::MaxFileBytes);
    ProjectDocument reopened;
    QVERIFY(reopened.LoadFromFile(path));
    QCOMPARE(reopened.ChildCount(), document.ChildCount());

    // One byte more, a tick that moves no byte, or a new task: refused,
    // the file left exactly as it was and no temporary file behind.
    const DiskState before = diskStateOf(path);
    QVERIFY(document.RewriteTask(filler.taskId, {QStringLiteral("Füller"), QString(qsizetype(room + 1), QLatin1Char('x')), 0}));
    const Result overLimit = document.SaveToFile(path);
    QVERIFY(!overLimit);
    QCOMPARE(overLimit.message(),
             QStringLiteral("Could not save \"%1\".\n\nThe project would take 67,108,865 bytes; Taskmere opens projects of "
                            "up to 67,108,864 bytes (64 MiB). Remove tasks or shorten their notes, then save again.")
                 .arg(QDir::toNativeSeparators(path)));
    QVERIFY(document.AppendTask({QString::fromUtf8("Noch eine — ещё"), QString(), 0}).result);
    QVERIFY(!document.SaveToFile(path));
    QVERIFY(diskStateOf(path) == before);
    QVERIFY(TestSupport::readFile(path) == written);
    QCOMPARE(QDir(ProjectsFolder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
    QCOMPARE(TestSupport::readFile(other), SmallProject);
    QFile::remove(path);
}

QTEST_GUILESS_MAIN(TestHostileFiles)
#include "tst_hostilefiles.moc"
