// What a screen reader learns of Taskmere's windows: it walks the same
// accessible tree as an assistive technology does, from each window down.

#include "TestSupport.h"
#include "WindowSupport.h"
#include "document/NewProject.h"
#include "ui/controls/ListControl.h"
#include "ui/dialogs/frmTask.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// Roles a person works with or reads; their interfaces must carry a name.
bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::ProgressBar:
    case QAccessible::StaticText:
    case QAccessible::Graphic:
        return true;
    default:
        return false;
    }
}

// The item views speak for their rows themselves; their cells are not walked.
bool isItemView(QAccessible::Role role)
{
    return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree;
}

void walk(QAccessibleInterface *node, const std::function<void(QAccessibleInterface *)> &visit)
{
    if (!node || node->state().invisible)
        return;
    visit(node);
    if (isItemView(node->role()))
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), visit);
}

QString describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return QStringLiteral("%1 (role %2, object %3 \"%4\")")
        .arg(node->text(QAccessible::Name))
        .arg(int(node->role()))
        .arg(object ? QString::fromLatin1(object->metaObject()->className()) : QStringLiteral("none"),
             object ? object->objectName() : QString());
}

// Controls of the window whose accessible name is empty.
QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        if (isControl(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.append(describe(node));
    });
    return unnamed;
}

QList<QAccessibleInterface *> withRole(QWidget *window, QAccessible::Role role)
{
    QList<QAccessibleInterface *> found;
    walk(QAccessible::queryAccessibleInterface(window), [&](QAccessibleInterface *node) {
        if (node->role() == role)
            found.append(node);
    });
    return found;
}

QAccessibleInterface *named(QWidget *window, QAccessible::Role role, const QString &name)
{
    for (QAccessibleInterface *node : withRole(window, role)) {
        if (node->text(QAccessible::Name) == name)
            return node;
    }
    return nullptr;
}

QStringList names(const QList<QAccessibleInterface *> &nodes)
{
    QStringList result;
    for (QAccessibleInterface *node : nodes)
        result.append(node->text(QAccessible::Name));
    return result;
}

// Every text an assistive technology can read from one interface.
QString allTexts(QAccessibleInterface *node)
{
    QString texts = node->text(QAccessible::Name) + QLatin1Char('\n') + node->text(QAccessible::Description)
                    + QLatin1Char('\n') + node->text(QAccessible::Value);
    if (QAccessibleTextInterface *text = node->textInterface())
        texts += QLatin1Char('\n') + text->text(0, text->characterCount());
    return texts;
}

// The task list's interface: the one item view of the project window.
QAccessibleTableInterface *taskTable(frmProject &project)
{
    for (const QAccessible::Role role : {QAccessible::Tree, QAccessible::Table}) {
        for (QAccessibleInterface *node : withRole(&project, role)) {
            if (node->tableInterface())
                return node->tableInterface();
        }
    }
    return nullptr;
}

QAccessibleInterface *progressBar(frmProject &project)
{
    const QList<QAccessibleInterface *> bars = withRole(&project, QAccessible::ProgressBar);
    return bars.size() == 1 ? bars.constFirst() : nullptr;
}

} // namespace

class tst_Accessibility final : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void welcomeWindowNamesEveryControl();
    void projectWindowNamesEveryControl();
    void taskDialogNamesEveryControl();
    void taskListReportsEachRowsCheckState();
    void progressLabelIsReadAsItsLine();
    void progressBarReportsItsValue();

private:
    std::unique_ptr<TestSupport::ProgramFolder> m_folder;
};

void tst_Accessibility::init()
{
    m_folder = std::make_unique<TestSupport::ProgramFolder>();
}

void tst_Accessibility::cleanup()
{
    const QStringList unanswered = WindowSupport::deleteAllWindows();
    m_folder.reset();
    QCOMPARE(unanswered, QStringList());
}

void tst_Accessibility::welcomeWindowNamesEveryControl()
{
    auto *welcome = new frmProjects;
    welcome->show();
    QVERIFY(QTest::qWaitForWindowExposed(welcome));

    QCOMPARE(unnamedControls(welcome), QStringList());
    // The name box is announced by what its label says.
    QVERIFY(named(welcome, QAccessible::EditableText, QStringLiteral("Project Name")));
    QVERIFY(named(welcome, QAccessible::CheckBox, QStringLiteral("Use Default Project To Do List")));
    QVERIFY(named(welcome, QAccessible::PushButton, QStringLiteral("Create New Project")));
    const QList<QAccessibleInterface *> lists = withRole(welcome, QAccessible::List) + withRole(welcome, QAccessible::Tree)
                                                + withRole(welcome, QAccessible::Table);
    QCOMPARE(lists.size(), 1);
    QVERIFY2(lists.constFirst()->text(QAccessible::Name).contains(QStringLiteral("Available Projects")),
             qPrintable(lists.constFirst()->text(QAccessible::Name)));
}

