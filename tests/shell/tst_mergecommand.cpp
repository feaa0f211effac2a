// `taskmere --merge BASE OURS THEIRS`, git's merge driver: in the process,
// as the real program without a display, and run by git itself.
#include "TestSupport.h"

#include "document/ProjectDocument.h"
#include "shell/MergeCommand.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

// Builds a whole project file around the given task lines. The default NextTaskID of 5 is one
// above the highest id (4) that the fixtures below use, so a merge that must add a task gives it
// id 5.
QByteArray project(const QByteArray &tasks, const char *name = "Garten", int nextTaskId = 5)
{
    return QByteArray("<?xml version=\"1.0\"?>\n<TaskmereProject ProjectName=\"") + name + "\" NextTaskID=\""
           + QByteArray::number(nextTaskId) + "\">\n" + tasks + "</TaskmereProject>\n";
}

// One Task element with empty Details; `done` is written as given, 0 or 1, so two tasks can differ
// in Done alone.
QByteArray task(int id, const char *description, int done = 0)
{
    return QByteArray("\t<Task Description=\"") + description + "\" Details=\"\" Done=\"" + QByteArray::number(done)
           + "\" TaskID=\"" + QByteArray::number(id) + "\" />\n";
}

// Dig/Dug and Sow/Sown differ only in Done. OursDug touches task 1 and TheirsSown touches task 3,
// so merging them is clean and gives BothDone.
const QByteArray Dig = task(1, "Beete umgraben");
const QByteArray Dug = task(1, "Beete umgraben", 1);
const QByteArray Seeds = task(2, "Семена купить");
const QByteArray Sow = task(3, "種をまく");
const QByteArray Sown = task(3, "種をまく", 1);
const QByteArray Fence = task(4, "Zaun streichen");
// Two rival descriptions for task 2, one for each side, which makes a conflict on the same field.
const char *const Carrots = "Семена: морковь";
const char *const Beets = "Семена: свёкла";

const QByteArray Base = project(Dig + Seeds + Sow + Fence);
const QByteArray OursDug = project(Dug + Seeds + Sow + Fence);
const QByteArray TheirsSown = project(Dig + Seeds + Sown + Fence);
const QByteArray BothDone = project(Dug + Seeds + Sown + Fence);
const QByteArray OursCarrots = project(Dig + task(2, Carrots) + Sow + Fence);
const QByteArray TheirsBeets = project(Dig + task(2, Beets) + Sow + Fence);
// The expected result of the Carrots/Beets conflict. Ours keeps id 2, theirs becomes task 5 (the
// base's NextTaskID) placed right after it, and NextTaskID moves on to 6.
const QByteArray BothKept = project(Dig + task(2, Carrots) + task(5, Beets) + Sow + Fence, "Garten", 6);
const QString CarrotConflict = QStringLiteral(
    "taskmere: conflict in task 2 (Description): changed in both; both kept, theirs as a new task right after ours");

// The bytes as the program saves them, whatever the fixture's spacing.
QByteArray saved(const QByteArray &xml)
{
    // Round-trips a fixture through ProjectDocument so that comparisons are made against the
    // program's own output format. A fixture the document refuses becomes a marker text that no
    // merged file equals, so the comparison fails and shows the marker.
    ProjectDocument document;
    return document.LoadFromBytes(xml) ? document.ToBytes() : QByteArray("(refused)");
}

QString program()
{
    // TASKMERE_BIN_DIR is given to the test at build time; the real program is run from there.
    return QStringLiteral(TASKMERE_BIN_DIR "/taskmere");
}

