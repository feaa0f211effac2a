#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/ProjectDocument.h"
#include "recovery/RecoveryRecord.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmMergeConflicts.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/ProjectRecovery.h"

#include <QFileSystemWatcher>
#include <QHeaderView>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QTest>
#include <QUndoStack>

#include <cstdio>

namespace {

// The project both machines share, with texts in several scripts.
const QByteArray Kitchen = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Küchenplan" NextTaskID="7">
	<Task Description="Töpfe spülen" Details="" Done="0" TaskID="1" />
	<Task Description="Купить хлеб" Details="с отрубями" Done="1" TaskID="2" />
	<Task Description="お茶を入れる" Details="" Done="0" TaskID="3" />
	<Task Description="Grüße an Oma" Details="" Done="0" TaskID="5" />
	<Task Description="Tee kaufen" Details="" Done="0" TaskID="6" />
</TaskmereProject>
)";

// The same as the other machine saved it: three tasks changed (one
// renamed, one ticked, one added).
const QByteArray KitchenElsewhere = R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Küchenplan" NextTaskID="8">
	<Task Description="Töpfe spülen" Details="" Done="0" TaskID="1" />
	<Task Description="Купить хлеб" Details="с отрубями" Done="1" TaskID="2" />
	<Task Description="緑茶を入れる" Details="" Done="0" TaskID="3" />
	<Task Description="Grüße an Oma" Details="" Done="1" TaskID="5" />
	<Task Description="Tee kaufen" Details="" Done="0" TaskID="6" />
	<Task Description="Brot backen" Details="" Done="0" TaskID="7" />
</TaskmereProject>
)";

// The file's bytes as the program itself writes that content.
QByteArray asWritten(const QByteArray &xml)
{
    ProjectDocument document;
    return document.LoadFromBytes(xml) ? document.ToBytes() : QByteArray();
}

// Each task as "id done description", in order: what both sides' changes
// must show, whatever order the attributes take.
QStringList tasksOf(const ProjectDocument &document)
{
    QStringList tasks;
    document.VisitTaskTexts([&](qint32 taskId, const char *description, const char *) {
        tasks.append(QStringLiteral("%1 %2").arg(taskId).arg(QString::fromUtf8(description)));
    });
    int row = 0;
    document.VisitTaskRows([&](const TaskRow &task) { tasks[row++] += task.done ? QStringLiteral(" ✓") : QString(); });
    return tasks;
}

QStringList tasksIn(const QByteArray &xml)
{
    ProjectDocument document;
    return document.LoadFromBytes(xml) ? tasksOf(document) : QStringList{QStringLiteral("unreadable")};
}

QStringList descriptionsIn(const QByteArray &xml)
{
    QStringList descriptions;
    ProjectDocument document;
    if (document.LoadFromBytes(xml))
        document.VisitTaskTexts([&](qint32, const char *description, const char *) {
            descriptions.append(QString::fromUtf8(description));
        });
    return descriptions;
}

QStringList recordFiles()
{
    return QDir(RecoveryFolder()).entryList({QStringLiteral("*.snapshot"), QStringLiteral("*.journal")}, QDir::Files);
}

QUndoStack *historyOf(frmProject *window)
{
    return window->findChild<QUndoStack *>();
}

QString noteOf(frmProject *window)
{
    return window->findChild<ProgressPanel *>()->shownText();
}

QList<qint32> chosenTaskIds(frmProject *window)
{
    QList<qint32> ids;
    for (const int row : window->lstProjects->SelectedRows())
        ids.append(window->lstProjects->RowData(row));
    return ids;
}

qint32 currentTaskId(frmProject *window)
{
    const int row = window->lstProjects->CurrentRow();
    return row >= 0 ? window->lstProjects->RowData(row) : -1;
}

// How the other program puts its version in place.
enum class Writer { Rename, InPlace };

void writeAsAnotherProgram(const QString &path, const QByteArray &bytes, Writer writer)
{
    if (writer == Writer::InPlace) {
        QVERIFY(TestSupport::writeFile(path, bytes));
        return;
    }
    const QString fresh = path + QStringLiteral(".sync-tmp");
    QVERIFY(TestSupport::writeFile(fresh, bytes));
    QVERIFY(std::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(path).constData()) == 0);
}

// Answers the conflict dialog when it shows, noting its rows, with the keys
// a keyboard user would press.
class ConflictAnswerer final : public QObject
{
public:
    explicit ConflictAnswerer(QList<QKeyCombination> keys) : m_keys(std::move(keys))
    {
        m_poll.callOnTimeout(this, &ConflictAnswerer::answer);
        m_poll.start(5);
    }

