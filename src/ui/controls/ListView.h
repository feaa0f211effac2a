#pragma once

#include <QTableView>

// A flat, row-oriented view whose first column may hold check boxes. It
// reports the user's check toggles and double clicks by row; changes made
// through the model alone report nothing.
//
// The keyboard works on whole rows, as in a file list: Tab leaves the list,
// Home/End and PgUp/PgDn move between rows (Shift extends the selection),
// Enter on the current row is the twin of a double click, and Space ticks
// the current row's box. The current row carries one focus frame across its
// whole width, so a command's row is always marked.
//
// A screen reader is served by Qt's own accessible table; the model's
// accessible description tells each row's state ("done", "not done"). The
// view tells the reader of its current row when it gains the focus and
// when that row's state changes.
class ListView final : public QTableView
{
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);

    // Shows or hides the column titles.
    void setHeaderHidden(bool hidden);
    // Lets the user drag the selected rows to another place, shown by a line
    // between the rows; the move itself is left to whoever hears RowsDropped.
    void setRowsDraggable();

signals:
    // The user toggled the row's check box; the model already holds the new state.
    void CheckClicked(int row);
    // The row under a double click, or -1 when it hit no row; also the
    // current row when Enter is pressed. A double click on a check box
    // toggles it and is not a row double click.
    void RowDoubleClicked(int row);
    // Selected rows were dropped before the row at that index (the row
    // count when below the last row).
    void RowsDropped(int beforeRow);

protected:
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event = nullptr) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    QRegion visualRegionForSelection(const QItemSelection &selection) const override;

private:
    // Ticks or clears the box in that cell, reporting it as a user toggle;
    // false when the cell holds no box.
    bool toggleCheckBox(const QModelIndex &checkBox);
    bool toggleCurrentCheckBox(QKeyEvent *event);
    QRect rowRect(int row) const;
    void announceCurrentCell();
    void announceCell(const QModelIndex &index);

    bool m_checkBoxTookDoubleClick = false;
    // The column of the current row's cell a screen reader was last told has the focus.
    int m_toldColumn = -1;
};
