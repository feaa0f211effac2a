// Find and Hide Done Tasks: views of the project window's list that show
// some of the tasks. The progress always counts every task.
#include "ui/project/frmProject.h"

#include "document/FindFolding.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Twips.h"
#include "ui/project/FindBar.h"

#include <QAction>
#include <algorithm>
#include <QUndoStack>

namespace {

// Room between the list and the find box below it.
constexpr int FindBarGapTwips = 60;

} // namespace

void frmProject::buildFindBar()
{
    m_findBar = new FindBar(centralWidget());
    m_findBar->hide();
    connect(m_findBar, &FindBar::textChanged, this, &frmProject::applyTaskFilter);
    connect(m_findBar, &FindBar::goToMatches, this, &frmProject::goToFirstMatch);
    connect(m_findBar, &FindBar::closeRequested, this, &frmProject::closeFind);
    connect(m_history, &QUndoStack::indexChanged, this, &frmProject::tasksChanged);
}

void frmProject::openFind()
{
    if (!m_findBar->isVisible()) {
        // Folded now, so that each key typed only searches.
        foldTaskTexts();
        m_findBar->show();
        applyLayout();
    }
    m_findBar->focusBox();
}

void frmProject::closeFind()
{
    m_findBar->hide();
    m_findBar->clear();
    m_folded.reset();
    applyLayout();
    lstProjects->setFocus(Qt::OtherFocusReason);
    lstProjects->ShowCurrentAndSelectedRows();
}

void frmProject::goToFirstMatch()
{
    const int row = lstProjects->FirstShownRow();
    if (row < 0)
        return;
    lstProjects->SetCurrentRow(row);
    lstProjects->setFocus(Qt::OtherFocusReason);
}

void frmProject::tasksChanged()
{
    // The texts follow every change while the find box is open.
    if (m_findBar->isVisible())
        foldTaskTexts();
    else
        m_folded.reset();
    if (lstProjects->IsFiltering())
        applyTaskFilter();
}

void frmProject::foldTaskTexts()
{
    if (XMLProject) {
        m_folded.emplace(*XMLProject);
        m_foldedRowsVersion = lstProjects->RowsVersion();
    } else {
        m_folded.reset();
    }
}

QString frmProject::findText() const
{
    return m_findBar->isVisible() ? m_findBar->text() : QString();
}

bool frmProject::searching() const
{
    return m_folded && !m_foldedNeedle.empty();
}

bool frmProject::matchesFind(int row) const
{
    if (!searching())
        return true;
    // The list mirrors the document, so a row's number is its task's place;
    // a found row is shown either way, so only the others ask for the task.
    const quint32 place = quint32(row);
    return std::binary_search(m_found.begin(), m_found.end(), place) || !m_folded->Folded(place, lstProjects->RowData(row));
}

void frmProject::listShownTasks(int rowCount, std::vector<int> &shownRows, bool hideDone) const
{
    const auto kept = [&](int row) { return !hideDone || lstProjects->CellCheck(row, 1) != 1; };
    if (searching() && m_foldedRowsVersion == lstProjects->RowsVersion()) {
        // No row has come, gone or moved since the texts were folded, so the
        // places found are the rows to show.
        for (const quint32 place : m_found) {
            const int row = int(place);
            if (row < rowCount && kept(row))
                shownRows.push_back(row);
        }
        return;
    }
    for (int row = 0; row < rowCount; ++row) {
        if (kept(row) && matchesFind(row))
            shownRows.push_back(row);
    }
}

void frmProject::applyTaskFilter()
{
    const QString needle = findText();
    m_foldedNeedle = FindFolding::fold(needle).toStdString();
    if (!m_folded && !m_foldedNeedle.empty())
        foldTaskTexts();
    // One search through the folded texts; the filter then lists what it found.
    if (searching())
        m_found = m_folded->Find(m_foldedNeedle);
    else
        m_found.clear();
    const bool hideDone = m_hideDone->isChecked();
    if (needle.isEmpty() && !hideDone)
        lstProjects->SetRowFilter({});
    else
        lstProjects->SetRowFilter([this, hideDone](int rowCount, std::vector<int> &shownRows) {
            listShownTasks(rowCount, shownRows, hideDone);
        });
    showFindCount();
}

void frmProject::showFindCount()
{
    if (m_findBar)
        m_findBar->setCount(lstProjects->ShownRowCount(), lstProjects->RowCount());
}

void frmProject::revealRow(int row)
{
    if (!lstProjects->IsFiltering())
        return;
    lstProjects->RefreshRowFilter();
    if (!lstProjects->RowShown(row) && !m_findBar->text().isEmpty())
        m_findBar->clear();
    if (!lstProjects->RowShown(row) && m_hideDone->isChecked())
        m_hideDone->setChecked(false);
}

QString frmProject::filterNote() const
{
    const QString needle = findText();
    QString note = tr("Filtered: %1 of %2 tasks shown").arg(lstProjects->ShownRowCount()).arg(lstProjects->RowCount());
    if (!needle.isEmpty())
        note += tr(", containing \"%1\"").arg(needle);
    if (m_hideDone->isChecked())
        note += tr(", done tasks hidden");
    return note;
}

void frmProject::placeFindBar()
{
    if (!m_findBar || !m_findBar->isVisible())
        return;
    // The list gives up the room the box takes at its bottom.
    const int gap = Twips::toPixels(FindBarGapTwips, Twips::perPixel(this));
    const int height = m_findBar->sizeHint().height();
    QRect list = lstProjects->geometry();
    list.setHeight(std::max(0, list.height() - height - gap));
    lstProjects->setGeometry(list);
    m_findBar->setGeometry(list.left(), list.bottom() + 1 + gap, list.width(), height);
}
