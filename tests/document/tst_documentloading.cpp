/*
 * Loads project files and byte arrays through ProjectDocument and checks what is accepted and what
 * is refused. The cases cover malformed XML, values out of range, things at the path that are not
 * regular files, names that are not UTF-8, other encodings, large projects checked in two halves,
 * and a file replaced while it is read. A refusal must name the file's path and a reason, leave
 * the document with no tasks and no counter, and leave the file byte for byte as it was. The
 * large-project and stamp tests hand LoadFromFile callbacks that receive a task count and then
 * each task row.
 */
#include "AttributeFlood.h"
#include "FileSystemNodes.h"
#include "TestSupport.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"
#include "document/SideBySide.h"

#include <QTest>

#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <thread>

// Files that cannot be loaded are refused with a reason, leave an empty
// document behind and are never changed.
class TestDocumentLoading : public QObject
{
    Q_OBJECT

private slots:
    void refusesBrokenFiles_data();
    void refusesBrokenFiles();
    void refusesWhatIsNotAProjectFileAtOnce_data();
    void refusesWhatIsNotAProjectFileAtOnce();
    void namesTheFileWhoseNameIsNotText();
    void acceptsWhatTheFormatAllows_data();
    void acceptsWhatTheFormatAllows();
    void reportsSeveralFaultsWithTheirLines();
    void readsStoredEncodings_data();
    void readsStoredEncodings();
    void largeProjectsAreCheckedInHalvesAlike_data();
    void largeProjectsAreCheckedInHalvesAlike();
    void stampIsOfTheFileThatWasRead_data();
    void stampIsOfTheFileThatWasRead();

private:
    TestSupport::ProgramFolder m_program;
};

// The smallest sound project: NextTaskID 3 lies above the ids 1 and 2. refusesBrokenFiles loads it
// after every refusal, and several rows cut or alter it.
static const QByteArray Good = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="P" NextTaskID="3">
	<Task Description="a" Details="" Done="0" TaskID="1" />
	<Task Description="b" Details="" Done="1" TaskID="2" />
</TaskmereProject>
)";

static QByteArray task(const QByteArray &attributes)
{
    return "<P NextTaskID=\"50\"><Task Description=\"ok\" Details=\"\" Done=\"0\" TaskID=\"1\"/>\n<Task " + attributes
           + "/></P>";
}