    // Per conflict: mine, theirs and the choice, as the table shows them.
    QList<QStringList> rows() const { return m_rows; }
    int timesShown() const { return m_shown; }
    QStringList unnamedControls() const { return m_unnamed; }
    QString focusedAtStart() const { return m_focusedAtStart; }
    // The first conflict's choice as the table showed it before the last key.
    QString kept() const { return m_kept; }

private:
    void answer()
    {
        // Access keys reach only the active window.
        auto *dialog = qobject_cast<frmMergeConflicts *>(QApplication::activeModalWidget());
        if (m_answering || !dialog || !dialog->isVisible() || QApplication::activeWindow() != dialog)
            return;
        const QScopedValueRollback answering(m_answering, true);
        // Shown again, it is only noted.
        if (++m_shown > 1) {
            dialog->reject();
            return;
        }
        auto *table = dialog->findChild<QTableWidget *>();
        for (int row = 0; row < table->rowCount(); ++row)
            m_rows.append({table->item(row, 0)->text(), table->item(row, 1)->text(), table->item(row, 2)->text()});
        QWidget *focus = dialog->focusWidget();
        m_focusedAtStart = focus ? focus->accessibleName() : QString();
        for (QWidget *control : dialog->findChildren<QWidget *>()) {
            if (control->focusPolicy() != Qt::NoFocus && control->isVisible() && control->accessibleName().isEmpty())
                m_unnamed.append(QString::fromLatin1(control->metaObject()->className()));
        }
        for (const QKeyCombination key : std::as_const(m_keys)) {
            m_kept = table->item(0, 2)->text();
            QTest::keyClick(dialog->focusWidget() ? dialog->focusWidget() : dialog, key.key(), key.keyboardModifiers());
            // An access key clicks its button once it is let go, a moment later.
            if (dialog->isVisible())
                QTest::qWait(150);
        }
    }

    QList<QKeyCombination> m_keys;
    QTimer m_poll;
    QList<QStringList> m_rows;
    QStringList m_unnamed;
    QString m_focusedAtStart;
    QString m_kept;
    int m_shown = 0;
    bool m_answering = false;
};

} // namespace

// The project window and its file on disk, changed by another program
// (a sync tool, git, another Taskmere) while the window has it open.
class TestDiskSync : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void outsideChangeIsLoadedInPlace_data();
    void outsideChangeIsLoadedInPlace();
    void scrollingIsKept();
    void folderWithoutEventsIsLookedAtOnFocus();
    void unsavedChangesAreMergedWithTheFile();
    void saveMergesWithoutAsking();
    void conflictsAreAskedAboutAtSave_data();
    void conflictsAreAskedAboutAtSave();
    void lostFileNeverEmptiesTheWindow_data();
    void lostFileNeverEmptiesTheWindow();
    void mergedChangesSurviveACrash();

private:
    frmProject *open();
    void tick(frmProject *window, int row);

    // Recovery records of the test's own: windows left with changes keep theirs.
    QTemporaryDir m_state;
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
    QString m_path;
};

void TestDiskSync::init()
{
    QVERIFY(m_state.isValid());
    qputenv("XDG_STATE_HOME", QFile::encodeName(m_state.path() + QStringLiteral("/state")));
    m_program = std::make_unique<TestSupport::ProgramFolder>();
    m_path = m_program->project(QStringLiteral("Küchenplan 台所.tlx"));
    QVERIFY(TestSupport::writeFile(m_path, Kitchen));
}

void TestDiskSync::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    QDir(m_state.path() + QStringLiteral("/state")).removeRecursively();
    QCOMPARE(unanswered, QStringList());
}

frmProject *TestDiskSync::open()
{
    frmProject *window = WindowSupport::openProjectWindow(m_path);
    if (!window)
        qFatal("the project window did not open");
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

void TestDiskSync::tick(frmProject *window, int row)
{
    QTableView *view = window->lstProjects->findChild<QTableView *>();
    view->setCurrentIndex(view->model()->index(row, 1));
    QTest::keyClick(view, Qt::Key_Space);
}

void TestDiskSync::outsideChangeIsLoadedInPlace_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::newRow("replaced by a rename") << Writer::Rename;
    QTest::newRow("written in place") << Writer::InPlace;
}

