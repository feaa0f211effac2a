#include "ui/controls/ListControl.h"

#include "ui/controls/ListPrinter.h"
#include "ui/controls/ListView.h"
#include "ui/controls/ShownRowsModel.h"
#include "ui/controls/TaskListModel.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Callers number the list's columns from 1, the check column first.
constexpr int kCheckColumnNumber = 1;
constexpr int kDoneWidth = 75;
constexpr int kDescriptionWidth = 600;

} // namespace

ListControl::ListControl(Kind kind, const QString &title, QWidget *parent)
    : QWidget(parent)
    , m_model(new TaskListModel(kind == Kind::Tasks ? TaskListModel::Columns::CheckAndText
                                                    : TaskListModel::Columns::TextOnly,
                                this))
    , m_shown(new ShownRowsModel(this))
    , m_view(new ListView(this))
{
    // Counted as the rows are about to change, so that a filter asked about
    // the changed rows already sees a new version.
    const auto rowsChanging = [this] { ++m_rowsVersion; };
    connect(m_model, &QAbstractItemModel::rowsAboutToBeInserted, this, rowsChanging);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this, rowsChanging);
    connect(m_model, &QAbstractItemModel::rowsAboutToBeMoved, this, rowsChanging);
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, rowsChanging);
    m_shown->setSourceModel(m_model);
    m_view->setModel(m_shown);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    if (kind == Kind::Tasks) {
        m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The window's layout sizes the description column itself.
        m_view->setHeaderHidden(false);
        m_view->setColumnWidth(0, kDoneWidth);
        m_view->setColumnWidth(1, kDescriptionWidth);
        m_view->setAccessibleName(title.isEmpty() ? tr("Tasks") : title);
        m_shown->setRowsMovable(true);
        m_view->setRowsDraggable();
    } else {
        m_view->setSelectionMode(QAbstractItemView::SingleSelection);
        m_view->setHeaderHidden(true);
        auto *label = new QLabel(title, this);
        label->setBuddy(m_view);
        layout->addWidget(label);
        m_view->setAccessibleName(title);
    }
    layout->addWidget(m_view);
    // The list takes part in its window's tab order as the view it holds.
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_view);

    // The view counts the rows it shows; callers count every row.
    connect(m_view, &ListView::CheckClicked, this, [this](int row) { emit CheckClicked(m_shown->sourceRow(row)); });
    connect(m_view, &ListView::RowsDropped, this, &ListControl::RowsDropped);
    connect(m_view, &ListView::RowDoubleClicked, this,
            [this](int row) { emit RowDoubleClicked(row < 0 ? row : m_shown->sourceRow(row)); });
}

ListControl::~ListControl() = default;

void ListControl::Clear()
{
    m_model->clear();
}

void ListControl::ReserveRows(std::size_t count)
{
    m_model->reserveRows(count);
}

int ListControl::AddRow(const QString &rowText)
{
    const QByteArray utf8 = rowText.toUtf8();
    return m_model->appendRow(QUtf8StringView(utf8));
}

int ListControl::AddRow(QUtf8StringView rowText)
{
    return m_model->appendRow(rowText);
}

int ListControl::AddRow(QUtf8StringView lastColumnText, int check, qint32 rowData)
{
    return m_model->appendRow(lastColumnText, check, rowData);
}

int ListControl::RowCount() const
{
    return m_model->rowCount();
}

int ListControl::CurrentRow() const
{
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    return current.isValid() ? m_shown->sourceRow(current.row()) : -1;
}

QModelIndex ListControl::shownCell(int row, int column) const
{
    return m_shown->index(m_shown->shownRow(row), column);
}