void TestDocumentLoading::refusesBrokenFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << QByteArray() << "empty";
    QTest::newRow("blank") << QByteArray("  \n") << "no XML element";
    QTest::newRow("not XML") << QByteArray("hello, world") << "no XML element";
    // Cut just before Done="1" of the second task, so the element is never closed.
    QTest::newRow("truncated") << Good.left(Good.indexOf("Done=\"1\"")) << "not a well-formed XML file";
    QTest::newRow("two roots") << Good + "<Other NextTaskID=\"1\"/>" << "more than one root";
    QTest::newRow("no TaskID") << task("Description=\"x\" Details=\"\" Done=\"0\"") << "Task 2 has no TaskID (line 2)";
    QTest::newRow("TaskID not a number") << task("Done=\"0\" TaskID=\"seven\"") << "TaskID \"seven\"";
    QTest::newRow("TaskID zero") << task("Done=\"0\" TaskID=\"0\"") << "TaskID \"0\"";
    QTest::newRow("TaskID negative") << task("Done=\"0\" TaskID=\"-4\"") << "TaskID \"-4\"";
    // 2147483648 is one more than the largest signed 32-bit value.
    QTest::newRow("TaskID above 32 bits") << task("Done=\"0\" TaskID=\"2147483648\"") << "TaskID \"2147483648\"";
    QTest::newRow("TaskID fraction") << task("Done=\"0\" TaskID=\"7.5\"") << "TaskID \"7.5\"";
    // "01" reads as 1, the first task's id, so ids are compared as numbers, not as text.
    QTest::newRow("TaskID repeated") << task("Done=\"0\" TaskID=\"01\"") << "TaskID 1 is given to more than one task";
    // Lines are counted in the text as written, before the parser rewrote
    // line break references, line breaks in values and ends of names.
    QTest::newRow("line after rewritten values")
        << QByteArray("<P NextTaskID=\"50\">\n<Task Description=\"a\" Details=\"x&#10;y&#13;&#10;z&#10;\" Done=\"0\" TaskID=\"1\"/>\n"
                      "<Task\nDescription=\"two\nlines\" Details=\"\" Done=\"0\" TaskID=\"2\"/>\n<Task Done=\"0\"/>\n</P>")
        << "Task 3 has no TaskID (line 6)";
    QTest::newRow("malformed after rewritten values")
        << QByteArray("<P NextTaskID=\"50\">\n<Task Details=\"x&#10;y&#10;z\" Done=\"0\" TaskID=\"1\">\n\n</P>")
        << "not a well-formed XML file: Start-end tags mismatch (line 4)";
    QTest::newRow("no Done") << task("TaskID=\"2\"") << "Task 2 has no Done mark";
    QTest::newRow("Done not a number") << task("Done=\"yes\" TaskID=\"2\"") << "Done mark \"yes\"";
    QTest::newRow("attribute twice") << task("Done=\"0\" TaskID=\"2\" Done=\"1\"") << "attribute Done twice";
    // The outer Task is the first element under the root, so the fault is named on Task 1.
    QTest::newRow("nested element") << QByteArray("<P NextTaskID=\"9\"><Task Done=\"0\" TaskID=\"2\"><Task Done=\"0\" TaskID=\"3\"/></Task></P>")
                                    << "Task 1 holds content of its own";
    QTest::newRow("text in a task") << QByteArray("<P NextTaskID=\"9\"><Task Done=\"0\" TaskID=\"2\">words</Task></P>")
                                    << "Task 1 holds content of its own";
    // Text directly under the root, with no task around it, is refused too.
    QTest::newRow("text beside tasks") << QByteArray("<P NextTaskID=\"2\">loose text</P>") << "text outside its tasks";
    QTest::newRow("no NextTaskID") << QByteArray("<P ProjectName=\"x\"/>") << "has no NextTaskID";
    QTest::newRow("NextTaskID not a number") << QByteArray("<P NextTaskID=\"many\"/>") << "NextTaskID \"many\"";
    // Equal is not enough: NextTaskID must be greater than the largest id, here 2.
    QTest::newRow("NextTaskID not above ids") << QByteArray(Good).replace("NextTaskID=\"3\"", "NextTaskID=\"2\"")
                                              << "NextTaskID 2 is not above every task id (the largest is 2)";
    QTest::newRow("invalid UTF-8") << QByteArray("<P NextTaskID=\"1\">\n<Task Description=\"\xC3\x28\"/></P>") << "line 2";
    QTest::newRow("overlong UTF-8") << QByteArray("<P NextTaskID=\"1\" x=\"\xC0\xAF\"/>") << "not UTF-8";
    QTest::newRow("UTF-16 surrogate in UTF-8") << QByteArray("<P NextTaskID=\"1\" x=\"\xED\xA0\x80\"/>") << "not UTF-8";
    QTest::newRow("Latin-1 declared UTF-8") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<P NextTaskID=\"1\" x=\"caf\xE9\"/>")
                                            << "not UTF-8 text: an invalid byte stands on line 2";
    // An attribute named encoding on the root is no declaration, so the bytes are still taken as
    // UTF-8 and refused.
    QTest::newRow("encoding outside the declaration") << QByteArray("<P encoding=\"ISO-8859-1\" NextTaskID=\"1\" x=\"\xE9\"/>")
                                                      << "not UTF-8";
    // The length is given because the data holds NUL bytes, at which the plain char constructor
    // would stop; 11 is an odd count, so the last character is cut in half.
    QTest::newRow("UTF-16 cut in half a character") << QByteArray("\xFE\xFF\0<\0P\0/\0>\0", 11) << "ends in half a character";
    // With no byte order mark the bytes are taken as single-byte text, and the NULs are characters
    // XML forbids.
    QTest::newRow("UTF-16 without byte order mark") << QByteArray("<\0P\0/\0>\0", 8) << "a character that XML does not allow";
    // The 68 keeps the NUL inside the attribute, which would otherwise end the literal.
    QTest::newRow("Latin-1 holding a NUL") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><P NextTaskID=\"1\" x=\"\0\"/>", 68)
                                           << "a character that XML does not allow";

    // Files made to break the loader: deep nesting, floods of attributes,
    // numbers in odd spellings, broken characters and references.
    const QByteArray openTask = "<Task Description=\"d\" Details=\"\" Done=\"0\" TaskID=\"1\">";
    // 100,000 nested tags under a task; the expected reason is the format's own, so the load must
    // get through the whole nesting and come back with that reason.
    QTest::newRow("100,000 elements deep in a task")
        << "<P NextTaskID=\"2\">" + openTask + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</Task></P>"
        << "Task 1 holds content of its own";
    // Any element under the root counts as a task, as the "any tag" row below shows, so the
    // outermost <a> is Task 1.
    QTest::newRow("100,000 elements deep below the root")
        << "<P NextTaskID=\"2\">" + QByteArray("<a>").repeated(100000) + QByteArray("</a>").repeated(100000) + "</P>"
        << "Task 1 holds content of its own";
    // Opened 100,000 times and closed never: the parser's refusal must come back as a reason.
    QTest::newRow("100,000 elements deep, never closed")
        << "<P NextTaskID=\"2\">" + openTask + QByteArray("<a>").repeated(100000) << "not a well-formed XML file";
    // Only the outermost Task is Task 1; every inner one is content it holds.
    QTest::newRow("100,000 tasks deep in each other")
        << "<P NextTaskID=\"2\">" + openTask.repeated(100000) + QByteArray("</Task>").repeated(100000) + "</P>"
        << "Task 1 holds content of its own";

    // Twenty attributes n0 to n19, all distinct, before the repeats.
    QByteArray manyNames = "<P NextTaskID=\"1\"";
    for (int i = 0; i < 20; ++i)
        manyNames += " n" + QByteArray::number(i) + "=\"\"";
    // Both n5 and n2 repeat, but only n5, the first repeat met in file order, is named.
    QTest::newRow("of many names, the first repeat named") << manyNames + " n5=\"x\" n2=\"y\"/>"
                                                            << "The project element holds the attribute n5 twice";
    QTest::newRow("root attribute twice") << QByteArray("<P NextTaskID=\"2\" NextTaskID=\"9\"/>")
                                          << "attribute NextTaskID twice";
    // As many attributes as fit within the size limit, the repeat last: a
    // check that compares every pair of names would take days here.
    const qsizetype limit = qsizetype(ProjectFormat::MaxFileBytes);
    QTest::newRow("root attribute twice, last of all that fit")
        << AttributeFlood(limit, "<P NextTaskID=\"1\"", "/>", true) << "The project element holds the attribute AAAAA twice";
    QTest::newRow("task attribute twice, last of all that fit")
        << AttributeFlood(limit, "<P NextTaskID=\"2\">\n<Task Done=\"0\" TaskID=\"1\"", "/></P>", true)
        << "Task 1 holds the attribute AAAAA twice (line 2)";
    // Three tasks share the id 5, yet the message names that id once.
    QTest::newRow("TaskID three times, apart")
        << QByteArray("<P NextTaskID=\"9\"><Task Done=\"0\" TaskID=\"5\"/><Task Done=\"0\" TaskID=\"2\"/>"
                      "<Task Done=\"0\" TaskID=\"5\"/><Task Done=\"0\" TaskID=\"5\"/></P>")
        << "The TaskID 5 is given to more than one task";
    QTest::newRow("TaskID empty") << QByteArray("<P NextTaskID=\"9\"><Task Done=\"0\" TaskID=\"\"/></P>") << "TaskID \"\"";
    QTest::newRow("TaskID in hex") << QByteArray("<P NextTaskID=\"99\"><Task Done=\"0\" TaskID=\"0x1\"/></P>")
                                   << "TaskID \"0x1\"";
    QTest::newRow("TaskID with exponent") << QByteArray("<P NextTaskID=\"9999\"><Task Done=\"0\" TaskID=\"1e3\"/></P>")
                                          << "TaskID \"1e3\"";
    QTest::newRow("TaskID of two numbers") << QByteArray("<P NextTaskID=\"99\"><Task Done=\"0\" TaskID=\"1 2\"/></P>")
                                           << "TaskID \"1 2\"";
    // The quoted value is cut to its first 24 characters followed by "...", so a long value cannot
    // flood the message.
    QTest::newRow("TaskID of 30 digits")
        << QByteArray("<P NextTaskID=\"9\"><Task Done=\"0\" TaskID=\"000000000000000000000000000001x\"/></P>")
        << "TaskID \"000000000000000000000000...\"";
    // 2^64 + 1; taken modulo 2^64 it would be 1, a valid id, so only a range check refuses it.
    QTest::newRow("TaskID past 64 bits")
        << QByteArray("<P NextTaskID=\"9\"><Task Done=\"0\" TaskID=\"18446744073709551617\"/></P>") << "TaskID \"18446744073709551617\"";
    QTest::newRow("NextTaskID past 32 bits") << QByteArray("<P NextTaskID=\"2147483648\"/>") << "NextTaskID \"2147483648\"";
    QTest::newRow("NextTaskID zero") << QByteArray("<P NextTaskID=\"0\"/>") << "NextTaskID \"0\"";
    QTest::newRow("NextTaskID negative") << QByteArray("<P NextTaskID=\"-5\"/>") << "NextTaskID \"-5\"";
    QTest::newRow("NextTaskID empty") << QByteArray("<P NextTaskID=\"\"/>") << "NextTaskID \"\"";
    // The ids are not in order: the largest one, 7, is compared, not the last, 3.
    QTest::newRow("NextTaskID equal to an id")
        << QByteArray("<P NextTaskID=\"7\"><Task Done=\"0\" TaskID=\"7\"/><Task Done=\"0\" TaskID=\"3\"/></P>")
        << "NextTaskID 7 is not above every task id (the largest is 7)";
    // 99999 is larger than 65535, the largest 16-bit value.
    QTest::newRow("Done past 16 bits") << QByteArray("<P NextTaskID=\"2\"><Task Done=\"99999\" TaskID=\"1\"/></P>")
                                       << "Done mark \"99999\"";
    QTest::newRow("Done as a fraction") << QByteArray("<P NextTaskID=\"2\"><Task Done=\"1.0\" TaskID=\"1\"/></P>")
                                        << "Done mark \"1.0\"";
    QTest::newRow("Done empty") << QByteArray("<P NextTaskID=\"2\"><Task Done=\"\" TaskID=\"1\"/></P>") << "Done mark \"\"";

    QTest::newRow("UTF-16 with a lone surrogate")
        << QByteArray("\xFF\xFE<\0P\0\n\0 \0\x00\xD8/\0>\0", 16) << "not valid UTF-16 text: a broken character stands on line 2";
    QTest::newRow("Latin-1 text") << QByteArray("<P NextTaskID=\"1\" ProjectName=\"caf\xE9\"/>") << "not UTF-8 text";
    QTest::newRow("UTF-8 cut inside a character") << QByteArray("<P NextTaskID=\"1\" ProjectName=\"\xE2\x82\"/>")
                                                  << "not UTF-8 text";
    // A declaration alone, with no element after it, is refused with its own reason.
    QTest::newRow("only a declaration") << QByteArray("<?xml version=\"1.0\"?>\n") << "holds no XML element";

    // pugixml turns these references into a value cut short at a NUL, or into
    // bytes that are not UTF-8, which the next save would write and the next
    // open would refuse.
    QTest::newRow("reference to NUL")
        << QByteArray("<P NextTaskID=\"2\">\n<Task Description=\"kept&#0;lost\" Details=\"\" Done=\"0\" TaskID=\"1\"/></P>")
        << "line 2";
    // The reason must carry the line, 2, of the task that holds the reference.
    QTest::newRow("reference to a surrogate")
        << QByteArray("<P NextTaskID=\"2\">\n<Task Description=\"a&#xD800;b\" Details=\"\" Done=\"0\" TaskID=\"1\"/></P>")
        << "line 2";
    // 1114112 is 0x110000, one past the last Unicode code point, 0x10FFFF.
    QTest::newRow("reference past Unicode")
        << QByteArray("<P NextTaskID=\"2\">\n<Task Description=\"a&#1114112;b\" Details=\"\" Done=\"0\" TaskID=\"1\"/></P>")
        << "line 2";

    // Characters XML allows nowhere, which pugixml takes as they come and
    // writes back into a file that strict XML readers refuse.
    const auto forbidden = [](const QByteArray &description) {
        return "<?xml version=\"1.0\"?>\n<P NextTaskID=\"3\" ProjectName=\"Грядка\">\n"
               "\t<Task Description=\"Äpfel\" Details=\"\" Done=\"0\" TaskID=\"1\"/>\n"
               "\t<Task Description=\""
               + description + "\" Details=\"\" Done=\"0\" TaskID=\"2\"/>\n</P>\n";
    };
    // The message ends with this exact sentence, so the line in it is checked as well.
    const QString onLine4 = QStringLiteral("holds a character that XML does not allow, on line 4.");
    QTest::newRow("raw control character") << forbidden("Saat\x01" "gut") << onLine4;
    QTest::newRow("raw escape character") << forbidden("\x1B[31m赤") << onLine4;
    QTest::newRow("raw form feed") << forbidden("Seite\x0C" "zwei") << onLine4;
    QTest::newRow("raw U+FFFE") << forbidden("Kürbis\xEF\xBF\xBE") << onLine4;
    QTest::newRow("raw U+FFFF") << forbidden("\xEF\xBF\xBF" "Kürbis") << onLine4;
    // Refused as a reference too, not only as a raw byte, so no form of the character gets
    // through.
    QTest::newRow("reference to a control character") << forbidden("Saat&#1;gut") << onLine4;
    QTest::newRow("hex reference to a control character") << forbidden("Saat&#x1f;gut") << onLine4;
    QTest::newRow("reference to U+FFFE") << forbidden("Kürbis&#xFFFE;") << onLine4;
    QTest::newRow("reference to U+FFFF") << forbidden("Kürbis&#65535;") << onLine4;
    QTest::newRow("control character in the root")
        << QByteArray("<P NextTaskID=\"1\"\n ProjectName=\"Обед\x07\"/>") << "on line 2.";
    // A control byte is refused after Latin-1 decoding too, not only in UTF-8.
    QTest::newRow("control character in Latin-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<P NextTaskID=\"1\" ProjectName=\"caf\xE9\x02\"/>")
        << "on line 2.";
    QTest::newRow("U+FFFF in UTF-16")
        << QByteArray("\xFF\xFE<\0P\0\n\0 \0x\0=\0\"\0\xFF\xFF\"\0/\0>\0", 24) << "on line 2.";
}

