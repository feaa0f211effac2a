#include "ReliabilitySupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace ReliabilitySupport;
using WindowSupport::MessageBoxAnswerer;
using WindowSupport::windowsOf;

namespace {

// Names of the entries of a folder as the system gives them, whatever bytes
// they hold: what a listing built on Qt would have to account for.
QList<QByteArray> rawNames(const QString &folder)
{
    QList<QByteArray> names;
    if (DIR *dir = ::opendir(QFile::encodeName(folder).constData())) {
        while (const dirent *entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name != "." && name != "..")
                names.append(name);
        }
        ::closedir(dir);
    }
    return names;
}

// Ticks the task dialog's check box and presses Save as soon as the dialog
// is shown; it is modal, so it has to be answered from the event loop it runs.
class TaskDialogSaver final : public QObject
{
public:
    TaskDialogSaver()
    {
        m_poll.callOnTimeout(this, [this] {
            auto *dialog = qobject_cast<frmTask *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            auto *complete = dialog->findChild<QCheckBox *>(QStringLiteral("chkComplete"));
            auto *save = dialog->findChild<QPushButton *>(QStringLiteral("cmdSave"));
            if (!complete || !save)
                return;
            ++m_saved;
            complete->click();
            save->click();
        });
        m_poll.start(5);
    }
    int saved() const { return m_saved; }

private:
    QTimer m_poll;
    int m_saved = 0;
};

// Removes a file by its raw name when the test ends, however it ends.
struct RawFileRemover
{
    QByteArray path;
    ~RawFileRemover() { ::unlink(path.constData()); }
};

// Points the program at a folder of the test's own while it lives.
struct AppFolderOverride
{
    explicit AppFolderOverride(const QString &folder) { UseAppFolderForTesting(folder); }
    ~AppFolderOverride() { UseAppFolderForTesting(QString()); }
};

enum class Grower { Indentation, Latin1 };

// A project written by another program, just under the open limit, that
// grows past it when the program writes it back: written without the
// indentation a save adds, or in Latin-1 that a save writes as UTF-8.
QByteArray nearTheLimit(Grower grower, int &tasks)
{
    const bool latin1 = grower == Grower::Latin1;
    QByteArray text = latin1 ? "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" : "<?xml version=\"1.0\"?>\n";
    text += latin1 ? "<TaskmereProject ProjectName=\"Gro\xDF" "e Ernte\" NextTaskID=\""
                   : "<TaskmereProject ProjectName=\"Große Ernte\" NextTaskID=\"";
    const QByteArray notes = latin1 ? QByteArray("Pr\xFC" "fen, K\xF6rbe, \xE9t\xE9 ").repeated(60)
                                    : QByteArray("Prüfen, Körbe, Груши, 梨 ").repeated(50);
    QByteArray body;
    const qint64 limit = ProjectFormat::MaxFileBytes;
    for (tasks = 0; text.size() + body.size() + notes.size() + 200 < limit - 50000; ++tasks) {
        const QByteArray id = QByteArray::number(tasks + 1);
        body += "<Task Description=\"Beet " + id + "\" Details=\"" + notes + "\" Done=\"" + (tasks % 2 ? "1" : "0")
                + "\" TaskID=\"" + id + "\"/>";
    }
    return text + QByteArray::number(tasks + 1) + "\">" + body + "</TaskmereProject>";
}

// Keys as the user presses them: to the active window, where menu shortcuts work.
void press(QWidget *window, const QKeySequence &keys)
{
    QApplication::setActiveWindow(window);
    QVERIFY(WindowSupport::waitUntilActive(window));
    QTest::keySequence(window, keys);
}

void doubleClickRow(ListControl *list, int row)
{
    auto *view = list->findChild<QAbstractItemView *>();
    const QPoint where = view->visualRect(view->model()->index(row, 0)).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, where);
}

} // namespace

// Windows meeting hostile input: values past their limits, file names that
// are not text, and names pasted to reach outside the projects folder.
class TestHostileWindows : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void overlongValuesSurviveTheTaskDialog();
    void fileNameThatIsNotUtf8IsListed();
    void pastedNameStaysInTheProjectsFolder_data();
    void pastedNameStaysInTheProjectsFolder();
    void saveThatWouldOutgrowTheOpenLimitIsRefused_data();
    void saveThatWouldOutgrowTheOpenLimitIsRefused();
};

