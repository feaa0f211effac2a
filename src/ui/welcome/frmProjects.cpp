#include "ui/welcome/frmProjects.h"

#include "document/FileProblem.h"
#include "document/NewProject.h"
#include "document/ProjectFormat.h"
#include "document/ProjectName.h"
#include "shell/AppPaths.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/OneLineTextValidator.h"
#include "ui/controls/ProjectFiles.h"
#include "ui/controls/Prompts.h"
#include "ui/controls/Twips.h"
#include "ui/controls/UsersGuide.h"
#include "ui/controls/WindowLook.h"
#include "ui/project/ProjectRecovery.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/NameRefusal.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTimer>

#include <memory>

namespace {

void identify(QWidget *control, const QString &objectName, const QString &accessibleName)
{
    control->setObjectName(objectName);
    control->setAccessibleName(accessibleName);
}

// A folder as the user reads it: native separators, none at the end.
QString shownFolder(QString folder)
{
    if (folder.endsWith(PathSeparator()))
        folder.chop(PathSeparator().size());
    return QDir::toNativeSeparators(folder);
}

// A plain top-level widget reads as a mere filler to a screen reader; the
// welcome window is a window like the project window.
QAccessibleInterface *welcomeWindowInterface(const QString &, QObject *object)
{
    auto *window = qobject_cast<frmProjects *>(object);
    return window ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

} // namespace

frmProjects::frmProjects()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint)
{
    static const bool accessibleWindowInstalled = (QAccessible::installFactory(welcomeWindowInterface), true);
    Q_UNUSED(accessibleWindowInstalled);
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("frmProjects"));
    setWindowTitle(tr("Taskmere - Welcome"));
    applyProgramLook(*this);

    buildControls();
    setFixedSize(Twips::rect(0, 0, 5220, 5430, Twips::perPixel(this)).size());
    setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), screen()->availableGeometry()));
    ListProjects();
    m_txtProjectName->setFocus();

    // Told once, over the window once it is shown, and never again this run.
    if (const QString passedOver = TakePassedOverProjectsFolder(); !passedOver.isEmpty())
        QTimer::singleShot(0, this, [this, passedOver] { tellAboutPassedOverFolder(passedOver); });
}

void frmProjects::tellAboutPassedOverFolder(const QString &passedOver)
{
    Prompts::tell(this, tr("Projects Folder"),
                  tr("The folder \"%1\" beside the program holds projects, but Taskmere cannot write there.\n\n"
                     "Your projects are kept in your own folder \"%2\" instead, and the list shows the projects "
                     "in it. The projects in \"%1\" stay as they are: copy them into your own folder to open "
                     "them from the list.")
                      .arg(shownFolder(passedOver), shownFolder(ProjectsFolder())),
                  QMessageBox::Information);
}

void frmProjects::buildControls()
{
    // Titled once its font is set: a title set first is measured in the
    // default font for nothing.
    auto *frame1 = new QGroupBox(this);
    frame1->setFont(msSansSerifFont(9.75, true));
    frame1->setTitle(tr("Create New Project"));
    identify(frame1, QStringLiteral("Frame1"), frame1->title());
    placeControl(frame1, 120, 120, 4935, 2535);

    auto *label2 = new QLabel(tr("Project Name"), frame1);
    identify(label2, QStringLiteral("Label2"), label2->text());
    label2->setFont(verdanaFont(9.75));
    placeControl(label2, 240, 360, 2655, 255);

    m_txtProjectName = new QLineEdit(frame1);
    identify(m_txtProjectName, QStringLiteral("txtProjectName"), label2->text());
    m_txtProjectName->setFont(msSansSerifFont(9.75));
    m_txtProjectName->setMaxLength(ProjectFormat::MaxProjectNameLength);
    // A line break stays in a pasted name, which is then refused with its reason.
    m_txtProjectName->setValidator(new OneLineTextValidator(m_txtProjectName));
    m_txtProjectName->setToolTip(tr("Enter a name for your new project"));
    label2->setBuddy(m_txtProjectName);
    placeControl(m_txtProjectName, 240, 660, 4440, 330);

    // The list is made between the name box and the check box: Tab follows
    // the order in which controls are made, and a later setTabOrder would
    // leave the list's inner parts behind, where Shift+Tab finds them.
    auto *frame2 = new QGroupBox(this);
    frame2->setFont(frame1->font());
    frame2->setTitle(tr("Open Existing Project"));
    identify(frame2, QStringLiteral("Frame2"), frame2->title());
    placeControl(frame2, 120, 2760, 4935, 2535);

    m_lstProjects = new ListControl(ListControl::Kind::Projects, tr("Available Projects (Double Click to Open)"), frame2);
    identify(m_lstProjects, QStringLiteral("lstProjects"), tr("Available Projects"));
    // The frame's bold title font is not meant for the rows.
    m_lstProjects->setFont(msSansSerifFont(9.75));
    placeControl(m_lstProjects, 240, 360, 4425, 2010);
    connect(m_lstProjects, &ListControl::RowDoubleClicked, this, &frmProjects::openListedProject);

    m_chkDefault = new QCheckBox(tr("Use Default Project To Do List"), frame1);
    identify(m_chkDefault, QStringLiteral("chkDefault"), m_chkDefault->text());
    m_chkDefault->setFont(verdanaFont(9.75));
    m_chkDefault->setToolTip(tr("If checked, default templates will be copied for this project"));
    m_chkDefault->setChecked(true);
    placeControl(m_chkDefault, 270, 1200, 3375, 255);

    auto *cmdNew = new QPushButton(tr("&Create New Project"), frame1);
    identify(cmdNew, QStringLiteral("cmdNew"), tr("Create New Project"));
    cmdNew->setFont(verdanaFont(9.75));
    cmdNew->setToolTip(tr("Create new project with the selected settings"));
    // Pressed with the mouse or Alt+C, never reached with Tab.
    cmdNew->setFocusPolicy(Qt::ClickFocus);
    placeControl(cmdNew, 240, 1680, 4455, 615);
    connect(cmdNew, &QPushButton::clicked, this, &frmProjects::createProject);

    // Beside the list's frame title, in the room above the list: a project
    // kept in another folder opens without a detour through another project.
    auto *cmdOpen = new QPushButton(tr("&Open..."), frame2);
    identify(cmdOpen, QStringLiteral("cmdOpen"), tr("Open Other Project"));
    cmdOpen->setFont(verdanaFont(8));
    cmdOpen->setToolTip(tr("Open a project file from any folder (Ctrl+O)"));
    // Like cmdNew, outside the Tab order: Ctrl+O or Alt+O.
    cmdOpen->setFocusPolicy(Qt::ClickFocus);
    placeControl(cmdOpen, 3345, 15, 1320, 330);
    connect(cmdOpen, &QPushButton::clicked, this, &frmProjects::chooseProject);

    new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this, this, &frmProjects::chooseProject);
    addUsersGuideKey(*this);
}