void TestDocumentLoading::refusesBrokenFiles()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    // Written to disk first, so that the path shows in the message and the bytes can be checked
    // afterwards.
    const QString path = ProjectsFolder() + "Broken.tlx";
    QVERIFY(TestSupport::writeFile(path, content));

    ProjectDocument document;
    const Result loaded = document.LoadFromFile(path);
    // On an unexpected load, shows the first 300 bytes that a save of the document would write.
    QVERIFY2(!loaded, qPrintable(QStringLiteral("loaded; saving would write:\n") + QString::fromUtf8(document.ToBytes().left(300))));
    // The path is named with the platform's separators, as the user sees it.
    QVERIFY2(loaded.message().contains(QDir::toNativeSeparators(path)), qPrintable(loaded.message()));
    QVERIFY2(loaded.message().contains(reason), qPrintable(loaded.message()));
    // Nothing half-loaded stays behind: no tasks and no counter.
    QCOMPARE(document.ChildCount(), 0);
    // Neither a NextTaskID nor room for a new task may survive the failed load.
    QVERIFY(!document.NextTaskID());
    QVERIFY(!document.CheckRoomForNewTask());
    // Loading never writes: the file still holds exactly the bytes written above.
    QCOMPARE(TestSupport::readFile(path), content);

    // The same document object loads a good file afterwards.
    QVERIFY(document.LoadFromBytes(Good));
    // Proves the refusal left the object reusable, with Good's two tasks.
    QCOMPARE(document.ChildCount(), 2);
}

