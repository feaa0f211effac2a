#include "ui/controls/ListView.h"

#include <QAccessible>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {

// Draws cells without the style's per-cell focus mark: the view marks the
// current row as a whole instead.
class RowFocusDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem withoutFocus(option);
        withoutFocus.state &= ~QStyle::State_HasFocus;
        QStyledItemDelegate::paint(painter, withoutFocus, index);
    }

    // The whole cell of a check box is its target, not only the small box:
    // a click anywhere in it ticks or clears the box as a click on it does.
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const bool mouse = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease
                           || event->type() == QEvent::MouseButtonDblClick;
        const Qt::ItemFlags flags = index.flags();
        if (!mouse || !flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled))
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        const auto *click = static_cast<const QMouseEvent *>(event);
        if (click->button() != Qt::LeftButton || !option.rect.contains(click->position().toPoint()))
            return false;
        // The press and a double click's second press are taken; the release toggles.
        if (event->type() != QEvent::MouseButtonRelease)
            return true;
        const bool ticked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        return model->setData(index, int(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole);
    }
};

bool isHomeOrEnd(const QEvent *event)
{
    if (!event || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent *>(event)->key();
    return key == Qt::Key_Home || key == Qt::Key_End;
}

} // namespace

ListView::ListView(QWidget *parent)
    : QTableView(parent)
{
    // A flat table keeps nothing per row: every row is one line of one
    // height, so 100,000 rows cost no layout of their own.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // A few pixels above the text, so neighbouring check boxes do not touch.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab moves on to the window's next control, never from cell to cell.
    setTabKeyNavigation(false);
    setItemDelegate(new RowFocusDelegate(this));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void ListView::setHeaderHidden(bool hidden)
{
    horizontalHeader()->setHidden(hidden);
    // A list without titles has one column, as wide as the list.
    horizontalHeader()->setStretchLastSection(hidden);
}

bool ListView::toggleCheckBox(const QModelIndex &checkBox)
{
    const Qt::ItemFlags flags = checkBox.flags();
    if (!flags.testFlag(Qt::ItemIsUserCheckable) || !flags.testFlag(Qt::ItemIsEnabled))
        return false;
    const bool ticked = checkBox.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    if (!model()->setData(checkBox, int(ticked ? Qt::Unchecked : Qt::Checked), Qt::CheckStateRole))
        return false;
    emit CheckClicked(checkBox.row());
    return true;
}

bool ListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Check boxes are toggled by the delegate inside this call, on a click
    // or a double click's second release.
    const QPersistentModelIndex cell(index);
    const QVariant stateBefore = cell.data(Qt::CheckStateRole);
    const bool handled = QTableView::edit(index, trigger, event);
    if (handled && event && event->type() == QEvent::MouseButtonDblClick)
        m_checkBoxTookDoubleClick = true;
    if (cell.isValid() && cell.data(Qt::CheckStateRole) != stateBefore)
        emit CheckClicked(cell.row());
    return handled;
}

