/*
 * Presents a ListView to screen readers as a table whose children are made on demand. child()
 * decodes a flat index into a row and column, builds a Cell or HeaderCell, registers it with
 * QAccessible and caches its id in m_children. Cells hold persistent model indexes, so they follow
 * rows that move; modelChange() files surviving cells under their new index and drops the rest,
 * while a data change only announces check states. Parts look everything up through the view on
 * each call and keep no model values of their own.
 */
#include "ui/controls/AccessibleListView.h"

#include "ui/controls/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

namespace {

// A cell's place among the table's children; row or column -1 for the
// headers before the cells.
int childIndex(int row, int column, int columnCount)
{
    // With 3 columns each table row spans 4 children: the header row is 0 to 3, with 0 the corner
    // (-1, -1). Cell (1, 2) is 2 * 4 + 2 + 1 = 11, and child() inverts this as 11 / 4 - 1 = 1 and
    // 11 % 4 - 1 = 2.
    return (row + 1) * (columnCount + 1) + column + 1;
}

// What the table hands out: cells and headers, each knowing its place.
class ListViewPart : public QAccessibleInterface
{
public:
    explicit ListViewPart(ListView *view) : m_view(view) {}

    ListView *view() const { return m_view; }
    // Valid parts only.
    virtual int indexInTable() const = 0;

    // Parts are not QObjects and have no children; every lookup by position goes through the table
    // reached by parent().
    QObject *object() const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_view); }
    QAccessibleInterface *child(int) const override { return nullptr; }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    // Names come from the model and cannot be changed through a reader.
    void setText(QAccessible::Text, const QString &) override {}

protected:
    // Reads the model without a check, so it is called only for valid parts, whose view has a
    // model.
    int columnCount() const { return m_view->model()->columnCount(); }

    // A guarded pointer: once the view is destroyed it reads null, which makes every part invalid
    // instead of dangling.
    QPointer<ListView> m_view;
};

// A column's title, or the header before a row (hidden in every list).
class HeaderCell final : public ListViewPart
{
public:
    HeaderCell(ListView *view, Qt::Orientation orientation, int section)
        : ListViewPart(view), m_orientation(orientation), m_section(section)
    {
    }

