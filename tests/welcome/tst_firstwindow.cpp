/*
 * Tests showFirstWindow, which takes the project paths named on the command line. It opens the
 * first path that loads in a project window, falls back to the welcome window, and reports the
 * other paths in message boxes that a MessageBoxAnswerer records and dismisses. Other cases name a
 * project that this process already has open, through a symbolic link, and name one held by an
 * OtherCopy that listens on the project's socket. init makes a fresh ProgramFolder for each case,
 * and cleanup deletes every window before that folder is released.
 */
#include "OtherCopy.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "shell/AppPaths.h"
#include "shell/ProjectSocket.h"
#include "ui/controls/ListControl.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/FirstWindow.h"
#include "ui/welcome/frmProjects.h"

#include <QTest>

#include <memory>

using namespace WindowSupport;

// The first window for the project files named on the command line.
class TestFirstWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void opensTheFirstNamedProject_data();
    void opensTheFirstNamedProject();
    void returnToMainMenuShowsTheWelcomeWindow();
    void projectOpenAlreadyShowsNoWindow_data();
    void projectOpenAlreadyShowsNoWindow();
    void copyThatDoesNotAnswerIsNamedInAWarning();

private:
    // Made fresh in init and reset in cleanup only after all windows are deleted.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
};

namespace {

// A project with two tasks; the row count of 2 checked on opened windows comes from this document.
const QByteArray TwoTasks = "<TaskmereProject ProjectName=\"x\" NextTaskID=\"3\">"
                            "<Task Description=\"Fliesen für die Wand\" Details=\"\" Done=\"1\" TaskID=\"1\"/>"
                            "<Task Description=\"Смета\" Details=\"\" Done=\"0\" TaskID=\"2\"/></TaskmereProject>";

} // namespace

void TestFirstWindow::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestFirstWindow::cleanup()
{
    const QStringList unanswered = deleteAllWindows();
    m_program.reset();
    QCOMPARE(unanswered, QStringList());
}

void TestFirstWindow::opensTheFirstNamedProject_data()
{
    // Files in a folder of the test's own; "!" marks one that is not a project.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("opened"); // caption of the project window; empty: the welcome window
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("named"); // files the second box names
    // A "?" prefix marks a path whose file is never written, so it is missing.
    QTest::newRow("none") << QStringList() << "" << QStringList() << QStringList();
    QTest::newRow("one") << QStringList{"Baustelle Küche Ærø.tlx"} << "Taskmere: Baustelle Küche Ærø.tlx" << QStringList()
                         << QStringList();
    QTest::newRow("not a project") << QStringList{"!Сломан.tlx"} << "" << QStringList{"Project Not Opened"}
                                   << QStringList();
    QTest::newRow("missing") << QStringList{"?庭の計画.tlx"} << "" << QStringList{"Project Not Opened"} << QStringList();
    // Only the first file opens; the two after it are named together in one box.
    QTest::newRow("three") << QStringList{"Garden.tlx", "Kitchen.tlx", "Ремонт.tlx"} << "Taskmere: Garden.tlx"
                           << QStringList{"Projects Not Opened"} << QStringList{"Kitchen.tlx", "Ремонт.tlx"};
    // The first file fails, so the welcome window appears; the names after it still get their own
    // box after the failure box.
    QTest::newRow("first cannot be opened") << QStringList{"!Broken.tlx", "Kitchen.tlx"} << ""
                                            << QStringList{"Project Not Opened", "Projects Not Opened"}
                                            << QStringList{"Kitchen.tlx"};
}

void TestFirstWindow::opensTheFirstNamedProject()
{
    QFETCH(QStringList, files);
    QFETCH(QString, opened);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, named);

    const QTemporaryDir elsewhere;
    QStringList paths;
    // Counts only the files actually written, so the last check can tell whether anything else
    // appeared in the folder.
    qsizetype written = 0;
    // The name is copied by value, so stripping the prefix leaves files unchanged.
    for (QString file : files) {
        const bool broken = file.startsWith(QLatin1Char('!'));
        const bool missing = file.startsWith(QLatin1Char('?'));
        if (broken || missing)
            file.remove(0, 1);
        // A missing file's path is still passed on, so the code under test has to report it.
        paths.append(elsewhere.filePath(file));
        if (!missing) {
            QVERIFY(TestSupport::writeFile(paths.constLast(), broken ? QByteArray("not xml") : TwoTasks));
            ++written;
        }
    }

    // A modal box blocks in its own event loop, so the answerer must already be polling before the
    // call that shows it.
    MessageBoxAnswerer answerer;
    showFirstWindow(paths);
    QTRY_COMPARE(answerer.titles(), boxes);
    const QList<frmProject *> projects = windowsOf<frmProject>();
    const QList<frmProjects *> welcomes = windowsOf<frmProjects>();
    if (opened.isEmpty()) {
        QVERIFY(projects.isEmpty());
        QCOMPARE(welcomes.size(), 1);
    } else {
        QVERIFY(welcomes.isEmpty());
        QCOMPARE(projects.size(), 1);
        QCOMPARE(projects.constFirst()->windowTitle(), opened);
        // The window keeps the path exactly as it was passed, not a rewritten form.
        QCOMPARE(projects.constFirst()->ProjectFileName, paths.constFirst());
        QCOMPARE(projects.constFirst()->lstProjects->RowCount(), 2);
    }
    // The failure box names the first path in native separators.
    if (boxes.value(0) == QStringLiteral("Project Not Opened"))
        QVERIFY(answerer.shown().constFirst().text.contains(QDir::toNativeSeparators(paths.constFirst())));
    if (!named.isEmpty()) {
        const ShownBox &box = answerer.shown().constLast();
        QCOMPARE(box.icon, QMessageBox::Information);
        // The last box names only the files after the first, never the first itself.
        QVERIFY2(!box.text.contains(QDir::toNativeSeparators(paths.constFirst())), qPrintable(box.text));
        for (const QString &file : named)
            QVERIFY2(box.text.contains(QDir::toNativeSeparators(elsewhere.filePath(file))), qPrintable(box.text));
    }
    // Nothing was written next to the files.
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden).size(), written);
}

