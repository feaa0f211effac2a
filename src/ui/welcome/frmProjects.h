#pragma once

#include <QWidget>

class ListControl;
struct RecoveryRecord;
class QCheckBox;
class QLineEdit;

// The welcome window: creates a project by name, opens one listed from the
// projects folder or chosen anywhere with Open (Ctrl+O), hands it to a new
// project window and closes itself. F1 shows the users guide.
// Created afresh each time it is shown; deletes itself when closed.
class frmProjects final : public QWidget
{
    Q_OBJECT

public:
    frmProjects();

    // At start-up: offers back the unsaved changes that a crash or a kill
    // left of projects no running program has open.
    void OfferRecoveredProjects();

private:
    void buildControls();
    void ListProjects();
    void openListedProject(int row);
    void createProject();
    // With a record the user accepted, the project opens with its changes.
    void openProject(const QString &path, const RecoveryRecord *accepted = nullptr);
    void saveRecoveredAs(const RecoveryRecord &record);
    void tellAboutPassedOverFolder(const QString &passedOver);
    void chooseProject();

    QLineEdit *m_txtProjectName = nullptr;
    QCheckBox *m_chkDefault = nullptr;
    ListControl *m_lstProjects = nullptr;
    // Listed files whose names are not UTF-8, which cannot be opened.
    QStringList m_undecodable;
};