void frmProjects::ListProjects()
{
    m_lstProjects->Clear();
    m_lstProjects->setToolTip(tr("Projects in %1").arg(shownFolder(ProjectsFolder())));
    const QString pattern = QLatin1String("*") + QLatin1String(ProjectFormat::Extension);
    for (const QString &path : FindFiles(ProjectsFolder(), pattern))
        m_lstProjects->AddRow(FileNameOf(path));
    // A file whose name is not text is still listed, so it is not lost from sight.
    m_undecodable = UndecodableFileNames(ProjectsFolder(), pattern);
    for (const QString &name : m_undecodable)
        m_lstProjects->AddRow(name);
    // The first project is current and selected: Tab to the list, Enter opens it.
    m_lstProjects->SetCurrentRow(0);
}

void frmProjects::openListedProject(int row)
{
    if (row < 0)
        return;
    const QString name = m_lstProjects->RowText(row);
    if (m_undecodable.contains(name)) {
        Prompts::tell(this, tr("Project Not Opened"),
                      FileProblem(QStringLiteral("open"), ProjectsFolder() + name,
                                  tr("Its name is not valid UTF-8 text, which Taskmere cannot open. "
                                     "Rename the file, then open it again.")),
                      QMessageBox::Critical);
        return;
    }
    openProject(ProjectsFolder() + name);
}

void frmProjects::createProject()
{
    const QString projectName = TrimProjectName(m_txtProjectName->text());
    m_txtProjectName->setText(projectName);
    const auto refuse = [this](const NameRefusal &refusal) {
        Prompts::tell(this, refusal.title, refusal.text, refusal.icon);
        m_txtProjectName->selectAll();
        m_txtProjectName->setFocus();
    };
    if (const std::optional<NameRefusal> refusal = RefuseProjectName(projectName)) {
        refuse(*refusal);
        return;
    }
    const Result created = CreateProject(projectName, m_chkDefault->isChecked());
    if (!created) {
        // The name may have been taken since it was checked; the file that took it stays.
        if (const std::optional<NameRefusal> refusal = RefuseProjectName(projectName))
            refuse(*refusal);
        else
            Prompts::tell(this, tr("Project Not Created"), created.message(), QMessageBox::Critical);
        return;
    }
    openProject(ProjectFilePath(projectName));
}

void frmProjects::chooseProject()
{
    const QString chosen = ProjectFiles::chooseToOpen(this);
    if (!chosen.isEmpty())
        openProject(chosen);
}

void frmProjects::openProject(const QString &path, const RecoveryRecord *accepted)
{
    auto project = std::make_unique<frmProject>();
    project->setAttribute(Qt::WA_DeleteOnClose);
    if (accepted)
        project->Recovery().acceptOnLoad(*accepted);
    switch (project->openFile(path)) {
    case frmProject::Opened::Refused:
        // The project window has told the user why; the file may have gone.
        ListProjects();
        return;
    case frmProject::Opened::AlreadyOpen:
        // Its window is in front: the project is open, as the user asked.
        break;
    case frmProject::Opened::Here:
        // Where the user is looking, rather than wherever the window manager puts it.
        placeCentredOver(*project, *this);
        project.release()->show();
        break;
    }
    close();
}