void TestHostileWindows::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    QApplication::clipboard()->clear();
    QCOMPARE(unanswered, QStringList());
}

void TestHostileWindows::overlongValuesSurviveTheTaskDialog()
{
    TestSupport::ProgramFolder program;
    // Longer than the fields allow (50 and 30,000), as a hand-edited file may be.
    const QString description = QStringLiteral("D").repeated(59) + QStringLiteral("!");
    QString details;
    while (details.size() < 31000)
        details += QStringLiteral("Notes & more <text> \"quoted\"\r\n");
    details.truncate(31000);
    const QString path = ProjectsFolder() + QStringLiteral("Long.tlx");
    {
        ProjectDocument document;
        document.SetRootLabel(QLatin1String(ProjectFormat::RootLabel));
        document.Root().AddAttribute(ProjectFormat::ProjectName, QStringLiteral("Long"));
        document.Root().AddAttribute(ProjectFormat::NextTaskID, QStringLiteral("2"));
        TaskElement task = document.NewChild(ProjectFormat::TaskTag, QString());
        task.AddAttribute(ProjectFormat::Description, description);
        task.AddAttribute(ProjectFormat::Details, details);
        task.AddAttribute(ProjectFormat::Done, QStringLiteral("0"));
        task.AddAttribute(ProjectFormat::TaskID, QStringLiteral("1"));
        QVERIFY(document.SaveToFile(path));
    }

    auto *window = new frmProject;
    window->ProjectFileName = path;
    window->show();
    QVERIFY(window->LoadProject());
    window->lstProjects->SetCurrentRow(0);
    {
        TaskDialogSaver saver;
        QPushButton *edit = nullptr;
        for (QPushButton *button : window->findChildren<QPushButton *>()) {
            if (button->text() == QStringLiteral("&Edit Selected Task"))
                edit = button;
        }
        QVERIFY(edit);
        edit->click();
        QCOMPARE(saver.saved(), 1);
    }
    QVERIFY(window->IsProjectDirty());
    QAction *save = actionNamed(window, QStringLiteral("&Save Project"));
    QVERIFY(save);
    save->trigger();
    QVERIFY(!window->IsProjectDirty());

    ProjectDocument reloaded;
    QVERIFY(reloaded.LoadFromFile(path));
    QCOMPARE(reloaded.ChildCount(), 1);
    QCOMPARE(reloaded.ChildAt(0).AttributeValue(ProjectFormat::Description), description);
    const QString savedDetails = reloaded.ChildAt(0).AttributeValue(ProjectFormat::Details);
    QCOMPARE(savedDetails.size(), details.size());
    QVERIFY(savedDetails == details);
    QCOMPARE(reloaded.ChildAt(0).AttributeValue(ProjectFormat::Done), QStringLiteral("1"));
}