void tst_Accessibility::projectWindowNamesEveryControl()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);

    QCOMPARE(unnamedControls(project.get()), QStringList());
    // The buttons are announced by their captions, access-key marks left out.
    QCOMPARE(names(withRole(project.get(), QAccessible::PushButton)),
             (QStringList{QStringLiteral("Add New Task"), QStringLiteral("Edit Selected Task"),
                          QStringLiteral("Remove Selected Task(s)")}));
    QVERIFY(taskTable(*project));
}

void tst_Accessibility::taskDialogNamesEveryControl()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    frmTask dialog(*project);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    QCOMPARE(unnamedControls(&dialog), QStringList());
    const QStringList boxes = names(withRole(&dialog, QAccessible::EditableText));
    QCOMPARE(boxes.size(), 2);
    QVERIFY2(boxes.at(0).contains(QStringLiteral("Description")) && boxes.at(1).contains(QStringLiteral("Details")),
             qPrintable(boxes.join(QStringLiteral(", "))));
    QVERIFY(named(&dialog, QAccessible::CheckBox, QStringLiteral("Mark As Completed")));
    QCOMPARE(names(withRole(&dialog, QAccessible::PushButton)),
             (QStringList{QStringLiteral("Save Task"), QStringLiteral("Cancel")}));
}

void tst_Accessibility::taskListReportsEachRowsCheckState()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    ListControl &list = *project->lstProjects;
    list.SetCellCheck(2, 1, 1);
    list.SetCellCheck(9, 1, 1);

    QAccessibleTableInterface *table = taskTable(*project);
    QVERIFY(table);
    QCOMPARE(table->rowCount(), 10);
    QCOMPARE(table->columnCount(), 2);
    for (int row = 0; row < 10; ++row) {
        QAccessibleInterface *done = table->cellAt(row, 0);
        QAccessibleInterface *description = table->cellAt(row, 1);
        QVERIFY2(done && description, qPrintable(QStringLiteral("row %1 has no cells").arg(row)));
        QVERIFY2(done->state().checkable, qPrintable(QStringLiteral("row %1").arg(row)));
        QCOMPARE(bool(done->state().checked), row == 2 || row == 9);
        QCOMPARE(description->text(QAccessible::Name), QString::fromUtf8(DefaultTaskDescriptions[size_t(row)]));
    }
    QCOMPARE(table->columnDescription(0), QStringLiteral("Done"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Description"));

    // A tick made later is reported too: the interface follows the rows.
    list.SetCellCheck(2, 1, 0);
    QVERIFY(!table->cellAt(2, 0)->state().checked);
}

void tst_Accessibility::progressLabelIsReadAsItsLine()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    project->lstProjects->SetCellCheck(0, 1, 1);
    project->RefreshProgress();
    const QString line = QStringLiteral("Garden Plan Progress (1/10 - 10%)");
    QCOMPARE(project->ProgressText(), line);

    QAccessibleInterface *label = nullptr;
    for (QAccessibleInterface *node : withRole(project.get(), QAccessible::StaticText)) {
        if (allTexts(node).contains(line))
            label = node;
    }
    // The line itself must reach the listener, not only a fixed title.
    QVERIFY2(label, qPrintable(QStringLiteral("no text of the window reads \"%1\"; static texts: %2")
                                   .arg(line, names(withRole(project.get(), QAccessible::StaticText)).join(QStringLiteral(", ")))));
}

void tst_Accessibility::progressBarReportsItsValue()
{
    const std::unique_ptr<frmProject> project(WindowSupport::openGardenPlan());
    QVERIFY(project);
    project->lstProjects->SetCellCheck(0, 1, 1);
    project->lstProjects->SetCellCheck(1, 1, 1);
    project->lstProjects->SetCellCheck(2, 1, 1);
    project->RefreshProgress();

    QAccessibleInterface *bar = progressBar(*project);
    QVERIFY2(bar, "the project window has no interface with the progress bar role");
    QVERIFY(!bar->text(QAccessible::Name).isEmpty());
    QAccessibleValueInterface *value = bar->valueInterface();
    QVERIFY2(value, "the progress bar does not report a value");
    QCOMPARE(value->minimumValue().toDouble(), 0.0);
    QCOMPARE(value->maximumValue().toDouble(), 100.0);
    QCOMPARE(value->currentValue().toDouble(), 30.0);

    project->lstProjects->SetCellCheck(2, 1, 0);
    project->RefreshProgress();
    QCOMPARE(value->currentValue().toDouble(), 20.0);
}

QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
