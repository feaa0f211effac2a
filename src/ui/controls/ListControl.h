#pragma once

#include "shell/Result.h"
#include "ui/controls/PlacedRow.h"

#include <QString>
#include <QUtf8StringView>
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

class QPrinter;
class TaskListModel;
class ListView;
class ShownRowsModel;

// The multi-column list the windows use: rows numbered from 0, columns from 1.
// A row holds a text per column, a check state for the check column, a 32-bit
// number (RowData) and a selected flag. Rows live in a compact model, so the
// list stays fast with 100,000 rows.
//
// Tasks: column 1 "Done" (check box, no text), column 2 "Description", a
// header, several rows selectable. Projects: one text column, no header, a
// title shown above the rows.
class ListControl final : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Tasks, Projects };

    ListControl(Kind kind, const QString &title, QWidget *parent = nullptr);
    ~ListControl() override;

    void Clear();
    // The column texts joined by "|", column 1 first; a "|" inside the last
    // column's text stays part of that text. Gives the new row's index.
    // Makes room for this many rows in all, so adding them moves nothing.
    void ReserveRows(std::size_t count);
    int AddRow(const QString &rowText);
    int AddRow(QUtf8StringView rowText);
    // A row from its parts, as AddRow, SetCellCheck and SetRowData would
    // make it, without a joined text to split again: for filling a list.
    int AddRow(QUtf8StringView lastColumnText, int check, qint32 rowData);
    int RowCount() const;
    // Grows whenever rows are added, removed or moved, so that what is kept
    // by row number can tell whether it still holds.
    quint64 RowsVersion() const { return m_rowsVersion; }

    // The focused row, or -1 when there is none.
    int CurrentRow() const;
    void SetCurrentRow(int row);
    bool RowSelected(int row) const;
    // Every selected row in ascending order, in one pass over the selection.
    std::vector<int> SelectedRows() const;
    // Scrolls the first selected row and then the current row into sight,
    // so a command about to act on them does not act out of view.
    void ShowCurrentAndSelectedRows();
    // The row at the top of the view (-1 when none is shown), and the view
    // scrolled to put a row there: so a list filled anew shows what it showed.
    int TopRow() const;
    void ShowRowAtTop(int row);

    qint32 RowData(int row) const;
    void SetRowData(int row, qint32 value);
    // Check state 0 (clear) or 1 (ticked) of the check column.
    int CellCheck(int row, int column) const;
    void SetCellCheck(int row, int column, int state);
    // Rows whose check state is 1, kept as rows change.
    int CheckedRowCount() const;
    QString CellText(int row, int column) const;
    void SetCellText(int row, int column, const QString &text);
    QString RowText(int row) const;

    // Later rows move up by one.
    void RemoveRow(int row);
    // Removes the listed rows (ascending, no repeats) in one pass. The row
    // that moves up into the first gap becomes current; no row stays selected.
    void RemoveRows(std::span<const int> ascendingRows);

    // Puts rows back (ascending by index) in one pass, and makes them the
    // selection with the first one current.
    void RestoreRows(std::span<const PlacedRow> rows);
    // Makes exactly these rows (ascending) the selection, the first current.
    void SelectRows(std::span<const int> ascendingRows);
    // The same with the current row given; hidden rows are left out.
    void SelectRows(std::span<const int> ascendingRows, int currentRow);
    // Moves rows: the row at from[i] goes to places[i] (see TaskArrangement).
    void ArrangeRows(std::span<const qint32> places, std::span<const qint32> from);

    // Shows only the rows the filter lists: it appends them, ascending, out
    // of the list's rowCount rows (an empty filter shows all). Row numbers
    // stay those of every row; hidden rows are neither current nor
    // selected. The selection and current row stay where they are shown; a
    // hidden current row hands over to the nearest shown one.
    using RowFilter = std::function<void(int rowCount, std::vector<int> &shownRows)>;
    void SetRowFilter(RowFilter filter);
    // Asks the filter again for the rows to show, after the rows changed.
    void RefreshRowFilter();
    bool IsFiltering() const;
    int ShownRowCount() const;
    bool RowShown(int row) const;
    // The first shown row, or -1 when none is shown.
    int FirstShownRow() const;
    // Every shown row, ascending.
    std::vector<int> ShownRows() const;
    // A shown row's index among the shown rows (-1 when hidden), and the
    // row at such an index (-1 beyond them).
    int ShownIndexOf(int row) const;
    int RowAtShownIndex(int index) const;

    int ColumnWidth(int column) const;
    void SetColumnWidth(int column, int pixels);

    void SetPrintTitle(const QString &title);
    void SetPrintSubTitle(const QString &subTitle);
    // A line under the titles of a filtered printout, saying by what.
    void SetPrintFilterNote(const QString &note);
    // Prints the two title lines and the rows, paginated, black on white.
    Result PrintList(QPrinter &printer) const;

    // Adds many rows with one notification to the view instead of one per row.
    class BulkLoad final
    {
    public:
        explicit BulkLoad(ListControl &list);
        ~BulkLoad();
        BulkLoad(const BulkLoad &) = delete;
        BulkLoad &operator=(const BulkLoad &) = delete;

    private:
        ListControl &m_list;
    };

signals:
    // The row under a double click, negative when it hit no row; also the
    // current row when the user presses Enter in the list.
    void RowDoubleClicked(int row);
    // The user toggled that row's check box; CellCheck gives the new state.
    void CheckClicked(int row);
    // The user dragged the selected rows before the shown row at that index
    // among the shown rows (their count when below the last).
    void RowsDropped(int beforeShownIndex);

private:
    QModelIndex shownCell(int row, int column) const;
    template <typename Change>
    void keepSelectionWhile(Change &&change);

    TaskListModel *m_model;
    ShownRowsModel *m_shown;
    ListView *m_view;
    QString m_printTitle;
    QString m_printSubTitle;
    QString m_printFilterNote;
    quint64 m_rowsVersion = 0;
};