// With nothing unsaved, the window takes the file's new content as it is:
// the user stays where they were, is told, and can take it back.
void TestDiskSync::outsideChangeIsLoadedInPlace()
{
    QFETCH(Writer, writer);
    frmProject *window = open();
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    QTest::keyClicks(window->findChild<QLineEdit *>(), QStringLiteral("e"));
    // Töpfe spülen and Grüße an Oma chosen, Grüße current.
    window->lstProjects->SelectRows(std::vector<int>{0, 3}, 3);
    WindowSupport::MessageBoxAnswerer answerer;

    writeAsAnotherProgram(m_path, KitchenElsewhere, writer);
    QTRY_COMPARE(window->XMLProject->ToBytes(), asWritten(KitchenElsewhere));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx"));
    QVERIFY(!window->IsProjectDirty());
    QCOMPARE(noteOf(window), QStringLiteral("3 tasks changed on disk"));
    QCOMPARE(window->ProgressText(), QStringLiteral("Küchenplan 台所 Progress (2/6 - 33%)"));
    QCOMPARE(currentTaskId(window), 5);
    QCOMPARE(chosenTaskIds(window), (QList<qint32>{1, 5}));
    QCOMPARE(window->findChild<QLineEdit *>()->text(), QStringLiteral("e"));
    // The list shows what the find text finds in the new tasks.
    QCOMPARE(window->lstProjects->ShownRowCount(), 4);
    QCOMPARE(window->lstProjects->CellText(5, 2), QStringLiteral("Brot backen"));
    // Matches the file: nothing to recover, nothing for the next save to merge.
    window->Recovery().waitUntilWritten();
    QCOMPARE(recordFiles(), QStringList());
    QCOMPARE(historyOf(window)->undoText(), QStringLiteral("Load Changes from Disk"));

    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    // The ids the other machine gave out stay given out.
    QCOMPARE(window->XMLProject->ToBytes(), asWritten(QByteArray(Kitchen).replace("NextTaskID=\"7\"", "NextTaskID=\"8\"")));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx*"));
    QCOMPARE(currentTaskId(window), 5);
    QCOMPARE(chosenTaskIds(window), (QList<qint32>{1, 5}));
    // Taken back, the window differs from its file, and the record keeps that.
    window->Recovery().waitUntilWritten();
    QCOMPARE(recordFiles().size(), 2);
    QCOMPARE(TestSupport::readFile(m_path), KitchenElsewhere);
    QCOMPARE(answerer.titles(), QStringList());
}

// A list that was scrolled keeps the same tasks in sight, though rows moved.
void TestDiskSync::scrollingIsKept()
{
    QByteArray many = "<?xml version=\"1.0\"?>\n<TaskmereProject ProjectName=\"Много\" NextTaskID=\"301\">\n";
    for (int id = 1; id <= 300; ++id)
        many += "\t<Task Description=\"Задача " + QByteArray::number(id) + "\" Details=\"\" Done=\"0\" TaskID=\""
                + QByteArray::number(id) + "\" />\n";
    many += "</TaskmereProject>\n";
    QVERIFY(TestSupport::writeFile(m_path, many));
    frmProject *window = open();
    window->lstProjects->SetCurrentRow(160);
    window->lstProjects->ShowRowAtTop(150);
    QCOMPARE(window->lstProjects->TopRow(), 150);

    // A new task at the top moves every row down by one.
    QByteArray elsewhere = many;
    elsewhere.replace("NextTaskID=\"301\">\n", "NextTaskID=\"302\">\n\t<Task Description=\"Neu\" Details=\"\" Done=\"0\" TaskID=\"301\" />\n");
    writeAsAnotherProgram(m_path, elsewhere, Writer::Rename);
    QTRY_COMPARE(window->lstProjects->RowCount(), 301);
    QCOMPARE(window->lstProjects->RowData(window->lstProjects->TopRow()), 151);
    QCOMPARE(currentTaskId(window), 161);
}

// Network and FUSE folders may send no events: the window looks at its
// file's stamp when it gets the focus.
void TestDiskSync::folderWithoutEventsIsLookedAtOnFocus()
{
    frmProject *window = open();
    // The look its opening asked for is over before the file changes.
    QTest::qWait(50);
    const QSignalBlocker deaf(window->findChild<QFileSystemWatcher *>());
    writeAsAnotherProgram(m_path, KitchenElsewhere, Writer::Rename);
    QTest::qWait(400);
    QCOMPARE(window->XMLProject->ToBytes(), asWritten(Kitchen));

    QEvent activated(QEvent::WindowActivate);
    QApplication::sendEvent(window, &activated);
    QTRY_COMPARE(window->XMLProject->ToBytes(), asWritten(KitchenElsewhere));
    QVERIFY(!window->IsProjectDirty());
}

