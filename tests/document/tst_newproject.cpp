/*
 * Checks how new project files are created and how project names are judged. CreateProject writes
 * a .tlx into the projects folder, with ten default tasks or none; each file is loaded back
 * through ProjectDocument and its attributes are compared in written order. Other slots check that
 * a failed write is reported, and that a create never overwrites or follows whatever already sits
 * at the target path. They also check that CheckProjectName gives one NameProblem per name and
 * that TrimProjectName strips only spaces. Each slot ending in _data supplies rows that the slot
 * of the same name fetches with QFETCH.
 */
#include "TestSupport.h"
#include "document/NewProject.h"
#include "shell/AppPaths.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"
#include "document/ProjectName.h"

#include <QTemporaryDir>
#include <QTest>

namespace F = ProjectFormat;

class TestNewProject : public QObject
{
    Q_OBJECT

private slots:
    void defaultListIsWrittenInOrder();
    void emptyProjectHasOnlyTheCounter();
    void failureToWriteIsReported();
    void createNeverReplacesWhatIsThere_data();
    void createNeverReplacesWhatIsThere();
    void projectNames_data();
    void projectNames();
    void trimmingRemovesBlanksOnly();

private:
    TestSupport::ProgramFolder m_program;
};

void TestNewProject::defaultListIsWrittenInOrder()
{
    // The second argument asks for the default task list: the file then holds ten tasks with ids 1
    // to 10.
    QVERIFY(CreateProject(QStringLiteral("Garden Plan"), true));
    const QString path = ProjectsFolder() + "Garden Plan.tlx";
    QVERIFY(QFileInfo(path).isFile());

    ProjectDocument document;
    QVERIFY(document.LoadFromFile(path));
    // Root attribute order is checked as well as the values: ProjectName comes before NextTaskID.
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(document.Root().AttributeValue(F::ProjectName), QStringLiteral("Garden Plan"));
    // The counter starts one past the ten default ids, so the first task added later gets id 11.
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("11"));
    QCOMPARE(document.ChildCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const TaskElement task = document.ChildAt(i);
        QCOMPARE(task.AttributeNames(), (QStringList{"Description", "Details", "Done", "TaskID"}));
        // Tasks follow DefaultTaskDescriptions in order, and child i carries id i + 1.
        QCOMPARE(task.AttributeValue(F::Description), QString::fromUtf8(DefaultTaskDescriptions[std::size_t(i)]));
        QCOMPARE(task.AttributeValue(F::Details), QString());
        QCOMPARE(task.AttributeValue(F::Done), QStringLiteral("0"));
        QCOMPARE(task.AttributeValue(F::TaskID), QString::number(i + 1));
    }
    // Descriptions holding an ampersand must come back as plain text after the save-and-load trip.
    QCOMPARE(document.ChildAt(4).AttributeValue(F::Description), QStringLiteral("Header & Box Graphics"));
    QCOMPARE(document.ChildAt(8).AttributeValue(F::Description), QStringLiteral("Solo & Affiliate Ads"));
    // FindTask looks up by id, not by position: id 7 is child 6.
    QCOMPARE(document.FindTask(7).AttributeValue(F::Description), QStringLiteral("Gather Testimonials"));
    // An unknown id gives a null element rather than an error.
    QVERIFY(document.FindTask(99).isNull());
}

void TestNewProject::emptyProjectHasOnlyTheCounter()
{
    // Without the default list the file holds no tasks, and the counter starts at 1.
    QVERIFY(CreateProject(QStringLiteral("Bare"), false));
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(ProjectsFolder() + "Bare.tlx"));
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("1"));
    QCOMPARE(document.ChildCount(), 0);
}

void TestNewProject::failureToWriteIsReported()
{
    // Removing the projects folder makes the write impossible.
    QDir(ProjectsFolder()).removeRecursively();
    const Result created = CreateProject(QStringLiteral("Homeless"), true);
    // The folder is restored before any QVERIFY, because a failing check returns early and would
    // leave the later slots without it.
    EnsureProjectsFolder();
    QVERIFY(!created);
    // The message must name the file that could not be written.
    QVERIFY2(created.message().contains("Homeless.tlx"), qPrintable(created.message()));
    // A failed create leaves no partial file behind.
    QVERIFY(!QFileInfo::exists(ProjectsFolder() + "Homeless.tlx"));
}

