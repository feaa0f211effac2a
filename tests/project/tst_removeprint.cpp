/*
 * Checks through Qt Test that the project window removes selected tasks only when it should, and
 * prints its task list to a PDF file. Each test writes a project file into a fresh program folder
 * and opens a window on it. Message boxes are answered through WindowSupport::MessageBoxAnswerer
 * and file dialogs through the Prompts hook, so no dialog waits for a user. Results are judged
 * from the document bytes, list rows, progress line, title star and dirty flag, and from the PDF
 * text that pdftotext and pdfinfo read back, so both tools must be on the path. cleanup clears the
 * hook, deletes the windows and then releases the folder, in that order.
 */
#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/frmProject.h"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTableView>

#include <memory>

namespace F = ProjectFormat;

// Removing the selected tasks and printing the task list from the project window.
class TestRemovePrint : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void removeNeedsACurrentAndASelectedRow_data();
    void removeNeedsACurrentAndASelectedRow();
    void removeAnsweredNoChangesNothing();
    void removeSelectedRows_data();
    void removeSelectedRows();
    void removedHighestIdIsNotGivenAgain();
    void printHoldsTitlesAndEveryRow();
    void printWhileFilteredHoldsTheShownTasksAndSaysSo();
    void printCancelledChangesNothing();
    void printThatFailsSaysWhereAndChangesNothing();
    void pdfStartsInDocumentsAndSaysWhereItWent_data();
    void pdfStartsInDocumentsAndSaysWhereItWent();

private:
    frmProject *openProject(const QString &name, int tasks);
    void select(frmProject *window, const QList<int> &rows, int current);
    QStringList descriptions(frmProject *window) const;
    void clickRemove(frmProject *window);

    // Owns the program folder of the running test: created in init, released in cleanup once the
    // windows are deleted.
    std::unique_ptr<TestSupport::ProgramFolder> m_program;
};

void TestRemovePrint::init()
{
    m_program = std::make_unique<TestSupport::ProgramFolder>();
}

void TestRemovePrint::cleanup()
{
    // An empty function clears the file dialog hook first, since several tests install lambdas
    // that capture their own locals by reference, and those locals are gone once the test returns.
    Prompts::answerFileDialogsWith({});
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_program.reset();
    // The comparison comes last because a failing QCOMPARE returns at once; placed here it can no
    // longer skip deleting the windows or releasing the program folder.
    QCOMPARE(unanswered, QStringList());
}

