/*
 * Builds and runs the project window. The constructor makes the list, undo history and recovery
 * record. buildControls then wires the filter, change applier, list commands, clipboard and file
 * sync around the list, and buildMenus binds every menu item and shortcut to them. The project
 * loads on the first window activation: LoadProject reads the file, or a recovery record, into a
 * new document while filling the list in the same pass, and replaces XMLProject only if the read
 * succeeds. The dirty flag and the caption's star follow the undo stack's clean state. Closing
 * asks to save, then releases the claim, file sync, recovery record and history.
 */
#include "ui/project/frmProject.h"

#include "document/ProjectFormat.h"
#include "shell/AppPaths.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/Twips.h"
#include "ui/controls/UsersGuide.h"
#include "ui/controls/WindowLook.h"
#include "ui/project/ProgressPanel.h"
#include "ui/project/ProgressText.h"
#include "ui/project/ProjectLayout.h"
#include "ui/project/ChangeApplier.h"
#include "ui/project/FileSync.h"
#include "ui/project/ListCommands.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/project/TaskClipboard.h"
#include "ui/project/TaskFilter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QUndoStack>
#include <string>

namespace {

// A plain container in the window's colour.
QFrame *plainPanel(QWidget *parent)
{
    auto *panel = new QFrame(parent);
    panel->setFrameShape(QFrame::NoFrame);
    return panel;
}

} // namespace

// m_recovery is built from *m_history, which works because m_history is declared before m_recovery
// in the class and so is initialised first.
frmProject::frmProject(QWidget *parent)
    : QMainWindow(parent), lstProjects(new ListControl(ListControl::Kind::Tasks, QString(), this)),
      m_history(new QUndoStack(this)), m_recovery(new ProjectRecovery(*this, *m_history))
{
    // A placeholder title until LoadProject calls setCaption with the file's name.
    setWindowTitle(QStringLiteral("Taskmere - Project Name"));
    applyProgramLook(*this);

    buildControls();
    buildMenus();

    // Sizes are kept in twips and turned into pixels by this screen's twips per pixel. The minimum
    // is the design's outer minimum less the frame allowance, so it applies to the client area.
    const double tpp = Twips::perPixel(this);
    const QSize client(Twips::toPixels(ProjectLayout::OpeningClientWidth, tpp),
                       Twips::toPixels(ProjectLayout::OpeningClientHeight, tpp));
    centralWidget()->setMinimumSize(
        Twips::toPixels(ProjectLayout::MinimumOuterWidth - ProjectLayout::OuterAllowanceWidth, tpp),
        Twips::toPixels(ProjectLayout::MinimumOuterHeight - ProjectLayout::OuterAllowanceHeight, tpp));
    // resize covers the whole main window, so the menu bar's height is added to the client height.
    resize(client.width(), client.height() + menuBar()->sizeHint().height());
}

frmProject::~frmProject()
{
    // The history outlives this window's own part while the widget tears
    // down its children, and clearing it then must not call back in here.
    disconnect(m_history, nullptr, this, nullptr);
}

void frmProject::buildControls()
{
    auto *client = new QWidget(this);
    setCentralWidget(client);

    m_line = new QFrame(client);
    m_line->setFrameShape(QFrame::HLine);
    m_line->setFrameShadow(QFrame::Plain);
    m_line->setLineWidth(1);

    m_progress = new ProgressPanel(client);

    // Made with the window as parent in the constructor, the list moves into the client area so
    // that applyLayout places it there.
    lstProjects->setParent(client);
    lstProjects->setAccessibleName(tr("Tasks"));
    connect(lstProjects, &ListControl::CheckClicked, this, &frmProject::CheckClicked);
    connect(lstProjects, &ListControl::RowDoubleClicked, this, [this](int) { editCurrentTask(); });

    // The filter holds a reference to XMLProject's pointer, not the document, so it sees each
    // document a later load puts in its place.
    m_filter = new TaskFilter(*client, *lstProjects, XMLProject);
    connect(m_filter, &TaskFilter::findShownOrHidden, this, &frmProject::applyLayout);
    // Order matters: the applier takes the filter, the list commands take the applier and filter,
    // and the clipboard takes both of those.
    m_applier = std::make_unique<ChangeApplier>(*this, *m_history, *m_filter);
    m_listCommands = std::make_unique<ListCommands>(*this, *m_applier, *m_filter);
    m_clipboard = std::make_unique<TaskClipboard>(*this, *m_applier, *m_listCommands);
    m_fileSync = new FileSync(*this, *m_history, *m_applier, *m_progress);
    // The drop gives an index among the shown rows, passed on as it is.
    connect(lstProjects, &ListControl::RowsDropped, this, [this](int shownIndex) { m_listCommands->moveBefore(shownIndex); });

    m_buttons = plainPanel(client);
    // Positions are in twips, as left, top, width and height. Each button is 3495 wide, so lefts
    // of 120, 3720 and 7320 leave 105 between neighbours (120 + 3495 = 3615, and 3720 - 3615 =
    // 105).
    auto makeButton = [&](const QString &caption, const char *icon, int left, void (frmProject::*command)()) {
        auto *button = new QPushButton(QIcon(QString::fromLatin1(icon)), caption, m_buttons);
        button->setFont(verdanaFont(9.75));
        // Pressed with the mouse or the access key; the list keeps the focus.
        button->setFocusPolicy(Qt::NoFocus);
        placeControl(button, left, 120, 3495, 615);
        // The '&' only marks the access key, so it is dropped from the name a screen reader
        // speaks.
        button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        connect(button, &QPushButton::clicked, this, command);
        return button;
    };
    m_cmdNew = makeButton(tr("&Add New Task"), ":/icons/add.svg", 120, &frmProject::addTask);
    m_cmdEditTask = makeButton(tr("&Edit Selected Task"), ":/icons/edit.svg", 3720, &frmProject::editCurrentTask);
    m_cmdRemoveTasks = makeButton(tr("&Remove Selected Task(s)"), ":/icons/remove.svg", 7320, &frmProject::removeTasks);

    // Focus given to the window lands on the list.
    setFocusProxy(lstProjects);
    // Runs once now that every control and the filter exist, so the first paint has them in place.
    applyLayout();
}

