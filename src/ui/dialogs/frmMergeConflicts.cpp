/*
 * Builds the conflict window: a read-only three-column table with one row per conflict, mine and
 * theirs side by side, and three radio buttons that edit the choice of whichever row is current.
 * m_choices starts as Keep Both for every conflict and is the only record of the answers; the Keep
 * column repeats it as text. Making a row current checks the button for that row's choice, and
 * checking a button writes the choice back to the current row, so the two signals keep table,
 * buttons and vector in step. ask runs the dialog modally and hands back the choices only when it
 * was accepted.
 */
#include "ui/dialogs/frmMergeConflicts.h"

#include "ui/controls/WindowLook.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Column indices of the table, also used as the header's section numbers when their resize modes
// are set.
enum Column { Mine, Theirs, Keep };

// One side's version as the table shows it: every field that can differ.
QString versionText(const MergeConflict &conflict, const std::optional<TaskContent> &version)
{
    // A side with no version reads as removed, whatever kind of conflict it is.
    if (!version)
        return frmMergeConflicts::tr("(removed)");
    // A project-name conflict carries the name in description, so details and done are left out.
    if (conflict.kind == MergeConflict::Kind::ProjectName)
        return frmMergeConflicts::tr("Project name: %1").arg(version->description);
    QString text = version->description;
    if (!version->details.isEmpty())
        text += QLatin1Char('\n') + version->details;
    // Only done equal to 1 reads as Done; 0 or any other value shows Not done.
    text += QLatin1Char('\n') + (version->done == 1 ? frmMergeConflicts::tr("Done") : frmMergeConflicts::tr("Not done"));
    return text;
}

QString choiceText(ConflictChoice choice)
{
    switch (choice) {
    case ConflictChoice::KeepMine:
        return frmMergeConflicts::tr("Mine");
    case ConflictChoice::KeepTheirs:
        return frmMergeConflicts::tr("Theirs");
    case ConflictChoice::KeepBoth:
        break;
    }
    // KeepBoth, and any value outside the three cases, fall through to Both.
    return frmMergeConflicts::tr("Both");
}

QTableWidgetItem *readOnlyItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    // Without ItemIsEditable a cell cannot be edited even apart from the table's NoEditTriggers.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

// m_choices gets one KeepBoth per conflict, as many as the table has rows, so a row index is also
// an index into m_choices.
frmMergeConflicts::frmMergeConflicts(std::span<const MergeConflict> conflicts, QWidget *parent)
    : QDialog(parent), m_table(new QTableWidget(int(conflicts.size()), 3, this)), m_keep(new QButtonGroup(this)),
      m_choices(conflicts.size(), ConflictChoice::KeepBoth)
{
    applyProgramLook(*this);
    setWindowTitle(tr("Conflicting Changes"));

    auto *intro = new QLabel(tr("These were changed both here (mine) and in the other version (theirs). Choose what "
                                "to keep for each. Keeping both adds theirs as a new task right after mine."),
                             this);
    intro->setWordWrap(true);
    intro->setBuddy(m_table);

    m_table->setHorizontalHeaderLabels({tr("Mine"), tr("Theirs"), tr("Keep")});
    m_table->setAccessibleName(tr("Conflicts"));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the choices instead of walking its cells.
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(true);
    m_table->horizontalHeader()->setSectionResizeMode(Mine, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Theirs, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(Keep, QHeaderView::ResizeToContents);
    for (int row = 0; row < int(conflicts.size()); ++row) {
        const MergeConflict &conflict = conflicts[std::size_t(row)];
        m_table->setItem(row, Mine, readOnlyItem(versionText(conflict, conflict.mine)));
        m_table->setItem(row, Theirs, readOnlyItem(versionText(conflict, conflict.theirs)));
        // Every row starts as Both, the same value m_choices starts with.
        m_table->setItem(row, Keep, readOnlyItem(choiceText(ConflictChoice::KeepBoth)));
    }
    m_table->resizeRowsToContents();

    auto *choice = new QGroupBox(tr("Keep for the selected conflict"), this);
    auto *choiceLayout = new QHBoxLayout(choice);
    const auto addChoice = [&](const QString &caption, ConflictChoice value) {
        auto *button = new QRadioButton(caption, choice);
        button->setAccessibleName(QString(caption).remove(QLatin1Char('&')));
        // The button's id is the choice's integer value, so button(int(choice)) in showChoiceOf
        // and ConflictChoice(id) in the handler below convert both ways.
        m_keep->addButton(button, int(value));
        choiceLayout->addWidget(button);
    };
    addChoice(tr("Keep &Mine"), ConflictChoice::KeepMine);
    addChoice(tr("Keep &Theirs"), ConflictChoice::KeepTheirs);
    addChoice(tr("Keep &Both"), ConflictChoice::KeepBoth);
    choiceLayout->addStretch();
    connect(m_keep, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // idToggled also fires for the button being unchecked; acting only on the checked one
        // records each change once. A check made by showChoiceOf writes the row's own choice back
        // unchanged.
        if (checked)
            choose(ConflictChoice(id));
    });
    // Only the new row is used, so moving between columns of one row re-checks the same button.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { showChoiceOf(row); });

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Enter presses it; Alt+M belongs to Keep Mine.
    buttons->button(QDialogButtonBox::Ok)->setText(tr("Merge"));
    buttons->button(QDialogButtonBox::Ok)->setAccessibleName(tr("Merge"));
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(tr("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(m_table, 1);
    layout->addWidget(choice);
    layout->addWidget(buttons);
    resize(760, 440);

    m_table->setFocus();
    // Making row 0 current fires currentCellChanged, which checks Keep Both; with no conflicts no
    // button is checked, and choose ignores any toggle because currentRow is -1.
    if (!conflicts.empty())
        m_table->setCurrentCell(0, Mine);
}

void frmMergeConflicts::showChoiceOf(int row)
{
    // Ignores -1, which the table reports when it has no current cell.
    if (row < 0 || std::size_t(row) >= m_choices.size())
        return;
    m_keep->button(int(m_choices[std::size_t(row)]))->setChecked(true);
}

void frmMergeConflicts::choose(ConflictChoice choice)
{
    const int row = m_table->currentRow();
    if (row < 0 || std::size_t(row) >= m_choices.size())
        return;
    m_choices[std::size_t(row)] = choice;
    // Keeps the Keep column showing the same choice as m_choices.
    m_table->item(row, Keep)->setText(choiceText(choice));
}

std::optional<std::vector<ConflictChoice>> frmMergeConflicts::ask(QWidget *parent, std::span<const MergeConflict> conflicts)
{
    frmMergeConflicts dialog(conflicts, parent);
    // A cancelled or closed dialog gives nullopt; otherwise the choices are copied out before the
    // dialog goes out of scope.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choices();
}
