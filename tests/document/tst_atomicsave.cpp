/*
 * Checks that ProjectDocument::SaveToFile writes a project over any file of the same name for
 * names up to the 255-byte limit of a folder entry, refuses a longer name with the system's
 * reason, and, through a symbolic link, replaces the file the link reaches. Each test loads the
 * shared Orchard project, adds one task that tells the saves apart, saves, and compares the bytes
 * on disk with ToBytes. It then lists the folder, so that any temporary file a save left behind
 * makes the listing differ.
 */
#include "TestSupport.h"
#include "document/AtomicSave.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"

#include <QTemporaryDir>
#include <QTest>

namespace F = ProjectFormat;

namespace {

// Project text shared by every test: NextTaskID 3 lies above the ids 1 and 2, names and
// descriptions hold characters outside ASCII, and Details keeps a CR LF as character references.
const QByteArray Orchard = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Obstgarten" NextTaskID="3">
	<Task Description="Äpfel pflücken" Details="" Done="0" TaskID="1" />
	<Task Description="Prune pears 🍐" Details="Before&#13;&#10;March" Done="1" TaskID="2" />
</TaskmereProject>
)";

QStringList everythingIn(const QString &folder)
{
    // Hidden and system entries are listed too, and only . and .. are left out, so a leftover
    // temporary file shows up even if its name starts with a dot.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A project with a task of its own, so each save can be told apart.
bool loadWithTask(ProjectDocument &document, const QString &description)
{
    // Adds nothing when Orchard is refused; the added task takes id 3, the value Orchard's
    // NextTaskID names.
    if (!document.LoadFromBytes(Orchard))
        return false;
    TaskElement task = document.NewChild(F::TaskTag, QString());
    task.AddAttribute(F::Description, description);
    task.AddAttribute(F::Details, QString());
    task.AddAttribute(F::Done, QStringLiteral("0"));
    task.AddAttribute(F::TaskID, QStringLiteral("3"));
    return true;
}

} // namespace

class TestAtomicSave : public QObject
{
    Q_OBJECT

private slots:
    void namesUpToTheLimitAreSavedAndReplaced_data();
    void namesUpToTheLimitAreSavedAndReplaced();
    void nameTooLongSaysWhy();
    void saveThroughLinkReplacesTheFileItLeadsTo_data();
    void saveThroughLinkReplacesTheFileItLeadsTo();
};

void TestAtomicSave::namesUpToTheLimitAreSavedAndReplaced_data()
{
    // Lengths in bytes on disk, ".tlx" included; a folder entry holds at most 255.
    QTest::addColumn<QString>("fileName");
    const QString tlx = QStringLiteral(".tlx");
    // 245 letters plus the 4 bytes of ".tlx" make 249 bytes, matching the row name.
    QTest::newRow("249 bytes") << QString(245, QLatin1Char('a')) + tlx;
    QTest::newRow("252 bytes") << QString(248, QLatin1Char('b')) + tlx;
    QTest::newRow("255 bytes") << QString(251, QLatin1Char('c')) + tlx;
    // Each "ä" takes two bytes in UTF-8: 125 × 2 + 1 + 4 = 255 bytes, but only 130 characters.
    QTest::newRow("255 bytes of two-byte letters") << QStringLiteral("ä").repeated(125) + QStringLiteral("x") + tlx;
    // The emoji is four bytes in UTF-8 and two UTF-16 units in a QString: 62 × 4 + 2 + 4 = 254
    // bytes, though the QString holds only 130 units.
    QTest::newRow("254 bytes with emoji") << QStringLiteral("\U0001F331").repeated(62) + QStringLiteral("ab") + tlx;
    QTest::newRow("short name") << QStringLiteral("Obstgarten") + tlx;
}

