// The File and Help commands of the project window and the guard through
// which every way of dropping the open document passes.
#include "ui/project/frmProject.h"

#include "ui/controls/ProjectFiles.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/UsersGuide.h"
#include "ui/dialogs/frmAbout.h"
#include "ui/project/FileSync.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/welcome/frmProjects.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QUndoStack>

#include <cstdio>

namespace {

// The test hook: a line on standard error when a window opens a project and
// when it comes forward.
void reportWindow(const QString &what)
{
    if (qEnvironmentVariableIsSet("TASKMERE_REPORT_WINDOWS"))
        std::fprintf(stderr, "taskmere: %s\n", qUtf8Printable(what));
}

} // namespace

bool frmProject::PromptToSave()
{
    if (!m_projectDirty)
        return true;
    const QMessageBox::StandardButton answer =
        Prompts::ask(this, tr("Save Changes?"), tr("Would you like to save your changes to this project?"),
                     QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    switch (answer) {
    case QMessageBox::Yes:
        // A save that failed keeps the changes, so nothing may drop them.
        return SaveProject();
    case QMessageBox::No:
        // The record stays until the changes really go: an Open may still
        // be cancelled or refused, and the project stays open with them.
        m_projectDirty = false;
        return true;
    default:
        return false;
    }
}

bool frmProject::SaveProject()
{
    // What others saved meanwhile is merged in first, and kept.
    if (!XMLProject || !m_fileSync->mergeBeforeSave())
        return false;
    // The record notes the file before it takes the project's place.
    const auto noteSave = [this](const QString &target, const FileStamp &stamp) { m_recovery->noteSave(target, stamp); };
    const Result saved = XMLProject->SaveToFile(ProjectFileName, WriteMode::Replace, noteSave);
    if (!saved) {
        m_recovery->saveFailed();
        Prompts::tell(this, tr("Project Not Saved"), saved.message(), QMessageBox::Critical);
        return false;
    }
    m_projectDirty = false;
    setCaption(false);
    m_history->setClean();
    const FileStamp stamp = StampOf(ProjectFileName);
    m_fileSync->saved(stamp);
    m_recovery->matchesFile(stamp);
    return true;
}

void frmProject::saveAs()
{
    if (!XMLProject)
        return;
    const QString chosen = Prompts::chooseFile(this, ProjectFiles::request(Prompts::FileRequest::Mode::Save, tr("Save Project as...")));
    if (chosen.isEmpty())
        return;
    const QString previous = ProjectFileName;
    ProjectFileName = chosen;
    // Saves keep going to the file the caption names until one succeeds elsewhere.
    if (!SaveProject()) {
        ProjectFileName = previous;
        return;
    }
    // The progress line is named after the file, as a printout made now shows.
    RefreshProgress();
    // Opening the new name finds this window; a window elsewhere that has
    // it open was asked for nothing, and stays.
    m_claim.reset();
    m_claim = claim(ProjectFileName, ProjectClaim::IfOpenElsewhere::OpenHereToo);
}

void frmProject::openProject()
{
    if (!PromptToSave())
        return;
    const QString chosen = ProjectFiles::chooseToOpen(this);
    if (!chosen.isEmpty() && openFile(chosen) == Opened::Here)
        return;
    // The project stays open, so changes the guard was told to drop are
    // still unsaved, as the caption's star says.
    m_projectDirty = !m_history->isClean();
}

frmProject::Opened frmProject::openFile(const QString &path)
{
    std::unique_ptr<ProjectClaim> opening = claim(path, ProjectClaim::IfOpenElsewhere::BringThatForward);
    if (!opening)
        return Opened::AlreadyOpen;
    const QString previous = ProjectFileName;
    ProjectFileName = path;
    m_projectLoaded = false;
    if (!LoadProject()) {
        // A file that cannot be loaded leaves the open project as it was.
        ProjectFileName = previous;
        return Opened::Refused;
    }
    m_claim = std::move(opening);
    reportWindow(QStringLiteral("window opened on ") + ProjectFileName);
    if (m_claim->alsoOpenElsewhere())
        QTimer::singleShot(0, this, &frmProject::tellOpenTwice);
    return Opened::Here;
}

void frmProject::tellOpenTwice()
{
    Prompts::tell(this, tr("Project Open Twice"),
                  tr("\"%1\" is open in another Taskmere as well, which does not answer, so it has been opened "
                     "here too.\n\nClose one of the two windows. If both save, each merges in what the other saved.")
                      .arg(QDir::toNativeSeparators(ProjectFileName)),
                  QMessageBox::Warning);
}

std::unique_ptr<ProjectClaim> frmProject::claim(const QString &path, ProjectClaim::IfOpenElsewhere ifOpen)
{
    std::unique_ptr<ProjectClaim> taken = ProjectClaim::take(path, ifOpen);
    if (taken)
        connect(taken.get(), &ProjectClaim::bringForwardAsked, this, &frmProject::comeForward);
    return taken;
}

void frmProject::comeForward()
{
    // While the project is still opening, the question its opening asks is
    // what the user is to see.
    QWidget *front = isVisible() ? this : QApplication::activeModalWidget();
    if (!front)
        return;
    // A minimised window comes back as it was, maximised or not.
    if (front->isMinimized())
        front->setWindowState(front->windowState() & ~Qt::WindowMinimized);
    front->raise();
    // Asks the window system to activate it (QWindow::requestActivate).
    front->activateWindow();
    reportWindow(QStringLiteral("window on ") + ProjectFileName + QStringLiteral(" brought forward"));
}

void frmProject::returnToMainMenu()
{
    if (!PromptToSave())
        return;
    // The welcome window is shown before this one closes, so the program
    // never finds itself without a window in between.
    auto *welcome = new frmProjects;
    welcome->show();
    if (!close())
        welcome->close();
}

void frmProject::showAbout()
{
    frmAbout about(this);
    about.exec();
}