QModelIndex ListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    const int rows = model() ? model()->rowCount() : 0;
    // Rows are what the keys move between; the cell within the row stays.
    const int column = current.isValid() ? current.column() : (model() ? model()->columnCount() - 1 : 0);
    switch (cursorAction) {
    case MoveHome:
        return rows > 0 ? model()->index(0, column) : QModelIndex();
    case MoveEnd:
        return rows > 0 ? model()->index(rows - 1, column) : QModelIndex();
    case MoveLeft:
    case MoveRight:
        return current;
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

QItemSelectionModel::SelectionFlags ListView::selectionCommand(const QModelIndex &index, const QEvent *event) const
{
    // Home and End with Ctrl go to the same rows as without it, so they
    // select the same way: alone, or with Shift from the anchor on.
    if (selectionMode() == ExtendedSelection && isHomeOrEnd(event)) {
        const Qt::KeyboardModifiers modifiers = static_cast<const QKeyEvent *>(event)->modifiers();
        if (modifiers & Qt::ShiftModifier)
            return QItemSelectionModel::SelectCurrent | QItemSelectionModel::Rows;
        return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTableView::selectionCommand(index, event);
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The keyboard's double click on the current row.
        if (modifiers == Qt::NoModifier && current.isValid()) {
            event->accept();
            emit RowDoubleClicked(current.row());
            return;
        }
        break;
    case Qt::Key_Space:
        if (current.isValid() && toggleCurrentCheckBox(event)) {
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

bool ListView::toggleCurrentCheckBox(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (modifiers == Qt::ControlModifier) {
        // Ctrl+Space picks rows one by one, whichever cell is current.
        if (selectionMode() != ExtendedSelection && selectionMode() != MultiSelection)
            return false;
        selectionModel()->select(current, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    // Space ticks the current row's box, whichever of its cells is current.
    return toggleCheckBox(current.siblingAtColumn(0));
}

void ListView::setRowsDraggable()
{
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    setDragDropOverwriteMode(false);
}

void ListView::dropEvent(QDropEvent *event)
{
    if (dragDropMode() != InternalMove) {
        QTableView::dropEvent(event);
        return;
    }
    const QModelIndex target = indexAt(event->position().toPoint());
    int beforeRow = model()->rowCount();
    if (target.isValid()) {
        const QRect cell = visualRect(target);
        beforeRow = event->position().y() < cell.center().y() ? target.row() : target.row() + 1;
    }
    // The rows are moved by the command; the drag must not remove them as well.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    setState(NoState);
    viewport()->update();
    emit RowsDropped(beforeRow);
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    m_checkBoxTookDoubleClick = false;
    QTableView::mouseDoubleClickEvent(event);
    if (row < 0 || !m_checkBoxTookDoubleClick)
        emit RowDoubleClicked(row);
}

void ListView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || !hasFocus())
        return;
    // A dotted frame round the whole current row, readable on a selected
    // row as on a plain one.
    const bool selected = selectionModel()->isRowSelected(current.row(), current.parent());
    QPainter painter(viewport());
    painter.setPen(QPen(palette().color(selected ? QPalette::HighlightedText : QPalette::Text), 1, Qt::DotLine));
    painter.drawRect(rowRect(current.row()).adjusted(0, 0, -1, -1));
}

void ListView::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // Qt tells a screen reader that the table has the focus after this
    // event, and the reader would then name the list without its current
    // row; the row is told once that is done.
    QMetaObject::invokeMethod(this, &ListView::announceCurrentCell, Qt::QueuedConnection);
}

void ListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    QTableView::dataChanged(topLeft, bottomRight, roles);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() < topLeft.row() || current.row() > bottomRight.row()
        || !(roles.isEmpty() || roles.contains(Qt::AccessibleDescriptionRole)))
        return;
    // A reader speaks a cell when the focus comes to it, and says nothing
    // when the description of the cell it is on changes. So the focus is
    // told to move to the row's other cell, which is read with the row's
    // new state; the next change moves it back.
    const int other = m_toldColumn == 0 ? model()->columnCount() - 1 : 0;
    announceCell(current.siblingAtColumn(m_toldColumn == current.column() ? other : current.column()));
}

void ListView::announceCurrentCell()
{
    announceCell(currentIndex());
}

void ListView::announceCell(const QModelIndex &index)
{
    if (!QAccessible::isActive() || !index.isValid() || !hasFocus())
        return;
    // The cell as the list's own accessible table gives it out, so the event
    // names the very cell a reader holds.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    QAccessibleInterface *cell = table ? table->cellAt(index.row(), index.column()) : nullptr;
    if (!cell)
        return;
    m_toldColumn = index.column();
    QAccessibleEvent event(cell, QAccessible::Focus);
    QAccessible::updateAccessibility(&event);
}

void ListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Qt's table tells a screen reader that the focus went to the new
    // current cell even while the focus is elsewhere: as Find filters the
    // list at each key, the reader would leave the find box for the list.
    // Only a focused list tells it.
    if (hasFocus())
        QTableView::currentChanged(current, previous);
    else
        QAbstractItemView::currentChanged(current, previous);
    // The table has told a reader of the new current cell.
    m_toldColumn = current.column();
    // The frame spans the row, beyond the cells the table repaints itself.
    if (previous.isValid())
        viewport()->update(rowRect(previous.row()));
    if (current.isValid())
        viewport()->update(rowRect(current.row()));
}

QRegion ListView::visualRegionForSelection(const QItemSelection &selection) const
{
    // Working out the rectangle of each of thousands of ranges (every other
    // row selected or restored) costs far more than repainting the rows in
    // sight, which is all a larger region would add.
    constexpr qsizetype ManyRanges = 64;
    if (selection.size() > ManyRanges)
        return QRegion(viewport()->rect());
    return QTableView::visualRegionForSelection(selection);
}

QRect ListView::rowRect(int row) const
{
    return QRect(0, rowViewportPosition(row), viewport()->width(), rowHeight(row));
}
