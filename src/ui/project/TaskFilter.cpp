#include "ui/project/TaskFilter.h"

#include "document/FindFolding.h"
#include "document/ProjectDocument.h"
#include "ui/controls/ListControl.h"
#include "ui/controls/Twips.h"
#include "ui/project/FindBar.h"

#include <algorithm>

namespace {

// Room between the list and the find box below it.
constexpr int FindBarGapTwips = 60;

} // namespace

TaskFilter::TaskFilter(QWidget &area, ListControl &list, const std::unique_ptr<ProjectDocument> &document)
    : QObject(&area), m_list(list), m_document(document), m_findBar(new FindBar(&area))
{
    m_findBar->hide();
    connect(m_findBar, &FindBar::textChanged, this, &TaskFilter::applyFilter);
    connect(m_findBar, &FindBar::goToMatches, this, &TaskFilter::goToFirstMatch);
    connect(m_findBar, &FindBar::closeRequested, this, &TaskFilter::closeFind);
}

bool TaskFilter::findOpen() const
{
    return m_findBar->isVisible();
}

void TaskFilter::openFind()
{
    if (!findOpen()) {
        // Folded now, so that each key typed only searches.
        foldTaskTexts();
        m_findBar->show();
        emit findShownOrHidden();
    }
    m_findBar->focusBox();
}

void TaskFilter::closeFind()
{
    m_findBar->hide();
    m_findBar->clear();
    m_folded.reset();
    emit findShownOrHidden();
    m_list.setFocus(Qt::OtherFocusReason);
    m_list.ShowCurrentAndSelectedRows();
}

void TaskFilter::setHideDone(bool hide)
{
    if (hide == m_hideDone)
        return;
    m_hideDone = hide;
    applyFilter();
    emit hideDoneChanged(hide);
}

void TaskFilter::goToFirstMatch()
{
    const int row = m_list.FirstShownRow();
    if (row < 0)
        return;
    m_list.SetCurrentRow(row);
    m_list.setFocus(Qt::OtherFocusReason);
}

void TaskFilter::tasksChanged()
{
    // The texts follow every change while the find box is open.
    if (findOpen())
        foldTaskTexts();
    else
        m_folded.reset();
    if (m_list.IsFiltering())
        applyFilter();
}

void TaskFilter::foldTaskTexts()
{
    if (m_document) {
        m_folded.emplace(*m_document);
        m_foldedRowsVersion = m_list.RowsVersion();
    } else {
        m_folded.reset();
    }
}

QString TaskFilter::findText() const
{
    return findOpen() ? m_findBar->text() : QString();
}

bool TaskFilter::searching() const
{
    return m_folded && !m_foldedNeedle.empty();
}

bool TaskFilter::matchesFind(int row) const
{
    if (!searching())
        return true;
    // The list mirrors the document, so a row's number is its task's place;
    // a found row is shown either way, so only the others ask for the task.
    const quint32 place = quint32(row);
    return std::binary_search(m_found.begin(), m_found.end(), place) || !m_folded->Folded(place, m_list.RowData(row));
}

void TaskFilter::listShownTasks(int rowCount, std::vector<int> &shownRows) const
{
    const auto kept = [&](int row) { return !m_hideDone || m_list.CellCheck(row, 1) != 1; };
    if (searching() && m_foldedRowsVersion == m_list.RowsVersion()) {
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

void TaskFilter::applyFilter()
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
    if (needle.isEmpty() && !m_hideDone)
        m_list.SetRowFilter({});
    else
        m_list.SetRowFilter([this](int rowCount, std::vector<int> &shownRows) { listShownTasks(rowCount, shownRows); });
    showFindCount();
}

void TaskFilter::showFindCount()
{
    m_findBar->setCount(m_list.ShownRowCount(), m_list.RowCount());
}

void TaskFilter::revealRow(int row)
{
    if (!m_list.IsFiltering())
        return;
    m_list.RefreshRowFilter();
    if (!m_list.RowShown(row) && !m_findBar->text().isEmpty())
        m_findBar->clear();
    if (!m_list.RowShown(row) && m_hideDone)
        setHideDone(false);
}

QString TaskFilter::filterNote() const
{
    const QString needle = findText();
    QString note = tr("Filtered: %1 of %2 tasks shown").arg(m_list.ShownRowCount()).arg(m_list.RowCount());
    if (!needle.isEmpty())
        note += tr(", containing \"%1\"").arg(needle);
    if (m_hideDone)
        note += tr(", done tasks hidden");
    return note;
}

QString TaskFilter::hiddenDoneNote() const
{
    if (!m_hideDone)
        return QString();
    const int done = m_list.CheckedRowCount();
    return done == 1 ? tr("1 done task hidden") : tr("%1 done tasks hidden").arg(done);
}

void TaskFilter::placeFindBar()
{
    if (!findOpen())
        return;
    // The list gives up the room the box takes at its bottom.
    const int gap = Twips::toPixels(FindBarGapTwips, Twips::perPixel(&m_list));
    const int height = m_findBar->sizeHint().height();
    QRect list = m_list.geometry();
    list.setHeight(std::max(0, list.height() - height - gap));
    m_list.setGeometry(list);
    m_findBar->setGeometry(list.left(), list.bottom() + 1 + gap, list.width(), height);
}