// Things that can stand at a project path but are no regular file, each reached directly or
// through a link.
enum class NotAFile { Missing, DanglingLink, Folder, LinkToFolder, Fifo, LinkToFifo, LinkToZero, LinkToUrandom, Socket, LinkToSocket };

// Makes `path` into a thing of the given kind; helpers beside it get other names.
static bool make(NotAFile kind, const QString &path)
{
    // The name for whatever a link points at, so that it never clashes with path.
    const QString aside = path + QStringLiteral(".target");
    switch (kind) {
    case NotAFile::Missing:
        // Nothing is made, so the path does not exist.
        return true;
    case NotAFile::DanglingLink:
        // The link points at aside, which is never created, so it leads nowhere.
        return FileSystemNodes::makeLink(aside, path);
    case NotAFile::Folder:
        return QDir().mkdir(path);
    case NotAFile::LinkToFolder:
        return QDir().mkdir(aside) && FileSystemNodes::makeLink(aside, path);
    case NotAFile::Fifo:
        return FileSystemNodes::makeFifo(path);
    case NotAFile::LinkToFifo:
        return FileSystemNodes::makeFifo(aside) && FileSystemNodes::makeLink(aside, path);
    case NotAFile::LinkToZero:
        // Device files that can be read forever: a load that read them to the end would never
        // finish.
        return FileSystemNodes::makeLink(QStringLiteral("/dev/zero"), path);
    case NotAFile::LinkToUrandom:
        return FileSystemNodes::makeLink(QStringLiteral("/dev/urandom"), path);
    case NotAFile::Socket:
        return FileSystemNodes::makeSocket(path);
    case NotAFile::LinkToSocket:
        return FileSystemNodes::makeSocket(aside) && FileSystemNodes::makeLink(aside, path);
    }
    // Reached only for a value outside the enum.
    return false;
}
Q_DECLARE_METATYPE(NotAFile)

void TestDocumentLoading::refusesWhatIsNotAProjectFileAtOnce_data()
{
    QTest::addColumn<NotAFile>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << NotAFile::Missing << "The file does not exist.";
    QTest::newRow("dangling link") << NotAFile::DanglingLink << "The file does not exist.";
    QTest::newRow("folder") << NotAFile::Folder << "It is a folder, not a project file.";
    QTest::newRow("link to a folder") << NotAFile::LinkToFolder << "It is a folder, not a project file.";
    QTest::newRow("FIFO") << NotAFile::Fifo << "not a regular file";
    QTest::newRow("link to a FIFO") << NotAFile::LinkToFifo << "not a regular file";
    QTest::newRow("link to /dev/zero") << NotAFile::LinkToZero << "not a regular file";
    QTest::newRow("link to /dev/urandom") << NotAFile::LinkToUrandom << "not a regular file";
    QTest::newRow("socket") << NotAFile::Socket << "not a regular file";
    QTest::newRow("link to a socket") << NotAFile::LinkToSocket << "not a regular file";
}