    // A header part is valid only while its section still exists; after rows or columns are
    // removed, a section past the header's count makes it invalid.
    bool isValid() const override { return m_view && m_view->model() && m_section < header()->count(); }
    int indexInTable() const override
    {
        // Column headers fill the first table row and a row header starts each row: with 3
        // columns, column 2's header is index 3 and row 1's header is index 8.
        return m_orientation == Qt::Horizontal ? childIndex(-1, m_section, columnCount())
                                               : childIndex(m_section, -1, columnCount());
    }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid() || type != QAccessible::Name)
            return {};
        return m_view->model()->headerData(m_section, m_orientation).toString();
    }
    QRect rect() const override
    {
        if (!isValid() || !header()->isVisible())
            return {};
        // Positions come from the header's viewport and are turned into screen coordinates, the
        // frame readers expect; a hidden header reports no area.
        const QHeaderView *headerView = header();
        const int start = headerView->sectionViewportPosition(m_section);
        const int length = headerView->sectionSize(m_section);
        const QRect local = m_orientation == Qt::Horizontal ? QRect(start, 0, length, headerView->height())
                                                            : QRect(0, start, headerView->width(), length);
        return local.translated(headerView->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override
    {
        return m_orientation == Qt::Horizontal ? QAccessible::ColumnHeader : QAccessible::RowHeader;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || !header()->isVisible();
        return state;
    }

private:
    QHeaderView *header() const
    {
        return m_orientation == Qt::Horizontal ? m_view->horizontalHeader() : m_view->verticalHeader();
    }

    Qt::Orientation m_orientation;
    int m_section;
};

// One cell of a row. A cell that holds a check box is that check box, and
// toggling it ticks or clears the row as Space does.
class Cell final : public ListViewPart, public QAccessibleTableCellInterface, public QAccessibleActionInterface
{
public:
    // The index is kept persistent, so the cell follows its row when rows above it are inserted or
    // removed and turns invalid when its own row goes.
    Cell(ListView *view, const QModelIndex &index) : ListViewPart(view), m_index(index) {}

    bool isValid() const override { return m_view && m_index.isValid(); }
    int indexInTable() const override { return childIndex(m_index.row(), m_index.column(), columnCount()); }
    // The action interface is offered only while the index is checkable, so a reader finds a
    // toggle on check-box cells alone.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface *>(this);
        if (type == QAccessible::ActionInterface && isCheckBox())
            return static_cast<QAccessibleActionInterface *>(this);
        return nullptr;
    }
    QString text(QAccessible::Text type) const override
    {
        if (!isValid() || type != QAccessible::Name)
            return {};
        const QString shown = m_index.data().toString();
        // A box without a text of its own is named by its column, as a
        // labelled check box is; its state says whether it is ticked.
        if (shown.isEmpty() && isCheckBox())
            return m_index.model()->headerData(m_index.column(), Qt::Horizontal).toString();
        return shown;
    }
    QRect rect() const override
    {
        if (!isValid() || !m_view->isVisible())
            return {};
        // The view's rectangle for the index is in viewport coordinates and is moved to the
        // screen.
        return m_view->visualRect(m_index).translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override { return isCheckBox() ? QAccessible::CheckBox : QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        // States mirror the model's flags for this index; selection comes from the view's
        // selection model, and focus from the view's current index while the view has focus.
        const Qt::ItemFlags flags = m_index.flags();
        state.disabled = !flags.testFlag(Qt::ItemIsEnabled);
        state.selectable = flags.testFlag(Qt::ItemIsSelectable);
        state.focusable = flags.testFlag(Qt::ItemIsSelectable);
        state.selected = isSelected();
        state.focused = m_view->hasFocus() && m_view->currentIndex() == m_index;
        // Scrolled out of the list's sight.
        state.invisible = !m_view->isVisible() || !m_view->viewport()->rect().intersects(m_view->visualRect(m_index));
        state.checkable = isCheckBox();
        // Only Qt::Checked reads as ticked; a partly checked box reads as clear.
        state.checked = isCheckBox() && m_index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return state;
    }

    bool isSelected() const override { return isValid() && m_view->selectionModel()->isSelected(m_index); }
    QList<QAccessibleInterface *> columnHeaderCells() const override { return headerCells(Qt::Horizontal); }
    QList<QAccessibleInterface *> rowHeaderCells() const override { return headerCells(Qt::Vertical); }
    int columnIndex() const override { return m_index.column(); }
    int rowIndex() const override { return m_index.row(); }
    // A list has no spans: each cell covers one row and one column.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // The table is the view's registered interface, the same one parent() returns.
    QAccessibleInterface *table() const override { return parent(); }

    QStringList actionNames() const override { return {toggleAction()}; }
    void doAction(const QString &name) override
    {
        // A press is what a click on the box does: a toggle.
        if (isValid() && (name == toggleAction() || name == pressAction()))
            m_view->toggleCheckBox(m_index);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // Decided from the model's flags on every call, so a cell becomes a check box or a plain cell
    // as those flags change.
    bool isCheckBox() const { return m_index.flags().testFlag(Qt::ItemIsUserCheckable); }
    QList<QAccessibleInterface *> headerCells(Qt::Orientation orientation) const
    {
        const bool horizontal = orientation == Qt::Horizontal;
        QAccessibleInterface *list = table();
        // Nothing is reported while that header is hidden; otherwise the header is fetched by its
        // index through the table, so it is the same cached part the table hands out.
        if (!isValid() || !list || (horizontal ? m_view->horizontalHeader() : m_view->verticalHeader())->isHidden())
            return {};
        return {list->child(horizontal ? childIndex(-1, m_index.column(), columnCount())
                                       : childIndex(m_index.row(), -1, columnCount()))};
    }

    QPersistentModelIndex m_index;
};

// Qt asks installed factories for an interface for any object; this one answers only for a
// ListView and returns null for every other class.
QAccessibleInterface *listViewInterface(const QString &, QObject *object)
{
    auto *view = qobject_cast<ListView *>(object);
    return view ? new AccessibleListView(view) : nullptr;
}

} // namespace

AccessibleListView::AccessibleListView(ListView *view)
    : QAccessibleWidget(view, QAccessible::Table)
{
}

AccessibleListView::~AccessibleListView()
{
    // Interfaces registered in child() live in QAccessible's registry until deleted, so the table
    // deletes each of them itself when it goes.
    for (const QAccessible::Id id : std::as_const(m_children))
        QAccessible::deleteAccessibleInterface(id);
}

void AccessibleListView::install()
{
    // The function-local static runs the install once per process; the comma expression only gives
    // it a value to hold.
    static const bool installed = (QAccessible::installFactory(listViewInterface), true);
    Q_UNUSED(installed);
}

void *AccessibleListView::interface_cast(QAccessible::InterfaceType type)
{
    // Only the table interface is added here; everything else, such as the widget's own name and
    // state, comes from QAccessibleWidget.
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

int AccessibleListView::childCount() const
{
    // One extra row holds the column headers and one extra column the row headers: a model of 3
    // rows and 2 columns gives 4 * 3 = 12 children, the corner included.
    return view()->model() ? (rowCount() + 1) * (columnCount() + 1) : 0;
}

QAccessibleInterface *AccessibleListView::child(int index) const
{
    if (index < 0 || index >= childCount())
        return nullptr;
    // A cached part is returned again, so one index always maps to one interface object across
    // events and later queries.
    if (const auto made = m_children.constFind(index); made != m_children.cend())
        return QAccessible::accessibleInterface(made.value());
    const int perRow = columnCount() + 1;
    // Index 0, the corner, decodes to row and column -1; makeChild gives it no part, so nothing is
    // cached for it.
    QAccessibleInterface *part = makeChild(index / perRow - 1, index % perRow - 1);
    if (part)
        m_children.insert(index, QAccessible::registerAccessibleInterface(part));
    return part;
}

QAccessibleInterface *AccessibleListView::makeChild(int row, int column) const
{
    if (row >= 0 && column >= 0)
        return new Cell(view(), view()->model()->index(row, column));
    if (column >= 0)
        return new HeaderCell(view(), Qt::Horizontal, column);
    if (row >= 0)
        return new HeaderCell(view(), Qt::Vertical, row);
    return nullptr;
}

int AccessibleListView::indexOfChild(const QAccessibleInterface *child) const
{
    // The argument may be any interface a reader holds; parts of another view, or whose row or
    // section is gone, give -1.
    const auto *part = dynamic_cast<const ListViewPart *>(child);
    return part && part->view() == view() && part->isValid() ? part->indexInTable() : -1;
}

QAccessibleInterface *AccessibleListView::childAt(int x, int y) const
{
    // A reader passes screen coordinates, which are mapped into the viewport, where indexAt works;
    // only cells are found this way, never headers.
    const QModelIndex index = view()->indexAt(view()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
}

QAccessibleInterface *AccessibleListView::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    // The current index is the focused cell whether or not the view has focus; an invalid one
    // gives no child.
    return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
}

QAccessibleInterface *AccessibleListView::cellAt(int row, int column) const
{
    // Out-of-range positions give no part, so a stale row or column from a reader makes no
    // interface.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    return child(childIndex(row, column, columnCount()));
}

int AccessibleListView::selectedCellCount() const
{
    return int(selectedIndexes().size());
}

QList<QAccessibleInterface *> AccessibleListView::selectedCells() const
{
    QList<QAccessibleInterface *> cells;
    // Each selected index becomes its cached part, made now if it was never asked for.
    for (const QModelIndex &index : selectedIndexes())
        cells.append(cellAt(index.row(), index.column()));
    return cells;
}

QString AccessibleListView::columnDescription(int column) const
{
    return view()->model() ? view()->model()->headerData(column, Qt::Horizontal).toString() : QString();
}

QString AccessibleListView::rowDescription(int row) const
{
    return view()->model() ? view()->model()->headerData(row, Qt::Vertical).toString() : QString();
}

int AccessibleListView::selectedColumnCount() const
{
    return int(selectedColumns().size());
}

int AccessibleListView::selectedRowCount() const
{
    return int(selectedRows().size());
}

int AccessibleListView::columnCount() const
{
    return view()->model() ? view()->model()->columnCount() : 0;
}

int AccessibleListView::rowCount() const
{
    return view()->model() ? view()->model()->rowCount() : 0;
}

QList<int> AccessibleListView::selectedColumns() const
{
    QList<int> columns;
    if (const QItemSelectionModel *selection = view()->selectionModel()) {
        // QItemSelectionModel lists only columns whose every row is selected, and rows whose every
        // column is selected.
        for (const QModelIndex &index : selection->selectedColumns())
            columns.append(index.column());
    }
    return columns;
}

QList<int> AccessibleListView::selectedRows() const
{
    QList<int> rows;
    if (const QItemSelectionModel *selection = view()->selectionModel()) {
        for (const QModelIndex &index : selection->selectedRows())
            rows.append(index.row());
    }
    return rows;
}

bool AccessibleListView::isColumnSelected(int column) const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    return selection && selection->isColumnSelected(column);
}

bool AccessibleListView::isRowSelected(int row) const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    return selection && selection->isRowSelected(row);
}

