/*
 * Shows a chosen subset of a flat source model's rows, in source order, as a flat list proxy. A
 * filter, when set, fills m_shown with the ascending source rows to show; with none, every source
 * row maps to itself and m_shown stays empty. Source row changes pass on as matching insert,
 * remove and move signals while unfiltered, but as one reset, with the rows collected again, while
 * filtered. shownRow, sourceRow and nearestShownRow translate rows by binary search over m_shown,
 * and the mapping, index, header and dataChanged methods build on them.
 */
#include "ui/controls/ShownRowsModel.h"

#include <algorithm>

ShownRowsModel::ShownRowsModel(QObject *parent)
    : QAbstractProxyModel(parent)
{
}

void ShownRowsModel::setSourceModel(QAbstractItemModel *source)
{
    // The reset brackets the switch, so views never see the new source with an old list of shown
    // rows.
    beginResetModel();
    QAbstractProxyModel::setSourceModel(source);
    // Unfiltered, each change passes on as it is, so selections and the
    // current row move with the rows; filtered, a change in the rows is
    // one reset after which the list puts the selection back.
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &ShownRowsModel::beginResetModel);
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        collectShownRows();
        endResetModel();
    });
    // The begin and end halves must agree. Both test isFiltering, which only a refilter or reset
    // changes, and those cannot run between the two signals.
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex &, int first, int last) {
        if (isFiltering())
            beginResetModel();
        else
            beginInsertRows(QModelIndex(), first, last);
    });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] {
        if (isFiltering()) {
            collectShownRows();
            endResetModel();
        } else {
            endInsertRows();
        }
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex &, int first, int last) {
        if (isFiltering())
            beginResetModel();
        else
            beginRemoveRows(QModelIndex(), first, last);
    });
    connect(source, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (isFiltering()) {
            collectShownRows();
            endResetModel();
        } else {
            endRemoveRows();
        }
    });
    // Source and destination rows are used as they are, which holds because unfiltered rows are
    // the same in both models.
    connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this,
            [this](const QModelIndex &, int first, int last, const QModelIndex &, int destination) {
                if (isFiltering())
                    beginResetModel();
                else
                    beginMoveRows(QModelIndex(), first, last, QModelIndex(), destination);
            });
    connect(source, &QAbstractItemModel::rowsMoved, this, [this] {
        if (isFiltering()) {
            collectShownRows();
            endResetModel();
        } else {
            endMoveRows();
        }
    });
    // Goes through passOnDataChanged, because source row numbers differ from shown ones while
    // filtering.
    connect(source, &QAbstractItemModel::dataChanged, this, &ShownRowsModel::passOnDataChanged);
    connect(source, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged);
    collectShownRows();
    endResetModel();
}

// Setting or clearing the filter always resets the model, even when the same rows stay shown.
void ShownRowsModel::setFilter(Filter filter)
{
    m_filter = std::move(filter);
    refilter();
}

void ShownRowsModel::refilter()
{
    beginResetModel();
    collectShownRows();
    endResetModel();
}

// The filter gets the source row count and an empty vector to fill. It must push source rows in
// ascending order, each from 0 up to count minus 1, because the binary searches below depend on
// it.
void ShownRowsModel::collectShownRows()
{
    m_shown.clear();
    if (!m_filter) {
        // No list of rows while every row is shown.
        m_shown.shrink_to_fit();
        return;
    }
    const int count = sourceModel() ? sourceModel()->rowCount() : 0;
    // Room for every row at once, so a filter over 100,000 rows does not
    // grow the list step by step.
    m_shown.reserve(std::size_t(count));
    // A filter that pushes nothing leaves a filtered model with no rows.
    m_filter(count, m_shown);
    Q_ASSERT(std::is_sorted(m_shown.begin(), m_shown.end()));
    Q_ASSERT(m_shown.empty() || (m_shown.front() >= 0 && m_shown.back() < count));
}

// With shown rows {2, 5, 9}, source row 5 maps to shown row 1, and source row 6, being hidden,
// maps to -1.
int ShownRowsModel::shownRow(int sourceRow) const
{
    if (!isFiltering())
        return sourceRow >= 0 && sourceRow < rowCount() ? sourceRow : -1;
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), sourceRow);
    return found != m_shown.end() && *found == sourceRow ? int(found - m_shown.begin()) : -1;
}