// Runs a program with no display at all, as git runs its drivers on a server.
struct Run
{
    // -1 stays when the run timed out or did not exit normally, because runWithoutDisplay then
    // returns a default Run. No expected exit code matches it.
    int status = -1;
    QString errors;
};
Run runWithoutDisplay(
    const QString &command, const QStringList &arguments, const QString &folder, QProcessEnvironment environment)
{
    // Drops every variable that would let the program reach an X or Wayland display or choose a Qt
    // platform. A driver that needs a display then fails here as it would on a server.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.start(command, arguments);
    // Waits up to 60 s. A hang or a crash gives the default Run (status -1, no errors) instead of
    // a partial result.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return {};
    // The program writes its messages to standard error as UTF-8; the tests compare the decoded
    // text.
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

// A repository of its own, with nothing of the user's git settings.
class Repository final
{
public:
    // Isolates git from the user. HOME and the global config file point into the temporary folder
    // and the system config is switched off. Author and committer are set so that `commit` works
    // without any configuration.
    Repository()
    {
        m_environment = QProcessEnvironment::systemEnvironment();
        m_environment.insert(QStringLiteral("HOME"), m_folder.path());
        m_environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        m_environment.insert(QStringLiteral("GIT_CONFIG_GLOBAL"), m_folder.filePath(QStringLiteral("gitconfig")));
        for (const char *who : {"GIT_AUTHOR", "GIT_COMMITTER"}) {
            m_environment.insert(QLatin1String(who) + QStringLiteral("_NAME"), QStringLiteral("Jürgen Gärtner"));
            m_environment.insert(QLatin1String(who) + QStringLiteral("_EMAIL"), QStringLiteral("juergen@example.org"));
        }
        // The work tree is a subfolder whose name has a space, so paths handed to the driver
        // contain one. The gitconfig file sits beside it, outside the tree.
        QDir(m_folder.path()).mkdir(m_name);
    }

    QString path() const { return m_folder.filePath(m_name); }
    QString file(const QString &name) const { return path() + QLatin1Char('/') + name; }
    Run git(const QStringList &arguments) const
    {
        return runWithoutDisplay(QStringLiteral("git"), arguments, path(), m_environment);
    }
    // On failure git's standard error is logged, so a failing QVERIFY in a test shows what git
    // said.
    bool ok(const QStringList &arguments) const
    {
        const Run run = git(arguments);
        if (run.status != 0)
            qWarning("git %s: %s", qPrintable(arguments.join(QLatin1Char(' '))), qPrintable(run.errors));
        return run.status == 0;
    }
    // Write, add, commit, with && stopping at the first step that fails and returning false.
    bool commit(const QString &fileName, const QByteArray &content, const QString &message) const
    {
        return TestSupport::writeFile(file(fileName), content) && ok({"add", "--", fileName})
               && ok({"commit", "-q", "-m", message});
    }

private:
    QTemporaryDir m_folder;
    QString m_name = QStringLiteral("Gemeinsam geplant");
    QProcessEnvironment m_environment;
};

} // namespace

class TestMergeCommand : public QObject
{
    Q_OBJECT

private slots:
    void mergesIntoOurs_data();
    void mergesIntoOurs();
    void unusableFilesLeaveOursAlone_data();
    void unusableFilesLeaveOursAlone();
    void programMergesWithoutDisplay();
    void gitMergesWithTheDriver();
    void guideShowsTheTwoLines();
};

void TestMergeCommand::mergesIntoOurs_data()
{
    // A null QByteArray here is written as an empty base file.
    QTest::addColumn<QByteArray>("base"); // empty: git's base when both sides added the file
    QTest::addColumn<QByteArray>("ours");
    QTest::addColumn<QByteArray>("theirs");
    QTest::addColumn<QByteArray>("merged");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("lines");

    // Statuses are compared as ints of MergeCommand's enum; lines holds the conflict messages
    // expected, in order.
    QTest::newRow("different tasks") << Base << OursDug << TheirsSown << BothDone << int(MergeCommand::Merged) << QStringList();
    QTest::newRow("same task, keep both") << Base << OursCarrots << TheirsBeets << BothKept << int(MergeCommand::Conflicts)
                                          << QStringList{CarrotConflict};
    // Ours deleted task 2 while theirs changed it. The merged file equals theirs, which still
    // holds the changed task.
    QTest::newRow("removed and changed")
        << Base << project(Dig + Sow + Fence) << TheirsBeets << TheirsBeets << int(MergeCommand::Conflicts)
        << QStringList{"taskmere: conflict in task 2 (Description): removed in ours, changed in theirs; their version kept"};
    // Both sides renamed the project differently; ours' name is kept and the tasks are unchanged.
    QTest::newRow("renamed on both")
        << Base << project(Dig + Seeds + Sow + Fence, "Сад") << project(Dig + Seeds + Sow + Fence, "庭")
        << project(Dig + Seeds + Sow + Fence, "Сад") << int(MergeCommand::Conflicts)
        << QStringList{"taskmere: conflict in the project name: \"Сад\" in ours, \"庭\" in theirs; ours kept"};
    // With an empty base, identical sides merge cleanly; differing ones (next row) conflict the
    // same way as with a base.
    QTest::newRow("no base, alike") << QByteArray() << Base << Base << Base << int(MergeCommand::Merged) << QStringList();
    QTest::newRow("no base, task differs")
        << QByteArray() << OursCarrots << TheirsBeets << BothKept << int(MergeCommand::Conflicts)
        << QStringList{
               "taskmere: conflict in task 2 (Description): changed in both; both kept, theirs as a new task right after ours"};
}