// With unsaved changes, the file's changes join them: both are there, as
// one step the user can take back, and the project stays unsaved.
void TestDiskSync::unsavedChangesAreMergedWithTheFile()
{
    frmProject *window = open();
    tick(window, 0);
    const QByteArray ours = window->XMLProject->ToBytes();
    WindowSupport::MessageBoxAnswerer answerer;

    writeAsAnotherProgram(m_path, KitchenElsewhere, Writer::Rename);
    QTRY_COMPARE(historyOf(window)->undoText(), QStringLiteral("Merge Changes from Disk"));
    QCOMPARE(tasksOf(*window->XMLProject), (QStringList{"1 Töpfe spülen ✓", "2 Купить хлеб ✓", "3 緑茶を入れる",
                                                        "5 Grüße an Oma ✓", "6 Tee kaufen", "7 Brot backen"}));
    QCOMPARE(noteOf(window), QStringLiteral("3 tasks changed on disk, merged with your changes"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx*"));
    QCOMPARE(currentTaskId(window), 1);
    QCOMPARE(historyOf(window)->count(), 2);
    // Nothing is written unasked.
    QCOMPARE(TestSupport::readFile(m_path), KitchenElsewhere);

    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(window->XMLProject->ToBytes(), QByteArray(ours).replace("NextTaskID=\"7\"", "NextTaskID=\"8\""));
    QCOMPARE(historyOf(window)->undoText(), QStringLiteral("Tick"));
    QVERIFY(window->windowTitle().endsWith(QLatin1Char('*')));
    QCOMPARE(answerer.titles(), QStringList());
}

// Save merges what the file holds now: the other side's changes and ours
// both reach the file, and nobody is asked to overwrite or lose either.
void TestDiskSync::saveMergesWithoutAsking()
{
    frmProject *window = open();
    tick(window, 0);
    WindowSupport::MessageBoxAnswerer answerer;
    writeAsAnotherProgram(m_path, KitchenElsewhere, Writer::InPlace);
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));

    QCOMPARE(answerer.titles(), QStringList());
    const QStringList both{"1 Töpfe spülen ✓", "2 Купить хлеб ✓", "3 緑茶を入れる", "5 Grüße an Oma ✓", "6 Tee kaufen", "7 Brot backen"};
    QCOMPARE(tasksIn(TestSupport::readFile(m_path)), both);
    QCOMPARE(TestSupport::readFile(m_path), window->XMLProject->ToBytes());
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx"));
    QVERIFY(!window->IsProjectDirty());
    // Saved, the window is its file again: the next save merges nothing.
    tick(window, 2);
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(tasksIn(TestSupport::readFile(m_path)).at(2), QStringLiteral("3 緑茶を入れる ✓"));
    QCOMPARE(answerer.titles(), QStringList());
}

void TestDiskSync::conflictsAreAskedAboutAtSave_data()
{
    QTest::addColumn<QList<QKeyCombination>>("keys");
    QTest::addColumn<QString>("kept"); // as the dialog shows the choice
    QTest::addColumn<QStringList>("descriptions"); // in the file; empty: nothing saved
    const QStringList before{"Töpfe spülen", "Купить хлеб"};
    const QStringList after{"Grüße an Oma", "Tee kaufen", "Brot backen"};
    QTest::newRow("keep both, the default") << QList<QKeyCombination>{Qt::Key_Return} << "Both"
                                            << before + QStringList{"Matcha", "緑茶を入れる"} + after;
    QTest::newRow("keep mine") << QList<QKeyCombination>{Qt::ALT | Qt::Key_M, Qt::Key_Return} << "Mine"
                               << before + QStringList{"Matcha"} + after;
    QTest::newRow("keep theirs") << QList<QKeyCombination>{Qt::ALT | Qt::Key_T, Qt::Key_Return} << "Theirs"
                                 << before + QStringList{"緑茶を入れる"} + after;
    QTest::newRow("cancel") << QList<QKeyCombination>{Qt::Key_Escape} << "Both" << QStringList();
}

