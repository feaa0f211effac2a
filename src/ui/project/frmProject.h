#pragma once

#include "document/ProjectDocument.h"
#include "shell/ProjectClaim.h"
#include "ui/dialogs/TaskDialogOwner.h"

#include <QMainWindow>
#include <memory>

class ChangeApplier;
class FileSync;
class ListCommands;
class ListControl;
class ProgressPanel;
class ProjectRecovery;
class QFrame;
class QPushButton;
class QUndoStack;
class TaskClipboard;
class TaskFilter;

// The project window: one open project's tasks, its progress line and bar,
// the task buttons and the File, Edit and Help menus. It owns the open
// document; the task dialog and the commands change the project through it,
// and every change to the tasks goes onto its undo history.
class frmProject final : public QMainWindow, public TaskDialogOwner
{
    Q_OBJECT

public:
    explicit frmProject(QWidget *parent = nullptr);
    ~frmProject() override;

    // Full path of the open project file; set before the window is shown.
    QString ProjectFileName;
    // The open project. Replaced only by a load that succeeds.
    std::unique_ptr<ProjectDocument> XMLProject;
    // The task list, one row per task with the task id as its row data.
    ListControl *const lstProjects;

    // Loads ProjectFileName unless loaded already. A file that cannot be
    // loaded is refused with a message and leaves the window as it was.
    bool LoadProject();

    enum class Opened { Here, AlreadyOpen, Refused };
    // Opens a project file in this window, unless a window of this or
    // another copy of the program has it open already (this one included):
    // that window comes forward instead and this one stays as it was, as it
    // does when the file is refused with a message.
    Opened openFile(const QString &path);

    void MakeDirty();
    // Recounts the ticked rows and redraws the progress label and bar.
    void RefreshProgress();
    // Sets the green fill to a percentage (0 to 100) of the bar.
    void UpdateProgress(double dPercentage);
    TaskElement ReturnTaskID(qint32 lTaskID);

    bool IsProjectLoaded() const { return m_projectLoaded; }
    bool IsProjectDirty() const { return m_projectDirty; }
    QString ProgressText() const;
    // Keeps the unsaved changes safe in a recovery record.
    ProjectRecovery &Recovery() { return *m_recovery; }
    // Fills the list anew from the document, keeping the current row's place.
    void MirrorDocument();

    QWidget *taskDialogParent() override { return this; }
    Result saveNewTask(const TaskContent &content, qint32 &taskId) override;
    Result saveEditedTask(qint32 taskId, const TaskContent &content) override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildControls();
    // Every menu, command and shortcut of the window, in one place.
    void buildMenus();
    void applyLayout();
    void setCaption(bool withStar);
    void followSavedState(bool clean);
    void startNewHistory();
    bool refuse(const QString &message);

    void CheckClicked(int row);
    void editCurrentTask();
    void addTask();
    void removeTasks();
    void printTaskList();

    std::unique_ptr<ProjectClaim> claim(const QString &path, ProjectClaim::IfOpenElsewhere ifOpen);
    void comeForward();
    // Over the window, once it is shown.
    void tellOpenTwice();

    bool PromptToSave();
    bool SaveProject();
    void saveAs();
    void openProject();
    void returnToMainMenu();
    void showAbout();

    // Changes to the tasks, to take back and make again; its clean state is
    // the file as last loaded or saved.
    QUndoStack *m_history;
    ProjectRecovery *m_recovery;
    ProgressPanel *m_progress;
    QFrame *m_line;
    QFrame *m_buttons;
    QPushButton *m_cmdNew;
    QPushButton *m_cmdEditTask;
    QPushButton *m_cmdRemoveTasks;
    TaskFilter *m_filter = nullptr;
    std::unique_ptr<ChangeApplier> m_applier;
    std::unique_ptr<ListCommands> m_listCommands;
    std::unique_ptr<TaskClipboard> m_clipboard;
    // Follows the file on disk: reloads or merges what others change there.
    FileSync *m_fileSync = nullptr;
    bool m_projectLoaded = false;
    bool m_projectDirty = false;
    // The open project's claim, so that opening it again brings this window
    // forward.
    std::unique_ptr<ProjectClaim> m_claim;
};