void TestMergeCommand::mergesIntoOurs()
{
    QFETCH(QByteArray, base);
    QFETCH(QByteArray, ours);
    QFETCH(QByteArray, theirs);
    QFETCH(QByteArray, merged);
    QFETCH(int, status);
    QFETCH(QStringList, lines);

    const QTemporaryDir folder;
    // The names imitate git's temporary files, and ours has a space and an ampersand, as a user's
    // file may.
    const QString basePath = folder.filePath(QStringLiteral(".merge_file_Basis"));
    const QString oursPath = folder.filePath(QStringLiteral("Garten & Hof.tlx"));
    const QString theirsPath = folder.filePath(QStringLiteral(".merge_file_Ihre"));
    QVERIFY(TestSupport::writeFile(basePath, base));
    QVERIFY(TestSupport::writeFile(oursPath, ours));
    QVERIFY(TestSupport::writeFile(theirsPath, theirs));

    const MergeCommand::Outcome outcome = MergeCommand::run(basePath, oursPath, theirsPath);
    QCOMPARE(outcome.lines, lines);
    QCOMPARE(int(outcome.status), status);
    // Ours is overwritten with the merge in saved form; theirs must stay byte for byte as it was.
    QCOMPARE(TestSupport::readFile(oursPath), saved(merged));
    QCOMPARE(TestSupport::readFile(theirsPath), theirs);
    // Exactly the three input files, hidden ones included, so the merge leaves no temporary or
    // backup file behind.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

void TestMergeCommand::unusableFilesLeaveOursAlone_data()
{
    QTest::addColumn<QString>("which"); // the file that is spoilt: base, ours or theirs
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("fault");

    // A line of git conflict markers, which is not XML.
    QTest::newRow("theirs not XML") << "theirs" << QByteArray("<<<<<<< HEAD\n") << "not a well-formed XML file";
    // Empty content here means theirs is not written at all (see the condition before its
    // writeFile).
    QTest::newRow("theirs missing") << "theirs" << QByteArray() << "does not exist";
    QTest::newRow("ours with a repeated id")
        << "ours" << project(task(1, "Eins") + task(1, "Один")) << "The TaskID 1 is given to more than one task";
    // A base with no NextTaskID is refused even though ours and theirs are fine.
    QTest::newRow("base without NextTaskID")
        << "base" << QByteArray("<TaskmereProject ProjectName=\"Garten\"/>") << "no NextTaskID";
}

void TestMergeCommand::unusableFilesLeaveOursAlone()
{
    QFETCH(QString, which);
    QFETCH(QByteArray, content);
    QFETCH(QString, fault);

    const QTemporaryDir folder;
    const QString basePath = folder.filePath(QStringLiteral("base"));
    const QString oursPath = folder.filePath(QStringLiteral("ours"));
    const QString theirsPath = folder.filePath(QStringLiteral("theirs"));
    // Only the file named by `which` gets the spoilt content; the other two are the valid
    // fixtures.
    QVERIFY(TestSupport::writeFile(basePath, which == QLatin1String("base") ? content : Base));
    QVERIFY(TestSupport::writeFile(oursPath, which == QLatin1String("ours") ? content : OursDug));
    // Skips writing theirs only in the "missing" row, so that the path does not exist.
    if (!content.isEmpty() || which != QLatin1String("theirs"))
        QVERIFY(TestSupport::writeFile(theirsPath, which == QLatin1String("theirs") ? content : TheirsSown));
    const QByteArray oursBefore = TestSupport::readFile(oursPath);

    const MergeCommand::Outcome outcome = MergeCommand::run(basePath, oursPath, theirsPath);
    QCOMPARE(int(outcome.status), int(MergeCommand::Failed));
    QCOMPARE(outcome.lines.size(), 1);
    const QString &line = outcome.lines.constFirst();
    // The refusal is one line: it names the fault and the file ("base", "ours" or "theirs"), and
    // it ends by saying OURS was not touched. The test then checks that this is true.
    QVERIFY2(line.startsWith(QStringLiteral("taskmere: cannot merge: ")) && line.contains(fault) && line.contains(which)
                 && line.endsWith(QStringLiteral("The file OURS is left as it was.")) && !line.contains(QLatin1Char('\n')),
        qPrintable(line));
    QCOMPARE(TestSupport::readFile(oursPath), oursBefore);
}

void TestMergeCommand::programMergesWithoutDisplay()
{
    const QTemporaryDir folder;
    QVERIFY(TestSupport::writeFile(folder.filePath(QStringLiteral("base.tlx")), Base));
    QVERIFY(TestSupport::writeFile(folder.filePath(QStringLiteral("ours.tlx")), OursCarrots));
    QVERIFY(TestSupport::writeFile(folder.filePath(QStringLiteral("theirs.tlx")), TheirsBeets));
    // Relative names, from git's working folder.
    const Run run = runWithoutDisplay(
        program(), {"--merge", "base.tlx", "ours.tlx", "theirs.tlx"}, folder.path(), QProcessEnvironment::systemEnvironment());
    // Through the real binary, the conflict line reaches standard error with a trailing newline,
    // and a merge with conflicts exits with 1.
    QCOMPARE(run.errors, CarrotConflict + QLatin1Char('\n'));
    QCOMPARE(run.status, 1);
    QCOMPARE(TestSupport::readFile(folder.filePath(QStringLiteral("ours.tlx"))), saved(BothKept));

    const Run refused = runWithoutDisplay(
        program(), {"--merge", "base.tlx", "ours.tlx"}, folder.path(), QProcessEnvironment::systemEnvironment());
    // Two files instead of three are refused with status 2 and a usage text. This is distinct from
    // the conflict status 1.
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.errors.startsWith(
                 QStringLiteral("taskmere: --merge comes alone, followed by three files: BASE OURS THEIRS.\nUsage:")),
        qPrintable(refused.errors));
}

