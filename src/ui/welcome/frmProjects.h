#pragma once

#include <QWidget>

class ListControl;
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

private:
    void buildControls();
    void ListProjects();
    void openListedProject(int row);
    void createProject();
    void openProject(const QString &path);
    void tellAboutPassedOverFolder(const QString &passedOver);
    void chooseProject();

    QLineEdit *m_txtProjectName = nullptr;
    QCheckBox *m_chkDefault = nullptr;
    ListControl *m_lstProjects = nullptr;
    // Listed files whose names are not UTF-8, which cannot be opened.
    QStringList m_undecodable;
};