void TestFirstWindow::returnToMainMenuShowsTheWelcomeWindow()
{
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("Garden.tlx"));
    QVERIFY(TestSupport::writeFile(path, TwoTasks));
    showFirstWindow({path});
    const QList<frmProject *> projects = windowsOf<frmProject>();
    QCOMPARE(projects.size(), 1);
    // The key sequence reaches the project window only while it is active.
    QApplication::setActiveWindow(projects.constFirst());
    QVERIFY(waitUntilActive(projects.constFirst()));
    QTest::keySequence(projects.constFirst(), QKeySequence(Qt::CTRL | Qt::Key_M));
    // Ctrl+M closes the project window and leaves exactly one welcome window.
    QVERIFY(windowsOf<frmProject>().isEmpty());
    QCOMPARE(windowsOf<frmProjects>().size(), 1);
}

void TestFirstWindow::projectOpenAlreadyShowsNoWindow_data()
{
    QTest::addColumn<QStringList>("others"); // named after it
    QTest::newRow("alone") << QStringList();
    QTest::newRow("with others") << QStringList{"Kitchen.tlx", "Ремонт.tlx"};
}

// Named again, through a link, a project open in a window brings that window
// forward; no other window is shown, and files named after it are named in
// the message as ever.
void TestFirstWindow::projectOpenAlreadyShowsNoWindow()
{
    QFETCH(QStringList, others);
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("Garten 庭.tlx"));
    QVERIFY(TestSupport::writeFile(path, TwoTasks));
    // The link gives a second path to the same file, so the open project must be recognised by its
    // target and not by the name.
    QVERIFY(QFile::link(path, elsewhere.filePath(QStringLiteral("Verknüpfung.tlx"))));
    QStringList again{elsewhere.filePath(QStringLiteral("Verknüpfung.tlx"))};
    for (const QString &other : others) {
        again.append(elsewhere.filePath(other));
        QVERIFY(TestSupport::writeFile(again.constLast(), TwoTasks));
    }
    // It returns true here, when a window was shown, and the test expects false at the second
    // call, when none is.
    QVERIFY(showFirstWindow({path}));
    const QList<frmProject *> projects = windowsOf<frmProject>();
    QCOMPARE(projects.size(), 1);
    // Another window is made active so that bringing the project window forward can be observed.
    auto *inFront = new QWidget;
    inFront->setAttribute(Qt::WA_DeleteOnClose);
    inFront->show();
    QApplication::setActiveWindow(inFront);
    QVERIFY(waitUntilActive(inFront));

    MessageBoxAnswerer answerer;
    QVERIFY(!showFirstWindow(again));
    // The same single window is still the only project window, so no second one was opened.
    QCOMPARE(windowsOf<frmProject>(), projects);
    QVERIFY(windowsOf<frmProjects>().isEmpty());
    if (others.isEmpty()) {
        QVERIFY(waitUntilActive(projects.constFirst()));
        QCOMPARE(answerer.titles(), QStringList());
        return;
    }
    // The message came after the window, in front of it.
    QCOMPARE(answerer.titles(), QStringList{"Projects Not Opened"});
    for (const QString &other : others)
        QVERIFY2(answerer.shown().constLast().text.contains(elsewhere.filePath(other)),
                 qPrintable(answerer.shown().constLast().text));
}

// A copy that has the project open but does not answer cannot bring its
// window forward: the project opens here all the same, and the user is told
// it is open twice.
void TestFirstWindow::copyThatDoesNotAnswerIsNamedInAWarning()
{
    const QTemporaryDir elsewhere;
    const QString path = elsewhere.filePath(QStringLiteral("Garten 庭.tlx"));
    QVERIFY(TestSupport::writeFile(path, TwoTasks));
    OtherCopy other(ProjectSocket::name(ProjectSocket::folder(), CanonicalProjectPath(path)), QByteArray());
    QVERIFY(other.listening());

    MessageBoxAnswerer answerer;
    QVERIFY(showFirstWindow({path}));
    QTRY_COMPARE(answerer.titles(), QStringList{"Project Open Twice"});
    // The open was still attempted through the socket; the request received must match the one
    // built from the canonical path.
    QCOMPARE(other.request(), ProjectSocket::request(CanonicalProjectPath(path)));
    const QList<frmProject *> projects = windowsOf<frmProject>();
    QCOMPARE(projects.size(), 1);
    QCOMPARE(projects.constFirst()->windowTitle(), QStringLiteral("Taskmere: Garten 庭.tlx"));
    QCOMPARE(projects.constFirst()->lstProjects->RowCount(), 2);
    const ShownBox &box = answerer.shown().constFirst();
    QCOMPARE(box.icon, QMessageBox::Warning);
    // A warning with a single Ok button tells the user the project is open twice, and offers no
    // choice.
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY2(box.text.startsWith(QStringLiteral("\"%1\" is open in another Taskmere as well, which does not answer")
                                     .arg(QDir::toNativeSeparators(path))),
             qPrintable(box.text));
}

QTEST_MAIN(TestFirstWindow)
#include "tst_firstwindow.moc"