// Each value is one kind of entry that can already occupy the project's path: a real project, or a
// symbolic link to nothing, to a file or to a folder outside the projects folder.
enum class InTheWay { Project, DanglingLink, LinkToFile, LinkToFolder };

void TestNewProject::createNeverReplacesWhatIsThere_data()
{
    QTest::addColumn<InTheWay>("inTheWay");
    QTest::addColumn<QString>("name");
    QTest::newRow("project of that name") << InTheWay::Project << "Garden Plan";
    // A name beyond ASCII, including a character outside the Basic Multilingual Plane, must be
    // refused just the same.
    QTest::newRow("non-ASCII project") << InTheWay::Project << QStringLiteral("Jardín 漢字 \U0001F331");
    QTest::newRow("link leading nowhere") << InTheWay::DanglingLink << "X";
    QTest::newRow("link to a file elsewhere") << InTheWay::LinkToFile << "Mirror";
    QTest::newRow("link to a folder elsewhere") << InTheWay::LinkToFolder << QStringLiteral("Ordner ü");
}

void TestNewProject::createNeverReplacesWhatIsThere()
{
    QFETCH(InTheWay, inTheWay);
    QFETCH(QString, name);

    // Link targets live in this temporary folder, outside the projects folder, so any write
    // through a link would show up here.
    QTemporaryDir elsewhere;
    const QString path = ProjectFilePath(name);
    const QString outside = elsewhere.filePath(QStringLiteral("target.tlx"));
    switch (inTheWay) {
    case InTheWay::Project:
        QVERIFY(CreateProject(name, false));
        // Distinct content replaces the fresh project, so any replacement would change the bytes
        // compared later.
        QVERIFY(TestSupport::writeFile(path, "<Earlier NextTaskID=\"1\"/>"));
        break;
    case InTheWay::DanglingLink:
        // The target is never created: a create that followed the link would make a file
        // elsewhere.
        QVERIFY(QFile::link(outside, path));
        break;
    case InTheWay::LinkToFile:
        QVERIFY(TestSupport::writeFile(outside, "kept"));
        QVERIFY(QFile::link(outside, path));
        break;
    case InTheWay::LinkToFolder:
        QVERIFY(QDir().mkdir(outside));
        QVERIFY(QFile::link(outside, path));
        break;
    }
    const QByteArray before = TestSupport::readFile(path);
    // Hidden and system entries are listed too, so a leftover temporary file would change the
    // list.
    const QStringList entriesBefore = QDir(ProjectsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    const QStringList outsideBefore = QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    const Result created = CreateProject(name, true);
    QVERIFY(!created);
    // The refusal names the file that is in the way.
    QVERIFY2(created.message().contains(FileNameOf(path)), qPrintable(created.message()));
    QCOMPARE(TestSupport::readFile(path), before);
    // A link must still be a link afterwards, not replaced by a regular file.
    QCOMPARE(QFileInfo(path).isSymLink(), inTheWay != InTheWay::Project);
    // Nothing new in the projects folder (no temporary file either), nothing written elsewhere.
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), entriesBefore);
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), outsideBefore);
    // Removing the entry lets the next row start with the path free again.
    QFile::remove(path);
}