// With shown rows {2, 5, 9}, shown row 1 maps to source row 5. Out-of-range rows give -1.
int ShownRowsModel::sourceRow(int shownRow) const
{
    if (shownRow < 0 || shownRow >= rowCount())
        return -1;
    return isFiltering() ? m_shown[std::size_t(shownRow)] : shownRow;
}

// The shown row at or after sourceRow, else the last shown row. With {2, 5, 9}, source row 6 gives
// 2 and source row 10 gives 2. Unfiltered, the row is clamped into range.
int ShownRowsModel::nearestShownRow(int sourceRow) const
{
    const int count = rowCount();
    if (count == 0)
        return -1;
    if (!isFiltering())
        return std::clamp(sourceRow, 0, count - 1);
    const auto found = std::lower_bound(m_shown.begin(), m_shown.end(), sourceRow);
    return found == m_shown.end() ? count - 1 : int(found - m_shown.begin());
}

QModelIndex ShownRowsModel::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return {};
    // A shown row out of range maps to source row -1, which yields an invalid source index.
    return sourceModel()->index(sourceRow(proxyIndex.row()), proxyIndex.column());
}

QModelIndex ShownRowsModel::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid())
        return {};
    const int row = shownRow(sourceIndex.row());
    return row < 0 ? QModelIndex() : createIndex(row, sourceIndex.column());
}

// A flat list: no children under any index, and only rows and columns in range.
QModelIndex ShownRowsModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ShownRowsModel::parent(const QModelIndex &) const
{
    return {};
}

int ShownRowsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !sourceModel())
        return 0;
    return isFiltering() ? int(m_shown.size()) : sourceModel()->rowCount();
}

int ShownRowsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !sourceModel() ? 0 : sourceModel()->columnCount();
}

Qt::ItemFlags ShownRowsModel::flags(const QModelIndex &index) const
{
    // Without movable rows, the flags are exactly those of the source model.
    const Qt::ItemFlags flags = index.isValid() ? QAbstractProxyModel::flags(index) : Qt::ItemFlags();
    if (!m_rowsMovable)
        return flags;
    // Dropped between rows, never onto one.
    return index.isValid() ? flags | Qt::ItemIsDragEnabled : flags | Qt::ItemIsDropEnabled;
}

// Rows are dragged only to be moved, matching the drop actions.
Qt::DropActions ShownRowsModel::supportedDragActions() const
{
    return supportedDropActions();
}

Qt::DropActions ShownRowsModel::supportedDropActions() const
{
    return m_rowsMovable ? Qt::MoveAction : Qt::IgnoreAction;
}

bool ShownRowsModel::canDropMimeData(const QMimeData *, Qt::DropAction action, int, int, const QModelIndex &) const
{
    // The list moves dropped rows itself; nothing else lands here.
    return m_rowsMovable && action == Qt::MoveAction;
}

// Only the root has children, and only when at least one row is shown.
bool ShownRowsModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() && rowCount() > 0;
}

QVariant ShownRowsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!sourceModel())
        return {};
    // Vertical headers are numbered by shown row, so the section is mapped to its source row;
    // horizontal sections are the same in both models.
    if (orientation == Qt::Vertical)
        return sourceModel()->headerData(sourceRow(section), orientation, role);
    return sourceModel()->headerData(section, orientation, role);
}

// Narrows a source change to the shown rows inside it. With shown rows {2, 5, 9}: a change to
// source rows 4 to 9 becomes shown rows 1 to 2; rows 6 to 8 give first 2 and last 2, but row 9
// lies past 8 so last drops to 1 and nothing is emitted; rows 10 to 12 give first 2, whose source
// row 9 lies before 10, so nothing is emitted.
void ShownRowsModel::passOnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const int first = nearestShownRow(topLeft.row());
    int last = nearestShownRow(bottomRight.row());
    if (first < 0)
        return;
    // A change to hidden rows only touches no shown row.
    if (isFiltering() && sourceRow(last) > bottomRight.row())
        --last;
    if (last < first || sourceRow(first) < topLeft.row())
        return;
    // Columns pass through unchanged, since the proxy keeps the source's columns.
    emit dataChanged(index(first, topLeft.column()), index(last, bottomRight.column()), roles);
}