void frmProject::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    // Wrapped in a lambda that drops SaveProject's bool result.
    file->addAction(tr("&Save Project"), QKeySequence(Qt::CTRL | Qt::Key_S), this, [this] { SaveProject(); });
    file->addAction(tr("Save Project &As"), this, &frmProject::saveAs);
    file->addSeparator();
    file->addAction(tr("&Open Project"), QKeySequence(Qt::CTRL | Qt::Key_O), this, &frmProject::openProject);
    file->addSeparator();
    file->addAction(tr("&Print Task List"), QKeySequence(Qt::CTRL | Qt::Key_P), this, &frmProject::printTaskList);
    file->addSeparator();
    file->addAction(tr("Return to &Main Menu"), QKeySequence(Qt::CTRL | Qt::Key_M), this, &frmProject::returnToMainMenu);
    // close() goes through closeEvent, so Exit asks to save like any other close.
    QAction *exit = file->addAction(tr("E&xit Program"), this, &QWidget::close);
    exit->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_F4), QKeySequence(Qt::CTRL | Qt::Key_Q)});

    // Alt+E belongs to the Edit Selected Task button.
    QMenu *edit = menuBar()->addMenu(tr("E&dit"));
    // Qt's undo and redo actions name the command they would undo or redo and enable themselves
    // only when the stack can do so.
    QAction *undo = m_history->createUndoAction(edit, tr("&Undo"));
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    edit->addAction(undo);
    QAction *redo = m_history->createRedoAction(edit, tr("&Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    edit->addAction(redo);
    // Undoing back to the last save sets the stack clean again, which clears the star.
    connect(m_history, &QUndoStack::cleanChanged, this, &frmProject::followSavedState);
    edit->addSeparator();
    // Only while the list has the focus: in the find box they work on its text.
    const auto addListAction = [&](const QString &text, const QKeySequence &keys, auto command) {
        QAction *action = edit->addAction(text, this, command);
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        lstProjects->addAction(action);
    };
    addListAction(tr("Cu&t"), QKeySequence::Cut, [this] { m_clipboard->cut(); });
    addListAction(tr("&Copy"), QKeySequence::Copy, [this] { m_clipboard->copy(); });
    addListAction(tr("&Paste"), QKeySequence::Paste, [this] { m_clipboard->paste(); });
    edit->addSeparator();
    // A plain window shortcut, so Ctrl+F works from the find box too.
    edit->addAction(tr("&Find..."), QKeySequence(Qt::CTRL | Qt::Key_F), m_filter, &TaskFilter::openFind);
    edit->addSeparator();
    addListAction(tr("&Tick or Clear Selected Tasks"), QKeySequence(Qt::Key_Space), [this] { m_listCommands->tickChosen(); });
    edit->addAction(tr("Remove D&one Tasks..."), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_D), this,
                    [this] { m_listCommands->removeDone(); });
    edit->addSeparator();
    edit->addAction(tr("Move &Up"), QKeySequence(Qt::ALT | Qt::Key_Up), this, [this] { m_listCommands->moveUp(); });
    edit->addAction(tr("Move Do&wn"), QKeySequence(Qt::ALT | Qt::Key_Down), this, [this] { m_listCommands->moveDown(); });
    edit->addAction(tr("Move to &Top"), QKeySequence(Qt::ALT | Qt::Key_Home), this, [this] { m_listCommands->moveToTop(); });
    edit->addAction(tr("Move to &Bottom"), QKeySequence(Qt::ALT | Qt::Key_End), this,
                    [this] { m_listCommands->moveToBottom(); });
    // Delete is the keyboard's Remove button while the list has the focus.
    new QShortcut(QKeySequence::Delete, lstProjects, this, &frmProject::removeTasks, Qt::WidgetWithChildrenShortcut);

    QMenu *view = menuBar()->addMenu(tr("&View"));
    QAction *hideDone = view->addAction(tr("&Hide Done Tasks"));
    hideDone->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    hideDone->setCheckable(true);
    // A toggle calls setHideDone, whose signal sets the same check state again. setChecked with an
    // unchanged value does not toggle again, and setHideDone returns on an unchanged value, so
    // this does not loop. When the filter turns Hide Done off by itself, the menu item follows.
    connect(hideDone, &QAction::toggled, m_filter, &TaskFilter::setHideDone);
    connect(m_filter, &TaskFilter::hideDoneChanged, hideDone, &QAction::setChecked);
    // Redraws the progress note that counts the hidden done tasks.
    connect(m_filter, &TaskFilter::hideDoneChanged, this, &frmProject::RefreshProgress);

    QMenu *help = menuBar()->addMenu(tr("&Help"));
    help->addAction(tr("&Users Guide"), QKeySequence(Qt::Key_F1), this, [this] { showUsersGuide(this); });
    help->addAction(tr("&About"), QKeySequence(Qt::Key_F12), this, &frmProject::showAbout);

    // F10 opens the first menu, as on other Linux desktops.
    new QShortcut(QKeySequence(Qt::Key_F10), this, this,
                  [this] { menuBar()->setActiveAction(menuBar()->actions().constFirst()); });
}

