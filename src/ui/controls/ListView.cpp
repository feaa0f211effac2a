#include "ui/controls/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>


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

bool ListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Check boxes are toggled by the delegate inside this call, on a click,
    // a double click's second release or the Space key.
    const QPersistentModelIndex cell(index);
    const QVariant stateBefore = cell.data(Qt::CheckStateRole);
    const bool handled = QTableView::edit(index, trigger, event);
    if (handled && event && event->type() == QEvent::MouseButtonDblClick)
        m_checkBoxTookDoubleClick = true;
    if (cell.isValid() && cell.data(Qt::CheckStateRole) != stateBefore)
        emit CheckClicked(cell.row());
    return handled;
}

void ListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (event->key() != Qt::Key_Space || !current.isValid()) {
        QTableView::keyPressEvent(event);
        return;
    }
    if (modifiers == Qt::ControlModifier) {
        // Ctrl+Space picks rows one by one, whichever cell is current.
        if (selectionMode() == ExtendedSelection || selectionMode() == MultiSelection) {
            selectionModel()->select(current, QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
            event->accept();
            return;
        }
    } else if (modifiers == Qt::NoModifier) {
        // Space ticks the current row's box, whichever of its cells is current.
        const QModelIndex checkBox = current.siblingAtColumn(0);
        if (checkBox.flags().testFlag(Qt::ItemIsUserCheckable) && edit(checkBox, AnyKeyPressed, event)) {
            event->accept();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    m_checkBoxTookDoubleClick = false;
    QTableView::mouseDoubleClickEvent(event);
    if (row < 0 || !m_checkBoxTookDoubleClick)
        emit RowDoubleClicked(row);
}
