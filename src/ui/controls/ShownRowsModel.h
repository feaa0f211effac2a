#pragma once

#include <QAbstractProxyModel>
#include <functional>
#include <vector>

// The rows of a flat list that a filter lets through, in their order. With
// no filter it passes every change on as it comes; with one it keeps only
// the ascending list of shown rows (at most 4 bytes a row), so a new
// filter over 100,000 rows is one pass and one reset.
// Not a QSortFilterProxyModel: measured here at 100,000 rows, its
// invalidateFilter() took 6.5-15.8 s, this model 2-4 ms.
class ShownRowsModel final : public QAbstractProxyModel
{
    Q_OBJECT

public:
    // Appends the source rows to show, ascending, out of the source's
    // rowCount rows: one call for the whole list, so a filter that already
    // knows its rows hands them over without a question per row.
    using Filter = std::function<void(int rowCount, std::vector<int> &shownRows)>;

    explicit ShownRowsModel(QObject *parent = nullptr);

    void setSourceModel(QAbstractItemModel *source) override;
    // An empty filter shows every row. Either way the rows are counted anew.
    void setFilter(Filter filter);
    void refilter();
    bool isFiltering() const { return bool(m_filter); }
    // Rows the user may drag to another place among the rows.
    void setRowsMovable(bool movable) { m_rowsMovable = movable; }

    // The shown row of a source row, or -1 when it is hidden.
    int shownRow(int sourceRow) const;
    int sourceRow(int shownRow) const;
    // The first shown row at or after the source row, else the last one
    // before it; -1 when nothing is shown.
    int nearestShownRow(int sourceRow) const;

    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    // Column titles stay when no row is shown.
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A proxy hands both questions on to its source by default, and the
    // source offers only copying: a drag that cannot move lands nowhere.
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;

private:
    void collectShownRows();
    void passOnDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);

    Filter m_filter;
    std::vector<int> m_shown;
    bool m_rowsMovable = false;
};
