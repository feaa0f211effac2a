#include "TestSupport.h"
#include "document/NewProject.h"
#include "document/ProjectDocument.h"
#include "document/ProjectFormat.h"
#include "document/ProjectName.h"

#include <QTest>

namespace F = ProjectFormat;

class TestNewProject : public QObject
{
    Q_OBJECT

private slots:
    void defaultListIsWrittenInOrder();
    void emptyProjectHasOnlyTheCounter();
    void failureToWriteIsReported();
    void projectNames_data();
    void projectNames();
    void trimmingRemovesBlanksOnly();

private:
    TestSupport::ProgramFolder m_program;
};

void TestNewProject::defaultListIsWrittenInOrder()
{
    QVERIFY(CreateProject(QStringLiteral("Garden Plan"), true));
    const QString path = ProjectsFolder() + "Garden Plan.tlx";
    QVERIFY(QFileInfo(path).isFile());

    ProjectDocument document;
    QVERIFY(document.LoadFromFile(path));
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(document.Root().AttributeValue(F::ProjectName), QStringLiteral("Garden Plan"));
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("11"));
    QCOMPARE(document.ChildCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const TaskElement task = document.ChildAt(i);
        QCOMPARE(task.AttributeNames(), (QStringList{"Description", "Details", "Done", "TaskID"}));
        QCOMPARE(task.AttributeValue(F::Description), QString::fromUtf8(DefaultTaskDescriptions[std::size_t(i)]));
        QCOMPARE(task.AttributeValue(F::Details), QString());
        QCOMPARE(task.AttributeValue(F::Done), QStringLiteral("0"));
        QCOMPARE(task.AttributeValue(F::TaskID), QString::number(i + 1));
    }
    QCOMPARE(document.ChildAt(4).AttributeValue(F::Description), QStringLiteral("Header & Box Graphics"));
    QCOMPARE(document.ChildAt(8).AttributeValue(F::Description), QStringLiteral("Solo & Affiliate Ads"));
    QCOMPARE(document.FindTask(7).AttributeValue(F::Description), QStringLiteral("Gather Testimonials"));
    QVERIFY(document.FindTask(99).isNull());
}

void TestNewProject::emptyProjectHasOnlyTheCounter()
{
    QVERIFY(CreateProject(QStringLiteral("Bare"), false));
    ProjectDocument document;
    QVERIFY(document.LoadFromFile(ProjectsFolder() + "Bare.tlx"));
    QCOMPARE(document.Root().AttributeNames(), (QStringList{"ProjectName", "NextTaskID"}));
    QCOMPARE(document.Root().AttributeValue(F::NextTaskID), QStringLiteral("1"));
    QCOMPARE(document.ChildCount(), 0);
}

void TestNewProject::failureToWriteIsReported()
{
    QDir(ProjectsFolder()).removeRecursively();
    const Result created = CreateProject(QStringLiteral("Homeless"), true);
    EnsureProjectsFolder();
    QVERIFY(!created);
    QVERIFY2(created.message().contains("Homeless.tlx"), qPrintable(created.message()));
    QVERIFY(!QFileInfo::exists(ProjectsFolder() + "Homeless.tlx"));
}

void TestNewProject::projectNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<NameProblem>("problem");
    QTest::newRow("plain") << "Garden Plan" << NameProblem::None;
    QTest::newRow("dots inside") << "v1.2 plan" << NameProblem::None;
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
    QTest::newRow("control character") << QStringLiteral("a\x01z") << NameProblem::ForbiddenCharacter;
    QTest::newRow("tab") << "a\tb" << NameProblem::ForbiddenCharacter;
    QTest::newRow("two dots") << ".." << NameProblem::OnlyDots;
    QTest::newRow("one dot") << "." << NameProblem::OnlyDots;
    QTest::newRow("dots and slash") << "../x" << NameProblem::ForbiddenCharacter;
}

void TestNewProject::projectNames()
{
    QFETCH(QString, name);
    QFETCH(NameProblem, problem);
    QCOMPARE(CheckProjectName(name), problem);
}

void TestNewProject::trimmingRemovesBlanksOnly()
{
    QCOMPARE(TrimProjectName(QStringLiteral("   Garden Plan  ")), QStringLiteral("Garden Plan"));
    QCOMPARE(TrimProjectName(QStringLiteral("    ")), QString());
    QCOMPARE(TrimProjectName(QStringLiteral("\tx\t")), QStringLiteral("\tx\t"));
}

QTEST_GUILESS_MAIN(TestNewProject)
#include "tst_newproject.moc"