void TestAtomicSave::namesUpToTheLimitAreSavedAndReplaced()
{
    QFETCH(QString, fileName);
    // Guards the table itself: a row whose encoded name passed 255 bytes would test a refusal, not
    // a save.
    QVERIFY(QFile::encodeName(fileName).size() <= 255);

    QTemporaryDir folder;
    const QString path = folder.filePath(fileName);
    ProjectDocument first;
    ProjectDocument second;
    QVERIFY(loadWithTask(first, QStringLiteral("first")));
    QVERIFY(loadWithTask(second, QStringLiteral("zweite")));

    const Result created = first.SaveToFile(path);
    QVERIFY2(created, qPrintable(created.message()));
    QCOMPARE(TestSupport::readFile(path), first.ToBytes());
    const Result replaced = second.SaveToFile(path);
    QVERIFY2(replaced, qPrintable(replaced.message()));
    QCOMPARE(TestSupport::readFile(path), second.ToBytes());
    // Exactly one entry may remain after both saves.
    QCOMPARE(everythingIn(folder.path()), QStringList{fileName});
}

void TestAtomicSave::nameTooLongSaysWhy()
{
    QTemporaryDir folder;
    // 252 letters plus ".tlx" make 256 bytes, one past the limit.
    const QString path = folder.filePath(QString(252, QLatin1Char('d')) + QStringLiteral(".tlx"));
    ProjectDocument document;
    QVERIFY(loadWithTask(document, QStringLiteral("any")));
    const Result saved = document.SaveToFile(path);
    QVERIFY(!saved);
    QVERIFY2(saved.message().contains(QStringLiteral("File name too long")), qPrintable(saved.message()));
    QVERIFY2(!saved.message().contains(QStringLiteral("Unknown error")), qPrintable(saved.message()));
    // The refused save leaves the folder empty: no project and no temporary file.
    QCOMPARE(everythingIn(folder.path()), QStringList());
}

void TestAtomicSave::saveThroughLinkReplacesTheFileItLeadsTo_data()
{
    // Where the link points, as written into it; "real" is the file it reaches.
    QTest::addColumn<QString>("linkText");
    QTest::addColumn<bool>("throughSecondLink");
    QTest::newRow("absolute") << "ABSOLUTE" << false;
    // Resolved from the link's own folder, Projects, this relative text climbs to the root and
    // reaches the real file in Elsewhere.
    QTest::newRow("relative") << "../Elsewhere/Jardín réel.tlx" << false;
    // The link in Projects points at middle.tlx in the root, which points at the real file.
    QTest::newRow("link to a link") << "ABSOLUTE" << true;
}

void TestAtomicSave::saveThroughLinkReplacesTheFileItLeadsTo()
{
    QFETCH(QString, linkText);
    QFETCH(bool, throughSecondLink);

    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Projects")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("Elsewhere")));
    const QString projects = root.filePath(QStringLiteral("Projects"));
    const QString elsewhere = root.filePath(QStringLiteral("Elsewhere"));
    const QString real = elsewhere + QStringLiteral("/Jardín réel.tlx");
    QVERIFY(TestSupport::writeFile(real, Orchard));
    const QString target = linkText == QLatin1String("ABSOLUTE") ? real : linkText;
    const QString link = projects + QStringLiteral("/Garden.tlx");
    if (throughSecondLink) {
        const QString middle = root.filePath(QStringLiteral("middle.tlx"));
        QVERIFY(QFile::link(target, middle));
        QVERIFY(QFile::link(middle, link));
    } else {
        QVERIFY(QFile::link(target, link));
    }

    // The rename happens beside the real file, so that is the folder to sync.
    QCOMPARE(QFileInfo(ResolvedSaveTarget(link)).canonicalFilePath(), QFileInfo(real).canonicalFilePath());
    // absolutePath does not resolve links, so this holds only when the path ResolvedSaveTarget
    // gives lies in Elsewhere itself, not merely when it resolves there.
    QCOMPARE(QFileInfo(ResolvedSaveTarget(link)).absolutePath(), QFileInfo(real).absolutePath());

    ProjectDocument document;
    QVERIFY(loadWithTask(document, QStringLiteral("über den Link")));
    const Result saved = document.SaveToFile(link);
    QVERIFY2(saved, qPrintable(saved.message()));
    // Had the save renamed over Garden.tlx itself, it would now be a plain file and the real file
    // would still hold Orchard.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(TestSupport::readFile(real), document.ToBytes());
    // Neither folder may keep a temporary file from the save.
    QCOMPARE(everythingIn(projects), QStringList{"Garden.tlx"});
    QCOMPARE(everythingIn(elsewhere), QStringList{"Jardín réel.tlx"});
}

QTEST_GUILESS_MAIN(TestAtomicSave)
#include "tst_atomicsave.moc"
