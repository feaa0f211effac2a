#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QModelIndexList>

class ListView;

// What a screen reader learns of a ListView: a table of the model's cells in
// which a check column's cells are check boxes, ticked or clear, that the
// reader can toggle as Space does. Qt's own table reports them as plain
// cells, and its bridge to the desktop's accessibility bus drops the state
// of a clear one, so a clear box read as an empty cell.
//
// Children are numbered as QTableView numbers them in its focus and
// selection events: row by row, a row of column headers first and a row
// header before each row's cells; the corner before them all has no
// interface.
class AccessibleListView final : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit AccessibleListView(ListView *view);
    ~AccessibleListView() override;

    // Makes every ListView speak through this interface; later calls change nothing.
    static void install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    QAccessibleInterface *caption() const override { return nullptr; }
    QAccessibleInterface *summary() const override { return nullptr; }
    QAccessibleInterface *cellAt(int row, int column) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

private:
    ListView *view() const;
    QModelIndexList selectedIndexes() const;
    QAccessibleInterface *makeChild(int row, int column) const;
    void announceCheckStates(const QAccessibleTableModelChangeEvent &event) const;

    // Children made so far, by index; a reader keeps hold of what it was given.
    mutable QHash<int, QAccessible::Id> m_children;
};
