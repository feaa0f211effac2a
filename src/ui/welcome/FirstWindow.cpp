#include "ui/welcome/FirstWindow.h"

#include "ui/controls/Prompts.h"
#include "ui/project/frmProject.h"
#include "ui/welcome/frmProjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <memory>

namespace {

void tellNotOpened(QWidget *window, const QStringList &files)
{
    QStringList shown;
    for (const QString &file : files)
        shown.append(QDir::toNativeSeparators(file));
    Prompts::tell(window, QCoreApplication::translate("FirstWindow", "Projects Not Opened"),
                  QCoreApplication::translate("FirstWindow",
                                              "Taskmere shows one project at a time, the first one named when it "
                                              "starts. These were not opened:\n\n%1\n\n"
                                              "Open them one by one with Open Project (Ctrl+O).")
                      .arg(shown.join(QLatin1Char('\n'))),
                  QMessageBox::Information);
}

} // namespace

bool showFirstWindow(const QStringList &projectFiles)
{
    QWidget *first = nullptr;
    if (!projectFiles.isEmpty()) {
        auto project = std::make_unique<frmProject>();
        project->setAttribute(Qt::WA_DeleteOnClose);
        // A file that cannot be opened has been refused with its reason by now.
        switch (project->openFile(projectFiles.constFirst())) {
        case frmProject::Opened::Here:
            first = project.release();
            break;
        case frmProject::Opened::AlreadyOpen:
            if (projectFiles.size() > 1)
                tellNotOpened(nullptr, projectFiles.mid(1));
            return false;
        case frmProject::Opened::Refused:
            break;
        }
    }
    if (!first) {
        auto *welcome = new frmProjects;
        // Records of unsaved changes a crash left are offered once the welcome
        // window is up, so each question has a window to stand over.
        QTimer::singleShot(0, welcome, &frmProjects::OfferRecoveredProjects);
        first = welcome;
    }
    first->show();
    if (projectFiles.size() > 1) {
        // Over the window, once it is on the screen.
        QTimer::singleShot(0, first, [first, others = projectFiles.mid(1)] { tellNotOpened(first, others); });
    }
    return true;
}