namespace {

// Answers every file dialog the program asks with Cancel, and counts them.
std::shared_ptr<int> cancelFileDialogs()
{
    // Shared, so the count stays alive in the hook's copy of the lambda after this function
    // returns, and the caller reads the same integer.
    auto asked = std::make_shared<int>(0);
    Prompts::answerFileDialogsWith([asked](const Prompts::FileRequest &) {
        ++*asked;
        return QString();
    });
    return asked;
}

// The text of a PDF as poppler reads it back, pages ended by form feeds;
// ligatures the font set ("ﬀ" in "Kaffee") read back as their letters.
QString pdfText(const QString &path)
{
    QProcess pdftotext;
    // -layout keeps the printed layout, and "-" sends the text to standard output instead of a
    // file.
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Waits up to 30 seconds; on a timeout, or if pdftotext cannot run, an empty string comes
    // back, so the tests' contains checks fail instead of hanging.
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

} // namespace

// A project of numbered tasks "Task 1".."Task n"; every third is done.
frmProject *TestRemovePrint::openProject(const QString &name, int tasks)
{
    // NextTaskID is one past the highest id, e.g. 7 for six tasks; name goes into the attribute
    // unescaped, so callers pass names without quotes, ampersands or angle brackets.
    QByteArray xml = "<TaskmereProject ProjectName=\"" + name.toUtf8() + "\" NextTaskID=\"" + QByteArray::number(tasks + 1) + "\">\n";
    // id % 3 == 0 marks ids 3, 6, 9 and so on as done, so 6 tasks give 2 done and 200 give 66, the
    // counts the progress checks below expect.
    for (int id = 1; id <= tasks; ++id)
        xml += "<Task Description=\"Task " + QByteArray::number(id) + "\" Details=\"\" Done=\"" + (id % 3 == 0 ? "1" : "0")
               + "\" TaskID=\"" + QByteArray::number(id) + "\"/>\n";
    xml += "</TaskmereProject>\n";
    // qFatal ends the whole run, because QVERIFY only works in a function returning void and this
    // one returns the window.
    if (!TestSupport::writeFile(ProjectFilePath(name), xml))
        qFatal("cannot write the test project");
    frmProject *window = WindowSupport::openProjectWindow(ProjectFilePath(name));
    if (!window)
        qFatal("the project window did not open");
    return window;
}

void TestRemovePrint::select(frmProject *window, const QList<int> &rows, int current)
{
    // Works on the QTableView inside the ListControl, through its selection model.
    auto *view = window->lstProjects->findChild<QTableView *>();
    QItemSelectionModel *selection = view->selectionModel();
    selection->clearSelection();
    // Current index and selection are set apart: NoUpdate moves the current index (in column 1)
    // without selecting anything, and current -1 clears it. Tests can therefore build a selection
    // with no current row, or a current row with no selection.
    if (current >= 0)
        selection->setCurrentIndex(view->model()->index(current, 1), QItemSelectionModel::NoUpdate);
    else
        selection->clearCurrentIndex();
    // Select | Rows widens each column-0 index to its whole row.
    for (const int row : rows)
        selection->select(view->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

QStringList TestRemovePrint::descriptions(frmProject *window) const
{
    QStringList texts;
    // Column 2 holds each row's description.
    for (int row = 0; row < window->lstProjects->RowCount(); ++row)
        texts << window->lstProjects->CellText(row, 2);
    return texts;
}

void TestRemovePrint::clickRemove(frmProject *window)
{
    // Finds the button by its exact caption, mnemonic ampersand included; if no button matches,
    // nothing is clicked and the test sees no change.
    for (QPushButton *button : window->findChildren<QPushButton *>()) {
        if (button->text() == QStringLiteral("&Remove Selected Task(s)"))
            button->click();
    }
}

void TestRemovePrint::removeNeedsACurrentAndASelectedRow_data()
{
    // Each row leaves out either the current row or the selection; afterTick also makes the
    // project dirty first.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<bool>("afterTick");
    QTest::newRow("selection, no current row") << QList<int>{1, 2} << -1 << false;
    QTest::newRow("current row, no selection") << QList<int>{} << 2 << false;
    // The third row makes the project dirty first, so the test can see that a refused removal
    // neither clears nor sets the dirty state.
    QTest::newRow("current row, no selection, after a tick") << QList<int>{} << 3 << true;
}

void TestRemovePrint::removeNeedsACurrentAndASelectedRow()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(bool, afterTick);
    const QString name = QStringLiteral("Plan für Küche");
    frmProject *window = openProject(name, 5);
    auto *view = window->lstProjects->findChild<QTableView *>();
    // Space on row 0 ticks it and marks the project dirty: the title gains its star before any
    // removal is tried.
    if (afterTick) {
        view->setCurrentIndex(view->model()->index(0, 1));
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: %1.tlx*").arg(name));
    }
    // Snapshots of the document bytes, progress line and caption, compared after both ways of
    // removing were tried.
    const QByteArray document = window->XMLProject->ToBytes();
    const QString progress = window->ProgressText();
    const QString caption = window->windowTitle();
    select(window, selected, current);
    // Confirms select() left the current row as asked, -1 when there is none.
    QCOMPARE(window->lstProjects->CurrentRow(), current);
    // The answerer stands ready to say Yes, so a question would be answered and recorded instead
    // of blocking; an empty shown() proves none came.
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    clickRemove(window);
    // The Delete key on the table is the second way to ask for a removal.
    QTest::keyClick(view, Qt::Key_Delete);
    // Neither the button nor the key asks or changes anything.
    QVERIFY(answerer.shown().isEmpty());
    QCOMPARE(window->lstProjects->RowCount(), 5);
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QCOMPARE(window->ProgressText(), progress);
    QCOMPARE(window->windowTitle(), caption);
    // Dirty only in the afterTick row, from the tick alone.
    QCOMPARE(window->IsProjectDirty(), afterTick);
    QCOMPARE(descriptions(window), (QStringList{"Task 1", "Task 2", "Task 3", "Task 4", "Task 5"}));
}

void TestRemovePrint::removeAnsweredNoChangesNothing()
{
    frmProject *window = openProject(QStringLiteral("Plan"), 4);
    // Both a current row and a selection are present, so only the No answer stops the removal.
    select(window, {0, 3}, 3);
    const QByteArray document = window->XMLProject->ToBytes();
    const QString progress = window->ProgressText();
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::No});
    clickRemove(window);
    QCOMPARE(answerer.shown().size(), 1);
    const WindowSupport::ShownBox box = answerer.shown().constFirst();
    QCOMPARE(box.title, QStringLiteral("Remove Task(s)?"));
    QCOMPARE(box.text, QStringLiteral("Are you sure you wish to remove the selected task(s)?"));
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.defaultButton, QMessageBox::Yes);
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QCOMPARE(window->lstProjects->RowCount(), 4);
    QCOMPARE(window->ProgressText(), progress);
    // No star in the title: the project was never dirty.
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Plan.tlx"));
}

