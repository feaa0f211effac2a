#pragma once

#include <QTableView>

// A flat, row-oriented view whose first column may hold check boxes. It
// reports the user's check toggles and double clicks by row; changes made
// through the model alone report nothing.
class ListView final : public QTableView
{
    Q_OBJECT

public:
    explicit ListView(QWidget *parent = nullptr);

    // Shows or hides the column titles.
    void setHeaderHidden(bool hidden);

signals:
    // The user toggled the row's check box; the model already holds the new state.
    void CheckClicked(int row);
    // The row under a double click, or -1 when it hit no row. A double click
    // on a check box toggles it and is not a row double click.
    void RowDoubleClicked(int row);

protected:
    using QTableView::edit;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_checkBoxTookDoubleClick = false;
};