void TestDocumentLoading::refusesWhatIsNotAProjectFileAtOnce()
{
    QFETCH(NotAFile, kind);
    QFETCH(QString, reason);
    // The kind's number makes each row's name its own within the folder; the name also holds a
    // space and a letter outside ASCII.
    const QString path = ProjectsFolder() + QStringLiteral("Sonderfall %1 Ü.tlx").arg(int(kind));
    QVERIFY(make(kind, path));

    // The load runs on a thread of its own, so that a load that waits on a
    // FIFO or a device fails this test instead of hanging the whole run.
    auto document = std::make_shared<ProjectDocument>();
    // The document is shared with the thread, so it stays alive if the test gives up while the
    // load still runs.
    std::packaged_task<Result()> load([document, path] { return document->LoadFromFile(path); });
    std::future<Result> loaded = load.get_future();
    // Detached, so a load stuck on a FIFO or device cannot keep the test from ending.
    std::thread(std::move(load)).detach();
    // Twenty seconds is far above a normal refusal; reaching it means the load waited on the file.
    QVERIFY2(loaded.wait_for(std::chrono::seconds(20)) == std::future_status::ready, "the load waited on the file");

    const Result result = loaded.get();
    QVERIFY(!result);
    QVERIFY2(result.message().contains(QDir::toNativeSeparators(path)), qPrintable(result.message()));
    QVERIFY2(result.message().contains(reason), qPrintable(result.message()));
    QCOMPARE(document->ChildCount(), 0);
}

// A name given as bytes that are not UTF-8, as a command line hands over a
// Latin-1 name, reads as U+FFFD: the message names the file there is, its
// bytes escaped, rather than saying that no file exists.
void TestDocumentLoading::namesTheFileWhoseNameIsNotText()
{
    const QByteArray folder = QFile::encodeName(ProjectsFolder());
    const QByteArray project = "<TaskmereProject ProjectName=\"K\" NextTaskID=\"1\"/>";
    // The same name in proper UTF-8 exists beside the raw ones, so a load that opened it instead
    // would succeed and fail the test.
    QVERIFY(TestSupport::writeFile(QFile::decodeName(folder + "K\xC3\xBC" "che 2024.tlx"), project));
    QVERIFY(FileSystemNodes::writeRaw(folder + "K\xFC" "che 2024.tlx", project));
    QVERIFY(FileSystemNodes::writeRaw(folder + "Gro\xDF" "e \xC4nderung.tlx", project));
    for (const QByteArray &raw : {QByteArray("K\xFC" "che 2024.tlx"), QByteArray("Gro\xDF" "e \xC4nderung.tlx")}) {
        ProjectDocument document;
        // fromUtf8 turns each invalid byte into U+FFFD, so the path handed over does not spell the
        // raw name on disk.
        const Result result = document.LoadFromFile(ProjectsFolder() + QString::fromUtf8(raw));
        QVERIFY(!result);
        QVERIFY2(result.message().contains(QStringLiteral("is not valid UTF-8 text")), qPrintable(result.message()));
        QVERIFY2(!result.message().contains(QStringLiteral("does not exist")), qPrintable(result.message()));
        // The escaped form writes each byte that is not UTF-8 as a backslash, "x" and two hex
        // digits.
        const QString escaped = raw.startsWith('K') ? QStringLiteral("K\\xFCche 2024.tlx") : QStringLiteral("Gro\\xDFe \\xC4nderung.tlx");
        QVERIFY2(result.message().contains(escaped), qPrintable(result.message()));
    }
    // A name that holds U+FFFD itself is text: no file, no other story.
    ProjectDocument document;
    // Only "does not exist" is expected here; the UTF-8 story is kept for bytes that really are
    // not UTF-8.
    const Result missing = document.LoadFromFile(ProjectsFolder() + QStringLiteral("Wei\uFFFD.tlx"));
    QVERIFY2(missing.message().contains(QStringLiteral("The file does not exist.")), qPrintable(missing.message()));
}

void TestDocumentLoading::acceptsWhatTheFormatAllows_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("tasks");
    QTest::newRow("program's own file") << Good << 2;
    // A UTF-8 byte order mark before the declaration is taken as part of the encoding.
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + Good << 2;
    QTest::newRow("no tasks") << QByteArray("<P ProjectName=\"x\" NextTaskID=\"1\"/>") << 0;
    // The tag names R and Item are accepted, and the ids need not be in order.
    QTest::newRow("any tag, ids out of order") << QByteArray("<R NextTaskID=\"9\"><Item Done=\"1\" TaskID=\"8\"/><Task Done=\"0\" TaskID=\"3\"/></R>") << 2;
    // A DOCTYPE with an internal entity and a comment before the root are accepted, and the task
    // using the entity loads.
    QTest::newRow("comment and doctype") << QByteArray("<!DOCTYPE P [<!ENTITY e \"boom\">]><!-- note --><P NextTaskID=\"2\"><Task Description=\"&e;\" Done=\"0\" TaskID=\"1\"/></P>") << 1;
    // What XML does allow stays: tabs and line breaks raw and as references,
    // C1 controls, U+FFFD and the other non-characters.
    QTest::newRow("characters XML allows")
        << QByteArray("<P NextTaskID=\"3\">\r\n\t<Task Description=\"a\tb &#9;&#10;&#13;&#x85;\xC2\x85\" Done=\"0\" TaskID=\"1\"/>\n"
                      "<Task Description=\"\xEF\xBF\xBD\xEF\xB7\x90&#xFFFD;&#xFDEF;&#x10FFFF;\xEF\xBF\xBC\" Done=\"1\" TaskID=\"2\"/></P>")
        << 2;
    // windows-1252 bytes with no character of their own are accepted; readsStoredEncodings expects
    // such a byte to be read as the C1 control of the same value.
    QTest::newRow("windows-1252 gap bytes")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?><P NextTaskID=\"2\"><Task Description=\"\x81\x8D\x8F\x90\x9D\x80\" Done=\"0\" TaskID=\"1\"/></P>")
        << 1;
}