void ListControl::SetCurrentRow(int row)
{
    QItemSelectionModel *selection = m_view->selectionModel();
    if (row < 0 || row >= RowCount() || m_shown->shownRow(row) < 0) {
        selection->clearCurrentIndex();
        return;
    }
    // Making the selected current row current again keeps the user's
    // selection (a toggle by Space reports its row, which the window then
    // makes current); otherwise the row is made current and selected alone,
    // as a click would.
    if (row == CurrentRow() && RowSelected(row))
        return;
    const QModelIndex cell = shownCell(row, m_model->textColumn());
    selection->setCurrentIndex(cell, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(cell);
}

bool ListControl::RowSelected(int row) const
{
    const int shown = m_shown->shownRow(row);
    return shown >= 0 && m_view->selectionModel()->isRowSelected(shown, QModelIndex());
}

std::vector<int> ListControl::SelectedRows() const
{
    // Gathered range by range, then sorted: ranges may overlap or come in
    // any order, and a few chosen rows among 100,000 cost only themselves.
    std::vector<int> rows;
    const int shownCount = m_shown->rowCount();
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection()) {
        for (int row = std::max(range.top(), 0); row <= range.bottom() && row < shownCount; ++row)
            rows.push_back(m_shown->sourceRow(row));
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ListControl::ShowCurrentAndSelectedRows()
{
    int firstSelected = -1;
    for (const QItemSelectionRange &range : m_view->selectionModel()->selection()) {
        if (firstSelected < 0 || range.top() < firstSelected)
            firstSelected = range.top();
    }
    // The current row last: when both do not fit, it is the one in sight.
    const QModelIndex current = m_view->selectionModel()->currentIndex();
    for (const int row : {firstSelected, current.isValid() ? current.row() : -1}) {
        if (row >= 0 && row < m_shown->rowCount())
            m_view->scrollTo(m_shown->index(row, 0));
    }
}

int ListControl::TopRow() const
{
    const QModelIndex top = m_view->indexAt(QPoint(0, 0));
    return top.isValid() ? m_shown->sourceRow(top.row()) : -1;
}

void ListControl::ShowRowAtTop(int row)
{
    if (const QModelIndex cell = shownCell(row, 0); cell.isValid())
        m_view->scrollTo(cell, QAbstractItemView::PositionAtTop);
}

qint32 ListControl::RowData(int row) const
{
    return m_model->rowData(row);
}

void ListControl::SetRowData(int row, qint32 value)
{
    m_model->setRowData(row, value);
}

int ListControl::CellCheck(int row, int column) const
{
    return column == kCheckColumnNumber ? m_model->check(row) : 0;
}

void ListControl::SetCellCheck(int row, int column, int state)
{
    if (column == kCheckColumnNumber)
        m_model->setCheck(row, state);
}

int ListControl::CheckedRowCount() const
{
    return m_model->checkedCount();
}

QString ListControl::CellText(int row, int column) const
{
    return column == m_model->textColumn() + 1 ? m_model->text(row) : QString();
}

void ListControl::SetCellText(int row, int column, const QString &text)
{
    if (column == m_model->textColumn() + 1)
        m_model->setText(row, text);
}

QString ListControl::RowText(int row) const
{
    if (row < 0 || row >= RowCount())
        return {};
    // The check column has no text: its part of the row text is empty.
    return m_model->hasCheckColumn() ? QLatin1Char('|') + m_model->text(row) : m_model->text(row);
}

void ListControl::RemoveRow(int row)
{
    m_model->eraseRow(row);
}

void ListControl::RemoveRows(std::span<const int> ascendingRows)
{
    const auto firstRemoved = std::find_if(ascendingRows.begin(), ascendingRows.end(),
                                           [this](int row) { return row >= 0 && row < RowCount(); });
    if (firstRemoved == ascendingRows.end())
        return;
    const int nextRow = *firstRemoved;
    m_model->eraseRows(ascendingRows);
    // The user goes on from where the removal was, yet a second Remove
    // finds nothing chosen that the user did not pick.
    const int current = m_shown->nearestShownRow(nextRow);
    if (current < 0)
        return;
    const QModelIndex cell = m_shown->index(current, m_model->textColumn());
    m_view->selectionModel()->setCurrentIndex(cell, QItemSelectionModel::Clear);
    m_view->scrollTo(cell);
}

void ListControl::RestoreRows(std::span<const PlacedRow> rows)
{
    if (rows.empty())
        return;
    m_model->insertRows(rows);
    std::vector<int> restored;
    restored.reserve(rows.size());
    for (const PlacedRow &placed : rows)
        restored.push_back(placed.row);
    SelectRows(restored);
}

void ListControl::SelectRows(std::span<const int> ascendingRows)
{
    SelectRows(ascendingRows, ascendingRows.empty() ? -1 : ascendingRows.front());
}

void ListControl::SelectRows(std::span<const int> ascendingRows, int currentRow)
{
    QItemSelectionModel *selection = m_view->selectionModel();
    const int lastColumn = m_model->columnCount() - 1;
    // Neighbouring shown rows make one range, so the selection stays small;
    // hidden rows are never selected.
    QItemSelection rows;
    int rangeFirst = -1;
    int rangeLast = -1;
    const auto closeRange = [&] {
        if (rangeFirst >= 0)
            rows.append(QItemSelectionRange(m_shown->index(rangeFirst, 0), m_shown->index(rangeLast, lastColumn)));
    };
    for (const int row : ascendingRows) {
        const int shown = m_shown->shownRow(row);
        if (shown < 0)
            continue;
        if (shown != rangeLast + 1 || rangeFirst < 0) {
            closeRange();
            rangeFirst = shown;
        }
        rangeLast = shown;
    }
    closeRange();
    const QModelIndex current = shownCell(currentRow, m_model->textColumn());
    if (!current.isValid() && rows.isEmpty()) {
        selection->clear();
        return;
    }
    selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    selection->select(rows, QItemSelectionModel::ClearAndSelect);
    if (current.isValid())
        m_view->scrollTo(current);
}

void ListControl::ArrangeRows(std::span<const qint32> places, std::span<const qint32> from)
{
    m_model->arrangeRows(places, from);
}

void ListControl::SetRowFilter(RowFilter filter)
{
    keepSelectionWhile([&] { m_shown->setFilter(std::move(filter)); });
}

void ListControl::RefreshRowFilter()
{
    if (m_shown->isFiltering())
        keepSelectionWhile([this] { m_shown->refilter(); });
}

bool ListControl::IsFiltering() const
{
    return m_shown->isFiltering();
}

int ListControl::ShownRowCount() const
{
    return m_shown->rowCount();
}

bool ListControl::RowShown(int row) const
{
    return m_shown->shownRow(row) >= 0;
}

int ListControl::FirstShownRow() const
{
    return m_shown->sourceRow(0);
}

int ListControl::ShownIndexOf(int row) const
{
    return m_shown->shownRow(row);
}

int ListControl::RowAtShownIndex(int index) const
{
    return m_shown->sourceRow(index);
}

std::vector<int> ListControl::ShownRows() const
{
    const int count = m_shown->rowCount();
    std::vector<int> rows;
    rows.resize(size_t(count));
    for (int shown = 0; shown < count; ++shown)
        rows[size_t(shown)] = m_shown->sourceRow(shown);
    return rows;
}

template <typename Change>
void ListControl::keepSelectionWhile(Change &&change)
{
    const int current = CurrentRow();
    const std::vector<int> selected = SelectedRows();
    change();
    // A current row the filter hides hands its place to the nearest shown
    // row, which is not selected for it: commands act on what was picked.
    int nextCurrent = current;
    if (current >= 0 && m_shown->shownRow(current) < 0)
        nextCurrent = m_shown->sourceRow(m_shown->nearestShownRow(current));
    SelectRows(selected, nextCurrent);
}

int ListControl::ColumnWidth(int column) const
{
    return m_view->columnWidth(column - 1);
}

void ListControl::SetColumnWidth(int column, int pixels)
{
    m_view->setColumnWidth(column - 1, pixels);
}

void ListControl::SetPrintTitle(const QString &title)
{
    m_printTitle = title;
}

void ListControl::SetPrintSubTitle(const QString &subTitle)
{
    m_printSubTitle = subTitle;
}

void ListControl::SetPrintFilterNote(const QString &note)
{
    m_printFilterNote = note;
}

Result ListControl::PrintList(QPrinter &printer) const
{
    // While filtered the printout holds the rows in sight, and says so.
    const std::vector<int> rows = m_shown->isFiltering() ? ShownRows() : std::vector<int>();
    return ListPrinter(*m_model, m_printTitle, m_printSubTitle, m_shown->isFiltering() ? &rows : nullptr,
                       m_printFilterNote)
        .print(printer);
}

ListControl::BulkLoad::BulkLoad(ListControl &list)
    : m_list(list)
{
    m_list.m_model->beginBulkLoad();
}

ListControl::BulkLoad::~BulkLoad()
{
    m_list.m_model->endBulkLoad();
}