bool frmProject::LoadProject()
{
    // Called on every activation, so it does its work once per opened file; openFile clears the
    // flag to force a new load.
    if (m_projectLoaded)
        return true;
    // Set first: the refusal box below re-activates the window when it closes.
    m_projectLoaded = true;

    // The list is filled while the file is read, in the same pass over its tasks.
    auto document = std::make_unique<ProjectDocument>();
    Result loaded = Result::success();
    FileStamp readStamp;
    {
        // Bulk mode lasts only for this block. The list is cleared before the read, so a failed
        // read leaves it empty or part filled.
        ListControl::BulkLoad bulk(*lstProjects);
        lstProjects->Clear();
        const auto addRow = [&](const TaskRow &task) {
            lstProjects->AddRow(QUtf8StringView(task.description), task.done ? 1 : 0, task.taskId);
        };
        // The loader passes the number of rows to make room for.
        const auto makeRoom = [&](std::size_t count) { lstProjects->ReserveRows(count); };
        // Unsaved changes a crash left come back instead, if the user wants them.
        loaded = m_recovery->load(*document, ProjectFileName, {makeRoom, addRow}, &readStamp);
    }
    // A refused file leaves the open project with its history, mirrored again.
    if (!loaded) {
        MirrorDocument();
        // m_projectLoaded stays true, so later activations do not try the refused file again.
        return refuse(loaded.message());
    }
    // Clearing emits cleanChanged, which followSavedState ignores on an empty stack, so the dirty
    // flag and caption are set by hand below.
    startNewHistory();
    XMLProject = std::move(document);
    // Folds the new document's texts if the find box is open, and filters the new rows again.
    m_filter->tasksChanged();
    // A loaded list starts on its first row, current and selected, so the
    // row Edit and Remove act on is marked from the start.
    lstProjects->SetCurrentRow(0);
    RefreshProgress();
    setCaption(false);
    m_projectDirty = false;
    // Another program's save while the file was read is merged in next.
    if (m_recovery->loaded(readStamp)) {
        m_fileSync->recovered(readStamp, m_recovery->takeRecoveredBase());
        MakeDirty();
    } else {
        m_fileSync->loaded(readStamp);
    }
    return true;
}

bool frmProject::refuse(const QString &message)
{
    // Opened from the welcome window or the command line, this window is not
    // shown yet: the box belongs over the window the user is looking at, if any.
    QWidget *owner = isVisible() ? this : QApplication::activeWindow();
    Prompts::tell(owner, tr("Project Not Opened"), message, QMessageBox::Critical);
    return false;
}

void frmProject::MakeDirty()
{
    m_projectDirty = true;
    setCaption(true);
}