// As a team uses it: the two lines of the guide, two branches, `git merge`.
void TestMergeCommand::gitMergesWithTheDriver()
{
    // Skipped, not failed, where git is absent.
    if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
        QSKIP("git is not installed on this machine, so it cannot run the merge driver");
    const Repository repository;
    const QString plan = QStringLiteral("Garten 庭.tlx");
    QVERIFY(repository.ok({"init", "-q", "-b", "main"}));
    // In git's placeholders, %O is the base, %A ours (where the result must go) and %B theirs. The
    // program path is quoted in case the build folder has spaces.
    QVERIFY(repository.ok({"config", "merge.taskmere.driver", QStringLiteral("'%1' --merge %O %A %B").arg(program())}));
    // The committed .gitattributes sends every .tlx file through the driver.
    QVERIFY(repository.commit(
        QStringLiteral(".gitattributes"), "*.tlx merge=taskmere\n", QStringLiteral("Projekte mit Taskmere mischen")));
    QVERIFY(repository.commit(plan, saved(Base), QStringLiteral("Der Garten")));

    // Different tasks on each branch: merged cleanly.
    QVERIFY(repository.ok({"checkout", "-q", "-b", "ihre"}));
    QVERIFY(repository.commit(plan, saved(TheirsSown), QStringLiteral("Gesät")));
    QVERIFY(repository.ok({"checkout", "-q", "main"}));
    QVERIFY(repository.commit(plan, saved(OursDug), QStringLiteral("Umgegraben")));
    // `git merge` succeeds only if the driver exits 0; the file then holds both changes.
    QVERIFY(repository.ok({"merge", "-q", "--no-edit", "ihre"}));
    QCOMPARE(TestSupport::readFile(repository.file(plan)), saved(BothDone));

    // The same task on each branch: a conflict, both versions in the file.
    QVERIFY(repository.ok({"checkout", "-q", "-b", "ihre-samen"}));
    QVERIFY(repository.commit(plan, saved(project(Dug + task(2, Beets) + Sown + Fence)), QStringLiteral("Rüben")));
    QVERIFY(repository.ok({"checkout", "-q", "main"}));
    QVERIFY(repository.commit(plan, saved(project(Dug + task(2, Carrots) + Sown + Fence)), QStringLiteral("Möhren")));
    // Here the merge base is the BothDone commit. The driver exits 1, git reports a failed merge,
    // and the driver's conflict line is passed on in git's own output.
    const Run conflicting = repository.git({"merge", "--no-edit", "ihre-samen"});
    QVERIFY2(conflicting.status != 0, qPrintable(conflicting.errors));
    QVERIFY2(conflicting.errors.contains(CarrotConflict), qPrintable(conflicting.errors));
    ProjectDocument merged;
    // The file left in the work tree loads as a project: no conflict markers were written into it.
    QVERIFY(merged.LoadFromFile(repository.file(plan)));
    // Ours' description stays on task 2 and theirs' sits on the new task 5.
    QCOMPARE(merged.ReadTask(2)->description, QString::fromUtf8(Carrots));
    QCOMPARE(merged.ReadTask(5)->description, QString::fromUtf8(Beets));
}

// The lines the test above sets up are the ones the guide tells to copy.
void TestMergeCommand::guideShowsTheTwoLines()
{
    // The guide installed next to the program in the build folder.
    const QString guide = QString::fromUtf8(TestSupport::readFile(QStringLiteral(TASKMERE_BIN_DIR "/TaskmereGuide.html")));
    QVERIFY(!guide.isEmpty());
    QVERIFY(guide.contains(QStringLiteral("<pre>*.tlx merge=taskmere</pre>")));
    // The guide uses the bare program name, found on PATH, where the test uses the full path; the
    // other words are the same.
    QVERIFY(guide.contains(QStringLiteral("<pre>git config merge.taskmere.driver \"taskmere --merge %O %A %B\"</pre>")));
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestMergeCommand)
#include "tst_mergecommand.moc"