void TestDocumentLoading::acceptsWhatTheFormatAllows()
{
    QFETCH(QByteArray, content);
    QFETCH(int, tasks);
    ProjectDocument document;
    const Result loaded = document.LoadFromBytes(content);
    QVERIFY2(loaded, qPrintable(loaded.message()));
    QCOMPARE(document.ChildCount(), tasks);
    // A sound load always leaves a NextTaskID set.
    QVERIFY(document.NextTaskID());
}

void TestDocumentLoading::reportsSeveralFaultsWithTheirLines()
{
    // Eight tasks without ids; task n stands on line n + 1.
    QByteArray content = "<P NextTaskID=\"1\">\n";
    for (int i = 0; i < 8; ++i)
        content += "<Task Done=\"0\"/>\n";
    content += "</P>";
    ProjectDocument document;
    const Result loaded = document.LoadFromBytes(content);
    QVERIFY(!loaded);
    QVERIFY2(loaded.message().contains("Task 1 has no TaskID (line 2)"), qPrintable(loaded.message()));
    QVERIFY2(loaded.message().contains("Task 5 has no TaskID (line 6)"), qPrintable(loaded.message()));
    // Five faults are listed, tasks 1 to 5, and the other three of the eight are summed up as "3
    // more problems".
    QVERIFY2(loaded.message().contains("and 3 more problems"), qPrintable(loaded.message()));
}

static QByteArray utf16(const QString &text, bool littleEndian)
{
    // Byte order mark first, then each 16-bit unit in the chosen order; a character outside the
    // BMP goes out as its two surrogate units, because the loop walks QChar units.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar c : text) {
        const char high = char(c.unicode() >> 8), low = char(c.unicode() & 0xFF);
        bytes.append(littleEndian ? low : high).append(littleEndian ? high : low);
    }
    return bytes;
}

// Files written by other tools in another encoding load with their text
// intact, and a save writes them as UTF-8.
void TestDocumentLoading::readsStoredEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QStringList>("descriptions");

    // Given in every row's file with "&amp;", so the name reads back with a plain "&".
    const QString name = QStringLiteral("Küche & Café");
    const QStringList french = {QStringLiteral("Crème brûlée"), QStringLiteral("¿Qué? ½ × ÿ")};
    // CR LF line ends, and the text is only in Latin-1 bytes.
    QTest::newRow("ISO-8859-1")
        << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<P ProjectName=\"K\xFC" "che &amp; Caf\xE9\" NextTaskID=\"3\">\r\n"
                      "<Task Description=\"Cr\xE8me br\xFBl\xE9" "e\" Details=\"\" Done=\"0\" TaskID=\"1\"/>\r\n"
                      "<Task Description=\"\xBFQu\xE9? \xBD \xD7 \xFF\" Details=\"\" Done=\"1\" TaskID=\"2\"/></P>")
        << name << french;
    // The declaration uses single quotes, spaces around "=" and the lower-case name "latin1"; it
    // still has to be recognised.
    QTest::newRow("latin1, single quotes, lower case")
        << QByteArray("<?xml version='1.0' encoding = 'latin1' ?><P ProjectName=\"K\xFC" "che &amp; Caf\xE9\" NextTaskID=\"3\">"
                      "<Task Description=\"Cr\xE8me br\xFBl\xE9" "e\" Details=\"\" Done=\"0\" TaskID=\"1\"/>"
                      "<Task Description=\"\xBFQu\xE9? \xBD \xD7 \xFF\" Details=\"\" Done=\"1\" TaskID=\"2\"/></P>")
        << name << french;
    // windows-1252's own characters sit where ISO-8859-1 has control characters.
    QTest::newRow("windows-1252")
        << QByteArray("<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<P ProjectName=\"K\xFC" "che &amp; Caf\xE9\" NextTaskID=\"9\">\n"
                      "<Task Description=\"\x80 5 \x96 \x93quoted\x94 \x85\" Details=\"\" Done=\"0\" TaskID=\"7\"/>\n"
                      "<Task Description=\"\x8A\x9C\x9F \x99 \x81\" Details=\"\" Done=\"1\" TaskID=\"8\"/></P>")
        << name << QStringList{QStringLiteral("€ 5 – “quoted” …"), QStringLiteral("ŠœŸ ™ \u0081")};
    const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<P ProjectName=\"%1\" NextTaskID=\"3\">\n"
                                       "<Task Description=\"%2\" Details=\"\" Done=\"0\" TaskID=\"1\"/>\n"
                                       "<Task Description=\"%3\" Details=\"\" Done=\"1\" TaskID=\"2\"/></P>");
    const QStringList wide = {QStringLiteral("漢字 🚀"), QStringLiteral("Ωμέγα 😀 é")};
    const QString wideXml = xml.arg(QStringLiteral("Küche &amp; Café"), wide[0], wide[1]);
    QTest::newRow("UTF-16, little-endian") << utf16(wideXml, true) << name << wide;
    QTest::newRow("UTF-16, big-endian") << utf16(wideXml, false) << name << wide;
    // The same text in UTF-8 with the declaration changed to match.
    QTest::newRow("UTF-8 declared") << wideXml.toUtf8().replace("UTF-16", "UTF-8") << name << wide;
}