void TestHostileWindows::fileNameThatIsNotUtf8IsListed()
{
    TestSupport::ProgramFolder program;
    QVERIFY(CreateProject(QStringLiteral("Readable"), false));
    const QByteArray rawPath = QFile::encodeName(ProjectsFolder()) + "\xFF\xFE.tlx";
    // Qt cannot see the file, so the temporary folder could not remove it.
    const RawFileRemover remover{rawPath};
    const int fd = ::open(rawPath.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    const QByteArray content = "<P NextTaskID=\"1\"/>";
    QCOMPARE(::write(fd, content.constData(), size_t(content.size())), ssize_t(content.size()));
    ::close(fd);
    QCOMPARE(rawNames(ProjectsFolder()).size(), 2);

    MessageBoxAnswerer answerer;
    auto *welcome = new frmProjects;
    welcome->show();
    auto *list = welcome->findChild<ListControl *>(QStringLiteral("lstProjects"));
    QVERIFY(list);
    // A file the list leaves out cannot be opened, renamed or even noticed.
    QCOMPARE(list->RowCount(), 2);

    // Its row either opens the project or says why it cannot, naming the file.
    for (int row = 0; row < list->RowCount(); ++row) {
        if (list->RowText(row) == QStringLiteral("Readable.tlx"))
            continue;
        doubleClickRow(list, row);
        QVERIFY2(!windowsOf<frmProject>().isEmpty() || !answerer.shown().isEmpty(), "the double click did nothing");
    }
}

void TestHostileWindows::pastedNameStaysInTheProjectsFolder_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<bool>("created");
    QTest::newRow("parent folder") << "../escaped" << false;
    QTest::newRow("far up") << "../../../../../../../../../tmp/escaped" << false;
    QTest::newRow("backslashes") << "..\\..\\escaped" << false;
    QTest::newRow("leading slash") << "/tmp/escaped" << false;
    QTest::newRow("two dots") << ".." << false;
    QTest::newRow("one dot") << "." << false;
    QTest::newRow("dots in blanks") << "  ....  " << false;
    QTest::newRow("line break") << "first\nsecond" << false;
    QTest::newRow("NUL") << QStringLiteral("cut") + QChar(0) + QStringLiteral("/../escaped") << false;
    QTest::newRow("escape and bell") << "\x1B[2J\x07" << false;
    QTest::newRow("delete character") << "del\x7F" << false;
    QTest::newRow("traversal cut at 50 characters") << QStringLiteral("a").repeated(47) + QStringLiteral("/../../escaped") << false;
    // Harmless names, which become files in the projects folder.
    QTest::newRow("51 characters") << QStringLiteral("L").repeated(51) << true;
    QTest::newRow("look-alike slash") << QStringLiteral("a\u2215..\u2215b") << true;
    QTest::newRow("full-width dots") << QStringLiteral("\uFF0E\uFF0E") << true;
    QTest::newRow("hidden") << ".hidden" << true;
}

void TestHostileWindows::pastedNameStaysInTheProjectsFolder()
{
    QFETCH(QString, pasted);
    QFETCH(bool, created);
    // The program folder sits inside a folder of its own, so every file a
    // name could lead to nearby shows up in one snapshot.
    QTemporaryDir outer;
    QVERIFY(outer.isValid());
    const QString programFolder = outer.path() + QStringLiteral("/program");
    QVERIFY(QDir().mkdir(programFolder));
    const AppFolderOverride useProgramFolder(programFolder);
    EnsureProjectsFolder();
    const QString projects = QDir::cleanPath(ProjectsFolder());
    const auto before = snapshot(outer.path());

    auto *welcome = new frmProjects;
    welcome->show();
    auto *name = welcome->findChild<QLineEdit *>(QStringLiteral("txtProjectName"));
    QVERIFY(name);
    name->setFocus();
    QApplication::clipboard()->setText(pasted);
    QTest::keyClick(name, Qt::Key_V, Qt::ControlModifier);
    QVERIFY2(!name->text().isEmpty(), "nothing was pasted");
    QVERIFY(name->text().size() <= ProjectFormat::MaxProjectNameLength);
    const QString fileName = name->text().trimmed() + QLatin1String(ProjectFormat::Extension);
    {
        MessageBoxAnswerer answerer;
        QTest::mouseClick(welcome->findChild<QPushButton *>(QStringLiteral("cmdNew")), Qt::LeftButton);
        QCOMPARE(answerer.shown().isEmpty(), created);
    }

    const auto after = snapshot(outer.path());
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.contains(it.key()))
            continue;
        QVERIFY2(QFileInfo(it.key()).isFile(), qPrintable(QStringLiteral("new folder ") + it.key()));
        QCOMPARE(QFileInfo(it.key()).absolutePath(), projects);
    }
    QCOMPARE(after.size() - before.size(), created ? 1 : 0);
    if (created)
        QVERIFY(after.contains(projects + QLatin1Char('/') + fileName));
    // Farther than the snapshot reaches: where the name would lead outside.
    const QString target = QDir::cleanPath(ProjectsFolder() + pasted + QLatin1String(ProjectFormat::Extension));
    if (QFileInfo(target).absolutePath() != projects)
        QVERIFY2(!QFileInfo::exists(target), qPrintable(target));
}

