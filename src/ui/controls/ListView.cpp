#include "ui/controls/ListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyledItemDelegate>

namespace {

// Rows a few pixels taller than their text, so neighbouring check boxes do not touch.
class RowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize hint = QStyledItemDelegate::sizeHint(option, index);
        return {hint.width(), hint.height() + 4};
    }
};

} // namespace

ListView::ListView(QWidget *parent)
    : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setExpandsOnDoubleClick(false);
    // Every row is one line, so the view never measures rows one by one.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    header()->setSectionsMovable(false);
    setItemDelegate(new RowDelegate(this));
}

bool ListView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    // Check boxes are toggled by the delegate inside this call, on a click,
    // a double click's second release or the Space key.
    const QPersistentModelIndex cell(index);
    const QVariant stateBefore = cell.data(Qt::CheckStateRole);
    const bool handled = QTreeView::edit(index, trigger, event);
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
        QTreeView::keyPressEvent(event);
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
    QTreeView::keyPressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    const int row = indexAt(event->position().toPoint()).row();
    m_checkBoxTookDoubleClick = false;
    QTreeView::mouseDoubleClickEvent(event);
    if (row < 0 || !m_checkBoxTookDoubleClick)
        emit RowDoubleClicked(row);
}
