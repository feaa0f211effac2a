#pragma once

#include "document/ProjectMerge.h"

#include <QDialog>
#include <optional>
#include <span>
#include <vector>

class QButtonGroup;
class QTableWidget;

// The differences a merge does not settle by itself, one row each with this
// window's version and the file's side by side, and for each the user's
// choice: keep mine, keep theirs, or keep both (the default). Everything is
// reached by keyboard: the arrows move among the conflicts, Alt+M, Alt+T
// and Alt+B choose for the current one, Enter accepts and Esc cancels.
class frmMergeConflicts final : public QDialog
{
    Q_OBJECT

public:
    frmMergeConflicts(std::span<const MergeConflict> conflicts, QWidget *parent);

    // One choice a conflict, in their order.
    const std::vector<ConflictChoice> &choices() const { return m_choices; }

    // Shows the dialog; nothing when the user cancelled it.
    static std::optional<std::vector<ConflictChoice>> ask(QWidget *parent, std::span<const MergeConflict> conflicts);

private:
    void showChoiceOf(int row);
    void choose(ConflictChoice choice);

    QTableWidget *m_table;
    QButtonGroup *m_keep;
    std::vector<ConflictChoice> m_choices;
};