// For example, a save sets the stack clean; an edit makes it unclean and sets the star; undoing
// that edit makes it clean and clears the star.
void frmProject::followSavedState(bool clean)
{
    // A history just emptied leaves the flag to whoever emptied it.
    if (m_history->count() == 0)
        return;
    if (clean) {
        m_projectDirty = false;
        setCaption(false);
    } else {
        MakeDirty();
    }
}

void frmProject::startNewHistory()
{
    // Leaves the dirty flag as it is, since followSavedState skips an empty stack.
    m_history->clear();
}

void frmProject::setCaption(bool withStar)
{
    setWindowTitle(QStringLiteral("Taskmere: ") + FileNameOf(ProjectFileName) + (withStar ? QStringLiteral("*") : QString()));
}

void frmProject::RefreshProgress()
{
    // Counts every row, shown or filtered out, so the progress never depends on the filter.
    const int total = lstProjects->RowCount();
    const int done = lstProjects->CheckedRowCount();
    m_progress->setText(ProgressLine(ProjectFileName, done, total));
    UpdateProgress(ProgressPercentage(done, total));
    // m_filter starts as null, so these steps are skipped until buildControls has made it.
    if (m_filter) {
        m_filter->showFindCount();
        m_progress->setNote(m_filter->hiddenDoneNote());
    }
}

void frmProject::UpdateProgress(double dPercentage)
{
    m_progress->setFill(dPercentage);
}

QString frmProject::ProgressText() const
{
    return m_progress->text();
}

void frmProject::MirrorDocument()
{
    // The current row is kept by index. If it was 7 and the document now has 5 tasks, row 4
    // becomes current. On an empty list the row is -1.
    const int current = lstProjects->CurrentRow();
    {
        ListControl::BulkLoad bulk(*lstProjects);
        lstProjects->Clear();
        if (XMLProject) {
            lstProjects->ReserveRows(std::size_t(XMLProject->ChildCount()));
            XMLProject->VisitTaskRows([this](const TaskRow &task) {
                lstProjects->AddRow(QUtf8StringView(task.description), task.done ? 1 : 0, task.taskId);
            });
        }
    }
    lstProjects->SetCurrentRow(std::min(current, lstProjects->RowCount() - 1));
}

TaskElement frmProject::ReturnTaskID(qint32 lTaskID)
{
    // Without a document, a default TaskElement comes back.
    return XMLProject ? XMLProject->FindTask(lTaskID) : TaskElement();
}

bool frmProject::event(QEvent *event)
{
    // Loading happens before FileSync hears of the activation, so on the first activation it
    // already has the stamp the load noted.
    if (event->type() == QEvent::WindowActivate) {
        LoadProject();
        m_fileSync->windowActivated();
    }
    return QMainWindow::event(event);
}

void frmProject::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    applyLayout();
}

void frmProject::applyLayout()
{
    QWidget *client = centralWidget();
    // There is no client area to place controls in until buildControls has set it.
    if (!client)
        return;
    const double tpp = Twips::perPixel(this);
    const ProjectLayout::WindowState state = isMinimized()   ? ProjectLayout::WindowState::Minimised
                                             : isMaximized() ? ProjectLayout::WindowState::Maximised
                                                             : ProjectLayout::WindowState::Normal;
    // The layout works on the outer size of the design's window, whatever
    // frame this window system draws, so the margins come out as designed.
    const auto g = ProjectLayout::compute(client->width() * tpp + ProjectLayout::OuterAllowanceWidth,
                                          client->height() * tpp + ProjectLayout::OuterAllowanceHeight, state, tpp);
    // When compute gives no geometry, every control keeps its place.
    if (!g)
        return;
    const auto place = [](QWidget *control, const ProjectLayout::TwipsRect &r) {
        placeControl(control, r.left, r.top, r.width, r.height);
    };
    place(m_line, g->line);
    place(m_progress, g->progress);
    place(lstProjects, g->list);
    place(m_buttons, g->buttons);
    // Must follow the list's placing: it shrinks the list's new geometry to make room for the find
    // box, and placing the list afterwards would undo that.
    if (m_filter)
        m_filter->placeFindBar();
    // Column 2's width is in pixels, not twips.
    lstProjects->SetColumnWidth(2, g->descriptionColumnPixels);
    RefreshProgress();
}

void frmProject::closeEvent(QCloseEvent *event)
{
    // Cancel, or a failed save, leaves the window open and the project unchanged.
    if (!PromptToSave()) {
        event->ignore();
        return;
    }
    // Cleared so that opening the window again would load the file anew.
    m_projectLoaded = false;
    m_claim.reset();
    m_fileSync->stop();
    // The save question is answered, so the recovery record of unsaved changes can go.
    m_recovery->dropChanges();
    startNewHistory();
    event->accept();
}