void TestHostileWindows::saveThatWouldOutgrowTheOpenLimitIsRefused_data()
{
    QTest::addColumn<Grower>("grower");
    QTest::newRow("written without indentation") << Grower::Indentation;
    QTest::newRow("Latin-1 written as UTF-8") << Grower::Latin1;
}

// The program never writes a project it would refuse to open: the save is
// refused with the sizes, the file is left as it was, the changes stay
// unsaved, and removing tasks makes the project small enough to save.
void TestHostileWindows::saveThatWouldOutgrowTheOpenLimitIsRefused()
{
    QFETCH(Grower, grower);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TestSupport::ProgramFolder program;
    QVERIFY(CreateProject(QStringLiteral("Kleiner Garten"), true));
    int tasks = 0;
    const QByteArray original = nearTheLimit(grower, tasks);
    QVERIFY(original.size() < ProjectFormat::MaxFileBytes);
    const QString path = ProjectsFolder() + QStringLiteral("Große Ernte.tlx");
    QVERIFY(TestSupport::writeFile(path, original));
    const auto before = snapshot(program.path());

    frmProject *window = WindowSupport::openProjectWindow(path);
    QVERIFY(window);
    QCOMPARE(window->lstProjects->RowCount(), tasks);
    auto *view = window->lstProjects->findChild<QAbstractItemView *>();
    view->setCurrentIndex(view->model()->index(2, 1));
    QTest::keyClick(view, Qt::Key_Space);
    {
        MessageBoxAnswerer answerer;
        press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(answerer.titles(), QStringList{"Project Not Saved"});
        const QString text = answerer.shown().constFirst().text;
        QVERIFY2(text.startsWith(QStringLiteral("Could not save \"%1\".\n\nThe project would take ").arg(path)), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral(" bytes; Taskmere opens projects of up to 67,108,864 bytes (64 MiB). "
                                              "Remove tasks or shorten their notes, then save again.")),
                 qPrintable(text));
        const qsizetype from = text.indexOf(QStringLiteral("would take ")) + 11;
        const qint64 wouldTake = QLocale().toLongLong(text.mid(from, text.indexOf(QLatin1Char(' '), from) - from));
        QVERIFY2(wouldTake > ProjectFormat::MaxFileBytes, qPrintable(text));
        QCOMPARE(answerer.shown().constFirst().icon, QMessageBox::Critical);
    }
    VERIFY_UNCHANGED(before, snapshot(program.path()));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Große Ernte.tlx*"));
    QVERIFY(window->IsProjectDirty());
    {
        // Leaving asks, and Cancel keeps the window and its changes.
        MessageBoxAnswerer answerer({QMessageBox::Cancel});
        press(window, QKeySequence(Qt::CTRL | Qt::Key_F4));
        QCOMPARE(answerer.titles(), QStringList{"Save Changes?"});
        QCOMPARE(windowsOf<frmProject>(), QList<frmProject *>{window});
    }

    // Half the tasks removed, the project fits and is saved.
    QItemSelection half;
    half.select(view->model()->index(tasks / 2, 0), view->model()->index(tasks - 1, 1));
    view->selectionModel()->setCurrentIndex(view->model()->index(tasks / 2, 1), QItemSelectionModel::NoUpdate);
    view->selectionModel()->select(half, QItemSelectionModel::ClearAndSelect);
    {
        MessageBoxAnswerer answerer({QMessageBox::Yes});
        // The button's access key clicks it a moment later.
        press(window, QKeySequence(Qt::ALT | Qt::Key_R));
        QTRY_COMPARE(answerer.titles(), QStringList{"Remove Task(s)?"});
        QCOMPARE(window->lstProjects->RowCount(), tasks / 2);
        press(window, QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(answerer.titles(), QStringList{"Remove Task(s)?"});
    }
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Große Ernte.tlx"));
    ProjectDocument reopened;
    const Result loaded = reopened.LoadFromFile(path);
    QVERIFY2(loaded, qPrintable(loaded.message()));
    QCOMPARE(reopened.ChildCount(), tasks / 2);
    QCOMPARE(reopened.ReadTask(3)->done, 1);
}

QTEST_MAIN(TestHostileWindows)
#include "tst_hostilewindows.moc"