void TestNewProject::projectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameProblem>("problem");
    QTest::newRow("plain") << "Garden Plan" << NameProblem::None;
    QTest::newRow("dots inside") << "v1.2 plan" << NameProblem::None;
    // Letters outside ASCII are ordinary name characters.
    QTest::newRow("non-ASCII") << QString::fromUtf8("Jardín 漢字") << NameProblem::None;
    QTest::newRow("empty") << QString() << NameProblem::Empty;
    QTest::newRow("slash") << "a/b" << NameProblem::ForbiddenCharacter;
    QTest::newRow("leading slash") << "/etc" << NameProblem::ForbiddenCharacter;
    QTest::newRow("backslash") << "a\\b" << NameProblem::ForbiddenCharacter;
    QTest::newRow("colon") << "a:b" << NameProblem::ForbiddenCharacter;
    QTest::newRow("star") << "a*" << NameProblem::ForbiddenCharacter;
    QTest::newRow("question mark") << "why?" << NameProblem::ForbiddenCharacter;
    QTest::newRow("quotation marks") << "\"x\"" << NameProblem::ForbiddenCharacter;
    QTest::newRow("angle brackets") << "<x>" << NameProblem::ForbiddenCharacter;
    QTest::newRow("bar") << "a|b" << NameProblem::ForbiddenCharacter;
    // Control characters, tab included, count as forbidden.
    QTest::newRow("control character") << QStringLiteral("a\x01z") << NameProblem::ForbiddenCharacter;
    QTest::newRow("tab") << "a\tb" << NameProblem::ForbiddenCharacter;
    // A name made only of dots is its own problem.
    QTest::newRow("two dots") << ".." << NameProblem::OnlyDots;
    QTest::newRow("one dot") << "." << NameProblem::OnlyDots;
    // When a name also has a slash, the forbidden character is the problem reported, not the dots.
    QTest::newRow("dots and slash") << "../x" << NameProblem::ForbiddenCharacter;
    // These are the two UTF-16 halves of the emoji in the next row, used to build names with
    // broken surrogate pairs.
    const QChar high(0xD83C);
    const QChar low(0xDF31);
    QTest::newRow("whole emoji") << QStringLiteral("Beet \U0001F331") << NameProblem::None;
    QTest::newRow("emoji cut at the end") << QStringLiteral("Beet ") + high << NameProblem::InvisibleOrBroken;
    QTest::newRow("lone second half") << QStringLiteral("Beet ") + low + QStringLiteral("x") << NameProblem::InvisibleOrBroken;
    QTest::newRow("halves swapped") << QString(low) + high << NameProblem::InvisibleOrBroken;
    // Invisible formatting characters are refused like broken surrogates, because the name on
    // screen would not show them.
    QTest::newRow("zero-width space") << QStringLiteral("Garden\u200BPlan") << NameProblem::InvisibleOrBroken;
    QTest::newRow("right-to-left override") << QStringLiteral("report\u202Excod.tlx") << NameProblem::InvisibleOrBroken;
    QTest::newRow("byte order mark") << QStringLiteral("\uFEFFPlan") << NameProblem::InvisibleOrBroken;
    QTest::newRow("soft hyphen") << QStringLiteral("Gar\u00ADden") << NameProblem::InvisibleOrBroken;
    QTest::newRow("tag character") << QStringLiteral("Plan\U000E0041") << NameProblem::InvisibleOrBroken;
    // Joiners shape visible letters and emoji; they are ordinary writing.
    QTest::newRow("non-joiner in Persian") << QStringLiteral("\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645")
                                           << NameProblem::None;
    // Zero-width joiners between emoji are accepted, as the comment above says.
    QTest::newRow("family emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << NameProblem::None;
}

void TestNewProject::projectNames()
{
    QFETCH(QString, name);
    QFETCH(NameProblem, problem);
    // Each name maps to exactly one NameProblem, so the first problem found is the one compared.
    QCOMPARE(CheckProjectName(name), problem);
}

void TestNewProject::trimmingRemovesBlanksOnly()
{
    // Only leading and trailing spaces go; the space inside the name stays.
    QCOMPARE(TrimProjectName(QStringLiteral("   Garden Plan  ")), QStringLiteral("Garden Plan"));
    // A name made only of spaces trims to empty, which compares equal to a null QString.
    QCOMPARE(TrimProjectName(QStringLiteral("    ")), QString());
    // Tabs are not trimmed, so the name keeps them and is later judged by CheckProjectName as a
    // forbidden character.
    QCOMPARE(TrimProjectName(QStringLiteral("\tx\t")), QStringLiteral("\tx\t"));
}

// QTEST_GUILESS_MAIN runs the slots with a QCoreApplication, so no GUI is needed.
QTEST_GUILESS_MAIN(TestNewProject)
#include "tst_newproject.moc"