void TestRemovePrint::removeSelectedRows_data()
{
    // Each row gives the selected rows, the current row, the descriptions left and the expected
    // progress line, for six tasks where ids 3 and 6 are done.
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("current");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("progress");
    // Rows 0, 2 and 5 hold Task 1, 3 and 6; no remaining task is done, so 0/3 and 0%.
    QTest::newRow("non-adjacent") << QList<int>{0, 2, 5} << 5 << QStringList{"Task 2", "Task 4", "Task 5"}
                                  << "Plan Progress (0/3 - 0%)";
    // Rows 1 to 3 remove Task 2, 3 and 4; Task 6 stays and is done, so 1 of 3 and 33%.
    QTest::newRow("adjacent") << QList<int>{1, 2, 3} << 1 << QStringList{"Task 1", "Task 5", "Task 6"}
                              << "Plan Progress (1/3 - 33%)";
    // With every task gone the count is 0/0 and the percentage shows 0%.
    QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4, 5} << 0 << QStringList{} << "Plan Progress (0/0 - 0%)";
}

void TestRemovePrint::removeSelectedRows()
{
    QFETCH(QList<int>, selected);
    QFETCH(int, current);
    QFETCH(QStringList, remaining);
    QFETCH(QString, progress);
    frmProject *window = openProject(QStringLiteral("Plan"), 6);
    select(window, selected, current);
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    clickRemove(window);

    QCOMPARE(descriptions(window), remaining);
    // The document keeps exactly one task element per remaining row.
    QCOMPARE(window->XMLProject->ChildCount(), remaining.size());
    ListControl *list = window->lstProjects;
    for (int row = 0; row < list->RowCount(); ++row) {
        // Rows and tasks still agree: id, mark and text.
        const TaskElement task = window->XMLProject->ChildAt(row);
        // RowData holds each row's task id, and CellCheck on column 1 its Done flag.
        QCOMPARE(list->RowData(row), task.AttributeValue(F::TaskID).toInt());
        QCOMPARE(list->CellCheck(row, 1), task.AttributeValue(F::Done).toInt());
        QCOMPARE(list->CellText(row, 2), task.AttributeValue(F::Description));
    }
    QCOMPARE(window->ProgressText(), progress);
    QCOMPARE(window->windowTitle(), QStringLiteral("Taskmere: Plan.tlx*"));
    // NextTaskID stays 7 whatever was removed, even all six tasks, so freed ids are not handed out
    // again.
    QCOMPARE(window->XMLProject->Root().AttributeValue(F::NextTaskID), QStringLiteral("7"));
}

void TestRemovePrint::removedHighestIdIsNotGivenAgain()
{
    frmProject *window = openProject(QStringLiteral("Plan"), 3);
    // Row 2 is Task 3, which holds the highest id.
    select(window, {2}, 2);
    WindowSupport::MessageBoxAnswerer answerer({QMessageBox::Yes});
    clickRemove(window);
    // No task answers to id 3 any more, yet the counter stays at 4 rather than dropping back to 3.
    QVERIFY(window->ReturnTaskID(3).isNull());
    QCOMPARE(window->XMLProject->NextTaskID(), 4);
}

