// The welcome window's offer, at start-up, of the unsaved changes that
// outlived their program.
#include "ui/welcome/frmProjects.h"

#include "document/ProjectDocument.h"
#include "recovery/RecoveryRecord.h"
#include "shell/AppPaths.h"
#include "ui/controls/ProjectFiles.h"
#include "ui/controls/Prompts.h"
#include "ui/project/ProjectRecovery.h"

#include <QFileInfo>

void frmProjects::OfferRecoveredProjects()
{
    for (const RecoveryRecord &record : UnclaimedRecords()) {
        if (!record.problem.isEmpty()) {
            SetAsideWithMessage(this, record, record.problem);
            continue;
        }
        const QMessageBox::StandardButton answer = AskToRecover(this, record);
        // This record and the rest are offered again at the next start.
        if (answer == QMessageBox::Cancel)
            return;
        if (answer != QMessageBox::Yes) {
            DeclineRecord(this, record);
            continue;
        }
        // One project window at a time: the other records wait for their
        // projects to be opened, or for the next start.
        if (StampOf(record.projectPath).exists)
            openProject(record.projectPath, &record);
        else
            saveRecoveredAs(record);
        return;
    }
}

// A record whose project file is gone becomes a project under a new name.
void frmProjects::saveRecoveredAs(const RecoveryRecord &record)
{
    ProjectDocument document;
    if (const RecoveredProject read = ReadRecord(record, document); !read.result) {
        SetAsideWithMessage(this, record, read.result.message());
        return;
    }
    const QString chosen = Prompts::chooseFile(
        this, ProjectFiles::request(Prompts::FileRequest::Mode::Save, tr("Save Recovered Project as...")));
    // Cancelled: the record stays, and is offered again at the next start.
    if (chosen.isEmpty())
        return;
    // Noted in the record first, as the project window saves: a crash after
    // the save never offers the record again.
    const auto noteSave = [&record](const QString &target, const FileStamp &stamp) {
        if (record.claim)
            (void)record.claim->noteSave(target, stamp);
    };
    if (const Result saved = document.SaveToFile(chosen, WriteMode::Replace, noteSave); !saved) {
        if (record.claim)
            record.claim->forgetSave();
        Prompts::tell(this, tr("Project Not Saved"), saved.message(), QMessageBox::Critical);
        return;
    }
    RemoveRecordFiles(record);
    openProject(chosen);
}