void TestDocumentLoading::readsStoredEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, projectName);
    QFETCH(QStringList, descriptions);
    const QString path = ProjectsFolder() + QStringLiteral("Encoded.tlx");
    QVERIFY(TestSupport::writeFile(path, content));

    ProjectDocument document;
    const Result loaded = document.LoadFromFile(path);
    QVERIFY2(loaded, qPrintable(loaded.message()));
    QCOMPARE(document.Root().AttributeValue(ProjectFormat::ProjectName), projectName);
    QCOMPARE(document.ChildCount(), descriptions.size());
    for (int i = 0; i < descriptions.size(); ++i)
        QCOMPARE(document.ChildAt(i).AttributeValue(ProjectFormat::Description), descriptions[i]);

    // Saved as UTF-8 with no other encoding named, the same project reads back.
    const QByteArray saved = document.ToBytes();
    // No encoding is named in the saved bytes, so a reader takes them as UTF-8.
    QVERIFY2(!saved.contains("encoding"), saved.constData());
    QVERIFY(saved.contains(descriptions[0].toUtf8()));
    ProjectDocument again;
    const Result reloaded = again.LoadFromBytes(saved);
    QVERIFY2(reloaded, qPrintable(reloaded.message()));
    // Load and save are a fixed point: the UTF-8 text a save writes reads back and writes out
    // unchanged.
    QCOMPARE(again.ToBytes(), saved);
    // Reading the file in another encoding left it untouched on disk.
    QCOMPARE(TestSupport::readFile(path), content);
}


// Enough tasks, and bytes, that a load reads, checks and walks the project
// in two halves at once.
static constexpr int LargeTaskCount = 50000;

// Task n stands on line n + 2; every text holds characters outside ASCII.
static QList<QByteArray> largeProjectLines()
{
    // Declaration at index 0 and root at index 1, so task id sits at index id + 1, which is file
    // line id + 2.
    QList<QByteArray> lines{"<?xml version=\"1.0\"?>",
                            "<TaskmereProject NextTaskID=\"" + QByteArray::number(LargeTaskCount + 1)
                                + "\" ProjectName=\"Großprojekt\">"};
    for (int id = 1; id <= LargeTaskCount; ++id) {
        const QByteArray number = QByteArray::number(id);
        // id % 3 is 0 for every third task, which is marked done.
        lines.append("\t<Task Description=\"Beet " + number + " umgraben 🌱 種をまく\" Details=\"Erst jäten&#13;&#10;dann säen\" Done=\""
                     + (id % 3 ? "0" : "1") + "\" TaskID=\"" + number + "\" />");
    }
    lines.append("</TaskmereProject>");
    return lines;
}

static QByteArray joined(const QList<QByteArray> &lines)
{
    // Ends with a line break after the last line too.
    return lines.join('\n') + '\n';
}

// The 1-based line that holds the middle byte, where the halves meet.
static int middleLine(const QList<QByteArray> &lines)
{
    const qsizetype middle = joined(lines).size() / 2;
    qsizetype offset = 0;
    for (int line = 0; line < lines.size(); ++line) {
        offset += lines[line].size() + 1;
        if (offset > middle)
            return line + 1;
    }
    // Reached only for an empty list: otherwise the last line ends at the full size, which is
    // always past half of it.
    return int(lines.size());
}

static QByteArray withTaskLine(QList<QByteArray> lines, int task, const QByteArray &from, const QByteArray &to)
{
    // Taken by value, so every row edits its own copy of the sound lines; task n is at index n +
    // 1.
    lines[task + 1].replace(from, to);
    return joined(lines);
}

void TestDocumentLoading::largeProjectsAreCheckedInHalvesAlike_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    const QList<QByteArray> lines = largeProjectLines();
    // Guards the data: the file must be larger than SideBySideFromBytes, and there must be at
    // least twice SideBySideFromTasks tasks, so the load works in halves.
    QVERIFY(joined(lines).size() > SideBySideFromBytes && LargeTaskCount >= 2 * int(SideBySideFromTasks));
    const int middle = middleLine(lines);

    // An empty reason marks a row that must load.
    QTest::newRow("sound") << joined(lines) << QString();
    QTest::newRow("byte that is not UTF-8, early") << withTaskLine(lines, 100, "umgraben", "umgr\xFF" "aben")
                                                   << "an invalid byte stands on line 102.";
    QTest::newRow("byte that is not UTF-8, late") << withTaskLine(lines, 45000, "umgraben", "umgr\xC3" "aben")
                                                  << "an invalid byte stands on line 45002.";
    // Appends a reference to NUL after the tag on line middle, in the text between two tasks where
    // the halves meet.
    QTest::newRow("reference to NUL last before the middle's tag")
        << withTaskLine(lines, middle - 2, " />", " />&#0;") << QStringLiteral("does not allow, on line %1.").arg(middle);
    // Valid UTF-8 up to the tag where the halves meet: only the format refuses it.
    QTest::newRow("four-byte character last before the middle's tag")
        << withTaskLine(lines, middle - 2, " />", " />🌱") << "holds text outside its tasks";
    QList<QByteArray> twoFaults = lines;
    twoFaults[45001].replace("umgraben", QByteArray("umgr\0aben", 9));
    twoFaults[101].replace("umgraben", "umgr&#xD800;aben");
    QTest::newRow("NUL late, reference to a surrogate early") << joined(twoFaults) << "does not allow, on line 102.";
    QList<QByteArray> taskFaults = lines;
    taskFaults[11].replace("Done=\"0\"", "Done=\"yes\"");
    taskFaults[45001].replace(" TaskID=\"45000\"", "");
    QTest::newRow("task faults in both halves, in file order")
        << joined(taskFaults)
        << "Task 10 has the Done mark \"yes\", which is not a whole number (line 12)\nTask 45000 has no TaskID (line 45002)";
    QList<QByteArray> swapped = lines;
    // Tasks 25000 and 25001 swap ids where the tasks are split; ids out of order must still load.
    swapped[25001].replace("TaskID=\"25000\"", "TaskID=\"25001\"");
    swapped[25002].replace("TaskID=\"25001\"", "TaskID=\"25000\"");
    QTest::newRow("ids out of order where the halves of the tasks meet") << joined(swapped) << QString();
    // Task 40000 takes id 7, which task 7 in the other half already holds.
    QTest::newRow("id given twice, once in each half") << withTaskLine(lines, 40000, "TaskID=\"40000\"", "TaskID=\"7\"")
                                                       << "The TaskID 7 is given to more than one task";
}