void TestRemovePrint::printHoldsTitlesAndEveryRow()
{
    // 200 tasks, 66 of them done, so the list runs over several pages.
    frmProject *window = openProject(QStringLiteral("Long List"), 200);
    const QByteArray document = window->XMLProject->ToBytes();
    QTemporaryDir output;
    const QString pdf = output.filePath(QStringLiteral("tasks.pdf"));
    QList<Prompts::FileRequest> requests;
    // The hook records each file request and answers with a path inside a temporary folder,
    // removed with output when the test ends.
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &request) {
        requests.append(request);
        return pdf;
    });
    WindowSupport::MessageBoxAnswerer answerer;
    // Ctrl+P prints; exactly one file dialog is expected, and no message box.
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.constFirst().title, QStringLiteral("Print Task List to PDF"));
    QVERIFY(answerer.shown().isEmpty());

    const QString text = pdfText(pdf);
    // pdftotext ends each page with a form feed; SkipEmptyParts drops the empty piece after the
    // last one.
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY2(pages.size() > 1, "200 tasks fill more than one page");
    // pdftotext may set a blank inside a long title where its letters stand
    // apart, as the random letters of the test's folder can make them.
    const auto withoutBlanks = [](QString line) { return line.remove(QRegularExpression(QStringLiteral("\\s"))); };
    QVERIFY2(withoutBlanks(pages.constFirst()).contains(withoutBlanks(ProjectFilePath("Long List"))),
             qPrintable(pages.constFirst().left(300)));
    // The first page must carry the progress line for the whole list: 66 of 200 done, 33%.
    QVERIFY(pages.constFirst().contains(QStringLiteral("Long List Progress (66/200 - 33%)")));
    for (int id = 1; id <= 200; ++id) {
        // \b keeps "Task 1" from matching inside "Task 10" or "Task 100", so every id must appear
        // on its own.
        const QRegularExpression row(QStringLiteral("Task %1\\b").arg(id));
        QVERIFY2(text.contains(row), qPrintable(QStringLiteral("Task %1 missing").arg(id)));
    }
    // Printing changes neither the document nor its state.
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QVERIFY(!window->IsProjectDirty());
}