bool AccessibleListView::selectRow(int row)
{
    // No row is selected when the view allows no selection. In single selection the row replaces
    // the current selection, otherwise it joins it; the Rows flag widens index (row, 0) to the
    // whole row.
    if (row < 0 || row >= rowCount() || view()->selectionMode() == QAbstractItemView::NoSelection)
        return false;
    const QItemSelectionModel::SelectionFlags how = view()->selectionMode() == QAbstractItemView::SingleSelection
                                                        ? QItemSelectionModel::ClearAndSelect
                                                        : QItemSelectionModel::Select;
    view()->selectionModel()->select(view()->model()->index(row, 0), how | QItemSelectionModel::Rows);
    return true;
}

bool AccessibleListView::unselectRow(int row)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Deselecting only removes from the selection, so it needs no check of the selection mode.
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

// A list selects whole rows, never a column on its own.
bool AccessibleListView::selectColumn(int)
{
    return false;
}

bool AccessibleListView::unselectColumn(int)
{
    return false;
}

void AccessibleListView::modelChange(QAccessibleTableModelChangeEvent *event)
{
    // A data change moves no rows or columns, so the cache stays as it is and only check boxes in
    // the changed range are announced.
    if (event->modelChangeType() == QAccessibleTableModelChangeEvent::DataChanged) {
        announceCheckStates(*event);
        return;
    }
    // Cells move with their rows; a cell whose row went goes too, and
    // headers are made afresh when next asked for.
    QHash<int, QAccessible::Id> kept;
    // Each cached cell re-reads its persistent index, so a cell whose row moved is filed under its
    // new table index: with 3 columns, a cell at (1, 0) pushed down one row moves from 9 to 13.
    // Header parts and cells of removed rows are deleted.
    for (auto made = m_children.cbegin(); made != m_children.cend(); ++made) {
        const auto *cell = dynamic_cast<const Cell *>(QAccessible::accessibleInterface(made.value()));
        if (cell && cell->isValid())
            kept.insert(cell->indexInTable(), made.value());
        else
            QAccessible::deleteAccessibleInterface(made.value());
    }
    m_children.swap(kept);
}