// The same task changed on both sides is never settled silently: the user
// sees both versions side by side and chooses by keyboard; cancelled,
// nothing is saved and nothing is lost.
void TestDiskSync::conflictsAreAskedAboutAtSave()
{
    QFETCH(QList<QKeyCombination>, keys);
    QFETCH(QString, kept);
    QFETCH(QStringList, descriptions);
    frmProject *window = open();
    QVERIFY(window->saveEditedTask(3, {QStringLiteral("Matcha"), QString(), 0}));
    const QByteArray ours = window->XMLProject->ToBytes();
    WindowSupport::MessageBoxAnswerer answerer;
    ConflictAnswerer conflicts(keys);
    // Written just before the save, before any event could tell of it.
    writeAsAnotherProgram(m_path, KitchenElsewhere, Writer::Rename);
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));

    QCOMPARE(conflicts.timesShown(), 1);
    QCOMPARE(conflicts.rows(), (QList<QStringList>{{"Matcha\nNot done", "緑茶を入れる\nNot done", "Both"}}));
    QCOMPARE(conflicts.focusedAtStart(), QStringLiteral("Conflicts"));
    QCOMPARE(conflicts.unnamedControls(), QStringList());
    QCOMPARE(conflicts.kept(), kept);
    QCOMPARE(answerer.titles(), QStringList());
    if (descriptions.isEmpty()) {
        QCOMPARE(TestSupport::readFile(m_path), KitchenElsewhere);
        QCOMPARE(window->XMLProject->ToBytes(), ours);
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx*"));
        QCOMPARE(noteOf(window), QStringLiteral("The changes on disk were not merged. Saving merges them first."));
        // Not asked again until the user saves.
        QEvent activated(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activated);
        QTest::qWait(300);
        QCOMPARE(conflicts.timesShown(), 1);
        return;
    }
    QCOMPARE(descriptionsIn(TestSupport::readFile(m_path)), descriptions);
    QCOMPARE(TestSupport::readFile(m_path), window->XMLProject->ToBytes());
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx"));
}

void TestDiskSync::lostFileNeverEmptiesTheWindow_data()
{
    QTest::addColumn<bool>("removed"); // else written over with what no program can read
    QTest::addColumn<QString>("note");
    QTest::newRow("removed") << true
                             << "The project file is no longer on disk. The tasks here are kept, and Save writes the file anew.";
    QTest::newRow("unreadable") << false
                                << "The project file on disk cannot be read. The tasks here are kept, and Save writes the file anew.";
}

// A file that went, or that no longer reads, leaves the tasks where they
// are; the window says so, asks before they could be dropped, and Save
// writes them to the file again.
void TestDiskSync::lostFileNeverEmptiesTheWindow()
{
    QFETCH(bool, removed);
    QFETCH(QString, note);
    frmProject *window = open();
    WindowSupport::MessageBoxAnswerer answerer;
    if (removed)
        QVERIFY(QFile::remove(m_path));
    else
        writeAsAnotherProgram(m_path, Kitchen.left(Kitchen.size() / 2), Writer::Rename);
    QTRY_COMPARE(noteOf(window), note);
    QCOMPARE(window->XMLProject->ToBytes(), asWritten(Kitchen));
    QCOMPARE(window->lstProjects->RowCount(), 5);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx*"));
    window->Recovery().waitUntilWritten();
    QCOMPARE(recordFiles().size(), 2);

    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(answerer.titles(), QStringList());
    QCOMPARE(TestSupport::readFile(m_path), asWritten(Kitchen));
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Küchenplan 台所.tlx"));
}

// A crash after a merge brings back the merged tasks, and the project keeps
// the file it was merged with as its base: saving then asks nothing and
// loses neither side.
void TestDiskSync::mergedChangesSurviveACrash()
{
    frmProject *window = open();
    tick(window, 0);
    writeAsAnotherProgram(m_path, KitchenElsewhere, Writer::Rename);
    QTRY_COMPARE(historyOf(window)->undoText(), QStringLiteral("Merge Changes from Disk"));
    const QByteArray merged = window->XMLProject->ToBytes();
    window->Recovery().waitUntilWritten();
    delete window;

    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    window = open();
    QCOMPARE(answerer.titles(), QStringList{"Recover Unsaved Changes?"});
    QVERIFY(!answerer.shown().constFirst().text.contains(QStringLiteral("changed since")));
    QCOMPARE(window->XMLProject->ToBytes(), merged);
    // The other machine ticks a task of its own meanwhile.
    writeAsAnotherProgram(m_path, QByteArray(KitchenElsewhere).replace("Done=\"0\" TaskID=\"6\"", "Done=\"1\" TaskID=\"6\""),
                          Writer::Rename);
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_S));
    QCOMPARE(answerer.titles(), QStringList{"Recover Unsaved Changes?"});
    QCOMPARE(tasksIn(TestSupport::readFile(m_path)), (QStringList{"1 Töpfe spülen ✓", "2 Купить хлеб ✓", "3 緑茶を入れる",
                                                                  "5 Grüße an Oma ✓", "6 Tee kaufen ✓", "7 Brot backen"}));
}

QTEST_MAIN(TestDiskSync)
#include "tst_disksync.moc"