void TestRemovePrint::printWhileFilteredHoldsTheShownTasksAndSaysSo()
{
    // Six tasks, two of them done (ids 2 and 5); task 3 holds the search word only in its Details,
    // and in capitals.
    const QString path = ProjectFilePath(QStringLiteral("Küchenplan"));
    QVERIFY(TestSupport::writeFile(path, R"(<?xml version="1.0"?>
<TaskmereProject ProjectName="Küchenplan" NextTaskID="7">
	<Task Description="Kaffee kaufen" Details="" Done="0" TaskID="1" />
	<Task Description="Café putzen" Details="" Done="1" TaskID="2" />
	<Task Description="Семена купить" Details="für den KAFFEE-Garten" Done="0" TaskID="3" />
	<Task Description="Zaun streichen" Details="" Done="0" TaskID="4" />
	<Task Description="Kaffeemaschine entkalken" Details="" Done="1" TaskID="5" />
	<Task Description="Öl wechseln" Details="" Done="0" TaskID="6" />
</TaskmereProject>
)"));
    frmProject *window = WindowSupport::openProjectWindow(path);
    QVERIFY(window);
    QTemporaryDir output;
    // pdf is captured by reference, so setting it before each Ctrl+P sends each printout to its
    // own file through one hook.
    QString pdf;
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) { return pdf; });
    WindowSupport::MessageBoxAnswerer answerer;
    pdf = output.filePath(QStringLiteral("alle.pdf"));
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));
    const QString unfiltered = pdfText(pdf);

    // Done tasks hidden, then "kaffee" typed into the find box.
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_H));
    // Ctrl+F puts the focus in the find box, which the next check confirms.
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    auto *box = window->findChild<QLineEdit *>();
    QVERIFY(box && box->hasFocus());
    QTest::keyClicks(box, QStringLiteral("kaffee"));
    // Two rows stay: "Kaffee kaufen" by its description and task 3 by its Details, matched
    // regardless of case, while the done "Kaffeemaschine entkalken" is hidden.
    QCOMPARE(window->lstProjects->ShownRowCount(), 2);
    pdf = output.filePath(QStringLiteral("gefiltert.pdf"));
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));
    const QString filtered = pdfText(pdf);
    QVERIFY(answerer.shown().isEmpty());

    // The titles are those of the whole list: the file and every task's progress.
    const auto withoutBlanks = [](QString line) { return line.remove(QRegularExpression(QStringLiteral("\\s"))); };
    // The progress counts the whole list, 2 of 6 done, even in the filtered printout.
    const QString progress = QStringLiteral("Küchenplan Progress (2/6 - 33%)");
    for (const QString &text : {unfiltered, filtered}) {
        QVERIFY2(withoutBlanks(text).contains(withoutBlanks(path)), qPrintable(text));
        QVERIFY2(text.contains(progress), qPrintable(text));
    }
    QVERIFY(!unfiltered.contains(QStringLiteral("Filtered")));
    // Only the filtered printout names the filter: shown and total counts, the search text, and
    // that done tasks are hidden.
    QVERIFY2(filtered.contains(QStringLiteral("Filtered: 2 of 6 tasks shown, containing \"kaffee\", done tasks hidden")),
             qPrintable(filtered));
    for (const QString &shown : {QStringLiteral("Kaffee kaufen"), QStringLiteral("Семена купить")}) {
        QVERIFY2(unfiltered.contains(shown), qPrintable(shown));
        QVERIFY2(filtered.contains(shown), qPrintable(shown));
    }
    for (const QString &hidden : {QStringLiteral("Café putzen"), QStringLiteral("Zaun streichen"),
                                  QStringLiteral("Kaffeemaschine entkalken"), QStringLiteral("Öl wechseln")}) {
        QVERIFY2(unfiltered.contains(hidden), qPrintable(hidden));
        QVERIFY2(!filtered.contains(hidden), qPrintable(hidden));
    }
    // Printing leaves the filter as it was.
    QCOMPARE(window->lstProjects->ShownRowCount(), 2);
    // Printing twice, filtered or not, leaves the project clean.
    QVERIFY(!window->IsProjectDirty());
}

void TestRemovePrint::printCancelledChangesNothing()
{
    frmProject *window = openProject(QStringLiteral("Plan"), 3);
    const std::shared_ptr<int> asked = cancelFileDialogs();
    WindowSupport::MessageBoxAnswerer answerer;
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));
    // One dialog was asked and cancelled.
    QCOMPARE(*asked, 1);
    QVERIFY(answerer.shown().isEmpty());
    // The projects folder still holds only the project's own file: cancelling wrote no PDF there.
    QCOMPARE(QDir(ProjectsFolder()).entryList(QDir::Files), QStringList{"Plan.tlx"});
}

// The chosen PDF's folder is gone by the time the list is printed.
void TestRemovePrint::printThatFailsSaysWhereAndChangesNothing()
{
    frmProject *window = openProject(QStringLiteral("Ремонт"), 3);
    const QByteArray document = window->XMLProject->ToBytes();
    QTemporaryDir output;
    // The subfolder is never created inside the temporary folder, so the chosen path has no folder
    // to write into.
    const QString pdf = output.filePath(QStringLiteral("снесённая папка/задачи.pdf"));
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &) { return pdf; });
    WindowSupport::MessageBoxAnswerer answerer;
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));

    // The only box is a warning that names the full chosen path.
    QCOMPARE(answerer.titles(), QStringList{"Task List Not Printed"});
    QCOMPARE(answerer.shown().constFirst().icon, QMessageBox::Warning);
    QCOMPARE(answerer.shown().constFirst().text, QStringLiteral("Could not start printing to %1.").arg(pdf));
    // No file appears at that path.
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(window->XMLProject->ToBytes(), document);
    QVERIFY(!window->IsProjectDirty());
}