void TestDocumentLoading::largeProjectsAreCheckedInHalvesAlike()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, reason);
    const QString path = ProjectsFolder() + QStringLiteral("Großprojekt.tlx");
    QVERIFY(TestSupport::writeFile(path, content));

    std::size_t announced = 0;
    QList<QByteArray> listed;
    // Builds a callback that records each task row as its id, "done" or "open" and its
    // description, so rows from the load and from the document can be compared as text.
    const auto list = [](QList<QByteArray> &rows) {
        return [&rows](const TaskRow &row) {
            rows.append(QByteArray::number(row.taskId) + (row.done ? " done " : " open ") + row.description);
        };
    };
    ProjectDocument document;
    // The first callback receives the count, the second each row as it is read.
    const Result loaded = document.LoadFromFile(path, {[&](std::size_t count) { announced = count; }, list(listed)});
    if (!reason.isEmpty()) {
        QVERIFY(!loaded);
        QVERIFY2(loaded.message().contains(reason), qPrintable(loaded.message()));
        // A refused large file also leaves no tasks behind.
        QCOMPARE(document.ChildCount(), 0);
        return;
    }
    QVERIFY2(loaded, qPrintable(loaded.message()));
    // The document's task index reports no problem after a sound load.
    QCOMPARE(document.TaskIndexProblem(), QString());
    QCOMPARE(document.ChildCount(), LargeTaskCount);
    // The count must cover every task, so a list can make room for all of them at once.
    QVERIFY(announced >= std::size_t(LargeTaskCount));
    // The list was given every task once, in file order, as the document holds them.
    QList<QByteArray> held;
    document.VisitTaskRows(list(held));
    // The rows handed over during the load equal those VisitTaskRows gives afterwards, one for one
    // and in the same order.
    QCOMPARE(listed, held);
    QCOMPARE(listed.first(), QByteArray("1 open Beet 1 umgraben 🌱 種をまく"));
    // The first and last ids and those around 25000, where the halves of the tasks meet, can each
    // be found by id.
    for (const qint32 id : {1, 24999, 25000, 25001, LargeTaskCount}) {
        const TaskElement task = document.FindTask(id);
        QVERIFY2(!task.isNull() && task.AttributeValue(ProjectFormat::TaskID) == QString::number(id), qPrintable(QString::number(id)));
    }
    // Saving the large project writes back exactly the bytes that were read.
    QCOMPARE(document.ToBytes(), content);
}

void TestDocumentLoading::stampIsOfTheFileThatWasRead_data()
{
    QTest::addColumn<bool>("renamedOver");
    QTest::newRow("replaced by a rename") << true;
    QTest::newRow("rewritten in place") << false;
}

// Another program's save while a file is being loaded: the stamp the load
// gives is the file that was read, so the change shows against the file now.
void TestDocumentLoading::stampIsOfTheFileThatWasRead()
{
    QFETCH(bool, renamedOver);
    const QString path = ProjectsFolder() + QStringLiteral("Lesen — 読む.tlx");
    QVERIFY(TestSupport::writeFile(path, Good));
    // Stamp of the file before anything changes it.
    const FileStamp beforeLoad = StampOf(path);
    const QByteArray otherVersion = QByteArray(Good).replace("Description=\"a\"", "Description=\"änders\"");
    int tasksSeen = 0;
    const auto replace = [&](const TaskRow &) {
        // Only the first row changes the file; the second sees it already replaced.
        if (tasksSeen++ > 0)
            return;
        // The content is read by now; the tasks are still being checked.
        if (renamedOver) {
            QVERIFY(TestSupport::writeFile(path + QStringLiteral(".neu"), otherVersion));
            // The rename swaps in a new file under the old name, while the bytes already read came
            // from the one it replaced.
            QVERIFY(std::rename(QFile::encodeName(path + QStringLiteral(".neu")).constData(), QFile::encodeName(path).constData()) == 0);
        } else {
            // Writing over the same file changes it in place instead.
            QVERIFY(TestSupport::writeFile(path, otherVersion));
        }
    };
    ProjectDocument document;
    FileStamp readStamp;
    // No count callback; the stamp of the file as read comes out through readStamp.
    QVERIFY(document.LoadFromFile(path, {{}, replace}, &readStamp));
    // Good has two tasks, so the callback ran once for each.
    QCOMPARE(tasksSeen, 2);
    // The document keeps the content read before the change, not "änders".
    QCOMPARE(document.ReadTask(1)->description, QStringLiteral("a"));
    QVERIFY(readStamp == beforeLoad);
    // The stamp differs from the file now on disk, so the other program's save can be seen.
    QVERIFY(!(readStamp == StampOf(path)));
    QCOMPARE(TestSupport::readFile(path), otherVersion);
}

QTEST_GUILESS_MAIN(TestDocumentLoading)
#include "tst_documentloading.moc"
