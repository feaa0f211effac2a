#include "ui/project/ProjectRecovery.h"

#include "document/ProjectDocument.h"
#include "recovery/RecoveryWriter.h"
#include "shell/AppPaths.h"
#include "ui/controls/Prompts.h"
#include "ui/project/frmProject.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QUndoStack>
#include <cstdio>
#include <utility>

namespace {

// Each problem once a session: the program works on without a record.
QSet<QString> toldFailures;

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

ProjectRecovery::ProjectRecovery(frmProject &project, QUndoStack &history)
    : QObject(&project), m_project(project), m_history(history), m_writer(new RecoveryWriter)
{
    m_writer->setParent(this);
    connect(&m_history, &QUndoStack::indexChanged, this, &ProjectRecovery::followHistory);
    connect(m_writer, &RecoveryWriter::failed, this, &ProjectRecovery::tellFailure);
    connect(m_writer, &RecoveryWriter::fileChangedBeforeSnapshot, this, [this] {
        if (m_recording) {
            m_waiting = Waiting::Snapshot;
            m_handOver.start();
        }
    });
    // Changes go to the writer once the event that made them is over: the
    // changes of one event go together, and the window never waits.
    m_handOver.setSingleShot(true);
    m_handOver.setInterval(0);
    connect(&m_handOver, &QTimer::timeout, this, &ProjectRecovery::handOver);
    // The test hook: a line on standard error each time changes reach the disk.
    if (qEnvironmentVariableIsSet("TASKMERE_REPORT_RECOVERY")) {
        connect(m_writer, &RecoveryWriter::flushed, this, [](qint64 changes) {
            std::fprintf(stderr, "taskmere: recovery record flushed (%lld changes)\n", changes);
            std::fflush(stderr);
        });
    }
}

Result ProjectRecovery::load(ProjectDocument &document, const QString &path, const TaskRowSink &onTask,
                             FileStamp *readStamp)
{
    m_recovered.reset();
    QWidget *parent = m_project.isVisible() || !QApplication::activeWindow() ? &m_project : QApplication::activeWindow();
    const QList<RecoveryRecord> records = m_accepted ? QList<RecoveryRecord>{*m_accepted} : UnclaimedRecords(path);
    const bool acceptedAlready = m_accepted.has_value();
    m_accepted.reset();
    for (const RecoveryRecord &record : records) {
        if (!record.problem.isEmpty()) {
            SetAsideWithMessage(parent, record, record.problem);
            continue;
        }
        const QMessageBox::StandardButton answer = acceptedAlready ? QMessageBox::Yes : AskToRecover(parent, record);
        // Asked again next time, with the records not asked about yet.
        if (answer == QMessageBox::Cancel)
            break;
        if (answer != QMessageBox::Yes) {
            DeclineRecord(parent, record);
            continue;
        }
        const RecoveredProject read = ReadRecord(record, document);
        if (!read.result) {
            SetAsideWithMessage(parent, record, read.result.message());
            continue;
        }
        if (onTask.expect)
            onTask.expect(std::size_t(document.ChildCount()));
        if (onTask.take)
            document.VisitTaskRows(onTask.take);
        m_recovered = record;
        m_recoveredGoodBytes = read.journalGoodBytes;
        m_recoveredBase = read.base;
        return Result::success();
    }
    return document.LoadFromFile(path, onTask, readStamp);
}

bool ProjectRecovery::loaded(FileStamp &stamp)
{
    m_path = m_project.ProjectFileName;
    m_stopped = false;
    if (!m_recovered) {
        matchesFile(stamp);
        return false;
    }
    // The record of the project open before, if any, goes with its changes.
    removeRecord();
    // Unsaved, and no undo leads back to what the file holds.
    m_history.resetClean();
    m_matchesFile = false;
    m_recording = true;
    stamp = m_recovered->baseStamp;
    m_stamp = stamp;
    m_writer->adopt(*m_recovered, m_recoveredGoodBytes);
    m_recovered.reset();
    return true;
}

QByteArray ProjectRecovery::takeRecoveredBase()
{
    return std::exchange(m_recoveredBase, QByteArray());
}

void ProjectRecovery::noteSave(const QString &savedTo, const FileStamp &stamp)
{
    handOver();
    m_writer->noteSave(savedTo, stamp);
    m_writer->waitUntilWritten();
}

void ProjectRecovery::saveFailed()
{
    m_writer->forgetSave();
}

void ProjectRecovery::matchesFile(const FileStamp &stamp)
{
    m_path = m_project.ProjectFileName;
    m_stamp = stamp;
    m_stopped = false;
    removeRecord();
    m_matchesFile = true;
    m_fileRoot = m_project.XMLProject->CopyRoot();
    m_rootSinceFile.reset();
}

void ProjectRecovery::mergedWith(const FileStamp &stamp)
{
    m_stamp = stamp;
    // After a crash, a file still so stamped is the base a save merges against.
    recordWholeDocument();
}

void ProjectRecovery::dropChanges()
{
    removeRecord();
    m_matchesFile = false;
}

void ProjectRecovery::removeRecord()
{
    m_handOver.stop();
    m_waiting = Waiting::Nothing;
    m_waitingChange = RecordedChange();
    // Also when recording stopped at a failure: what it left goes now.
    m_writer->discard();
    m_recording = false;
}

void ProjectRecovery::acceptOnLoad(const RecoveryRecord &record)
{
    m_accepted = record;
}

void ProjectRecovery::followHistory()
{
    // An emptied history is a new load; the load says what the document is.
    if (m_history.count() == 0 || !m_history.isClean() || !m_project.XMLProject)
        return;
    // Back at the file's tasks, with nothing worth a record. A change made
    // before the hand-over starts a record in the same place instead.
    m_waiting = Waiting::Removal;
    m_waitingChange = RecordedChange();
    m_recording = false;
    m_matchesFile = true;
    m_handOver.start();
    if (SavedRoot root = m_project.XMLProject->CopyRoot(); root == m_fileRoot)
        m_rootSinceFile.reset();
    else
        m_rootSinceFile = std::move(root);
}

void ProjectRecovery::record(const RecordedChange &change)
{
    if (m_stopped)
        return;
    if (m_waiting != Waiting::Snapshot) {
        if (!m_recording) {
            m_waiting = m_matchesFile ? Waiting::FromFile : Waiting::Snapshot;
            if (m_matchesFile && m_rootSinceFile)
                m_waitingChange.setRoot(*m_rootSinceFile);
        } else if (m_waiting == Waiting::Nothing) {
            m_waiting = Waiting::Changes;
        }
        // Copied now: the history may drop the change before the hand-over.
        m_waitingChange.steps.insert(m_waitingChange.steps.end(), change.steps.begin(), change.steps.end());
    }
    startRecording();
}

void ProjectRecovery::recordWholeDocument()
{
    if (m_stopped)
        return;
    m_waiting = Waiting::Snapshot;
    m_waitingChange = RecordedChange();
    startRecording();
}

void ProjectRecovery::startRecording()
{
    m_recording = true;
    m_matchesFile = false;
    m_handOver.start();
}

void ProjectRecovery::waitUntilWritten()
{
    // A file that changed before the record's first snapshot asks, through
    // a queued signal, for a snapshot of the document: written too.
    do {
        handOver();
        m_writer->waitUntilWritten();
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    } while (m_waiting != Waiting::Nothing);
}

void ProjectRecovery::handOver()
{
    switch (m_waiting) {
    case Waiting::Nothing:
        return;
    case Waiting::Changes:
        m_writer->record(std::move(m_waitingChange));
        break;
    case Waiting::FromFile:
        m_writer->startFromFile(m_path, m_stamp, std::move(m_waitingChange));
        break;
    case Waiting::Snapshot:
        // Serialising on this thread is slow for a large project; it happens
        // only when no change of the record can describe the document.
        m_writer->startFromDocument(m_path, m_stamp, m_project.XMLProject->ToBytes());
        break;
    case Waiting::Removal:
        m_writer->discard();
        break;
    }
    m_waiting = Waiting::Nothing;
    m_waitingChange = RecordedChange();
}

void ProjectRecovery::tellFailure(const QString &message)
{
    m_recording = false;
    m_stopped = true;
    m_waiting = Waiting::Nothing;
    m_waitingChange = RecordedChange();
    if (toldFailures.contains(message))
        return;
    toldFailures.insert(message);
    Prompts::tell(&m_project, tr("Unsaved Changes Not Kept Safe"),
                  tr("%1\n\nUntil the project is saved, its unsaved changes cannot be recovered after a crash. "
                     "Taskmere goes on working; save your changes to keep them.")
                      .arg(message),
                  QMessageBox::Warning);
}

QMessageBox::StandardButton AskToRecover(QWidget *parent, const RecoveryRecord &record)
{
    // Short enough to be read out in full; the paths and what each answer
    // does are one click away.
    const FileStamp now = StampOf(record.projectPath);
    const QString name = FileNameOf(record.projectPath);
    const QString question =
        !now.exists ? QObject::tr("Taskmere ended without saving your changes to \"%1\", whose file no longer exists. "
                                  "Would you like to recover them?")
                          .arg(name)
        : now != record.baseStamp ? QObject::tr("Taskmere ended without saving your changes to \"%1\", whose file "
                                                "has changed since. Would you like to recover them?")
                                        .arg(name)
                                  : QObject::tr("Taskmere ended without saving your changes to \"%1\". "
                                                "Would you like to recover them?")
                                        .arg(name);
    QString details = QObject::tr("Project file: %1\nLast change: %2\n\n")
                          .arg(shownPath(record.projectPath), QLocale().toString(record.changedAt, QLocale::LongFormat));
    details += !now.exists ? QObject::tr("Yes saves the changes as a project under a new name that you choose.")
                           : QObject::tr("Yes opens the project with the changes unsaved; its file is not written "
                                         "until you save.");
    details += QObject::tr("\nNo puts the changes in the Trash as a project file (or, where there is no Trash, in "
                           "\"%1\").\nCancel leaves them here and asks again next time.")
                   .arg(shownPath(DeclinedFolder()));
    return Prompts::ask(parent, QObject::tr("Recover Unsaved Changes?"), question,
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, details);
}

void DeclineRecord(QWidget *parent, const RecoveryRecord &record)
{
    ProjectDocument document;
    const RecoveredProject read = ReadRecord(record, document);
    if (!read.result) {
        SetAsideWithMessage(parent, record, read.result.message());
        return;
    }
    QString keptAs;
    if (Result kept = KeepDeclined(record, document, keptAs); !kept)
        Prompts::tell(parent, QObject::tr("Declined Changes Not Kept"),
                      QObject::tr("%1\n\nThe recovery record stays and is offered again next time.").arg(kept.message()),
                      QMessageBox::Warning);
}

void SetAsideWithMessage(QWidget *parent, const RecoveryRecord &record, const QString &problem)
{
    Prompts::tell(parent, QObject::tr("Recovery Record Damaged"), SetAsideDamaged(record, problem), QMessageBox::Warning);
}