void TestRemovePrint::pdfStartsInDocumentsAndSaysWhereItWent_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasDocuments"); // else the home folder is offered
    // Names in other scripts become the suggested file name unchanged.
    QTest::newRow("Documents") << "Ремонт Küche" << true;
    QTest::newRow("no Documents folder") << "庭の計画" << false;
}

// Without a printer the PDF is offered where people keep documents, named
// after the project; afterwards the progress line says where it went for a
// while, and the PDF carries the project file's name as its title.
void TestRemovePrint::pdfStartsInDocumentsAndSaysWhereItWent()
{
    QFETCH(QString, name);
    QFETCH(bool, hasDocuments);
    // The window opens before HOME is changed; only the printing runs under the temporary home.
    frmProject *window = openProject(name, 3);
    const QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME points at an empty temporary folder, so the suggested folder depends on nothing in the
    // real home.
    qputenv("HOME", QFile::encodeName(home.path()));
    // No user-dirs.dirs there: Documents is the home's own folder of that name.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    // The expected starting folder: home/Documents when that exists, else the home itself.
    const QString folder = hasDocuments ? home.filePath(QStringLiteral("Documents")) : home.path();
    // mkpath creates Documents in the first row; in the second the home already exists, and mkpath
    // still returns true.
    QVERIFY(QDir().mkpath(folder));
    QList<Prompts::FileRequest> requests;
    // The hook accepts the suggestion unchanged, joining the offered folder and file name.
    Prompts::answerFileDialogsWith([&](const Prompts::FileRequest &request) {
        requests.append(request);
        return request.folder + QLatin1Char('/') + request.fileName;
    });
    WindowSupport::MessageBoxAnswerer answerer;
    QTest::keySequence(window, QKeySequence(Qt::CTRL | Qt::Key_P));
    // The variables are put back before any comparison, since a failing QCOMPARE returns at once
    // and would leave the temporary home in place.
    qputenv("HOME", savedHome);
    qputenv("XDG_CONFIG_HOME", savedConfig);
    // qgetenv gives a null array for an unset variable, and qputenv with it would leave
    // XDG_CONFIG_HOME set but empty, so it is removed instead.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");

    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.constFirst().folder, folder);
    // The suggested file name is the project name plus .pdf.
    QCOMPARE(requests.constFirst().fileName, name + QStringLiteral(".pdf"));
    QVERIFY(answerer.shown().isEmpty());
    const QString pdf = folder + QLatin1Char('/') + name + QStringLiteral(".pdf");
    QVERIFY(QFileInfo(pdf).isFile());

    auto *progress = window->findChild<ProgressPanel *>();
    // Right after printing, the panel shows where the PDF went, with the platform's separators.
    QCOMPARE(progress->shownText(), QStringLiteral("Saved to ") + QDir::toNativeSeparators(pdf));
    // The progress line itself, as the next printout's sub-title, is unchanged.
    QCOMPARE(progress->text(), name + QStringLiteral(" Progress (1/3 - 33%)"));
    QCOMPARE(window->ProgressText(), progress->text());
    QVERIFY(!window->IsProjectDirty());
    // The notice gives way to the progress line again.
    progress->showNotice(QStringLiteral("Saved to elsewhere"), std::chrono::milliseconds(20));
    QTRY_COMPARE(progress->shownText(), progress->text());

    QProcess pdfinfo;
    pdfinfo.start(QStringLiteral("pdfinfo"), {pdf});
    QVERIFY(pdfinfo.waitForFinished(30000));
    const QString info = QString::fromUtf8(pdfinfo.readAllStandardOutput());
    // pdfinfo's Title line must be exactly the project file's name; the name is escaped because it
    // goes into a regular expression, and MultilineOption lets ^ and $ match at each line.
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("^Title: +%1$").arg(QRegularExpression::escape(name + ".tlx")),
                                              QRegularExpression::MultilineOption)),
             qPrintable(info));
}

// QTEST_MAIN builds main: it creates the application and runs every private slot, with init before
// and cleanup after each, once per data row where a _data slot exists.
QTEST_MAIN(TestRemovePrint)
#include "tst_removeprint.moc"