// A reader hears a box ticked or cleared only when told; boxes it was never
// given need no word.
void AccessibleListView::announceCheckStates(const QAccessibleTableModelChangeEvent &event) const
{
    // Only parts already cached are looked at, and only check boxes whose row and column fall
    // within the event's range, both ends included.
    QList<QAccessibleInterface *> boxes;
    for (const QAccessible::Id id : std::as_const(m_children)) {
        QAccessibleInterface *part = QAccessible::accessibleInterface(id);
        const QAccessibleTableCellInterface *cell = part ? part->tableCellInterface() : nullptr;
        if (cell && part->role() == QAccessible::CheckBox && cell->rowIndex() >= event.firstRow()
            && cell->rowIndex() <= event.lastRow() && cell->columnIndex() >= event.firstColumn()
            && cell->columnIndex() <= event.lastColumn())
            boxes.append(part);
    }
    // The state passed names which flag changed, checked; the reader then reads the box's own
    // state to learn whether it is now ticked or clear.
    QAccessible::State checked;
    checked.checked = true;
    for (QAccessibleInterface *box : boxes) {
        QAccessibleStateChangeEvent changed(box, checked);
        QAccessible::updateAccessibility(&changed);
    }
}

ListView *AccessibleListView::view() const
{
    // The factory makes this interface only for a ListView, so the widget is always one.
    return static_cast<ListView *>(widget());
}

QModelIndexList AccessibleListView::selectedIndexes() const
{
    const QItemSelectionModel *selection = view()->selectionModel();
    // A view without a selection model has nothing selected.
    return selection ? selection->selectedIndexes() : QModelIndexList();
}
