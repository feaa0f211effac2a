#pragma once

#include "ui/controls/PlacedRow.h"

#include <QAbstractTableModel>
#include <QUtf8StringView>
#include <span>
#include <string>
#include <vector>

// The rows of a list: one text, a check state and a 32-bit number each.
// Every row's text lives in one shared UTF-8 buffer, so 100,000 rows cost a
// few megabytes and a QString is made only for the rows the view paints.
// Rows are numbered from 0; model columns from 0 as Qt numbers them.
class TaskListModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    // CheckAndText: "Done" (a check box) and "Description". TextOnly: one
    // text column without a header.
    enum class Columns { CheckAndText, TextOnly };

    explicit TaskListModel(Columns columns, QObject *parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // The view's way in: a user toggle of a check box.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool hasCheckColumn() const { return m_columns == Columns::CheckAndText; }
    int textColumn() const { return hasCheckColumn() ? 1 : 0; }

    // Column texts joined by "|": the check column has no text of its own,
    // so only the text column's part is kept. Gives the new row's index.
    int appendRow(QUtf8StringView rowText);
    // A row from its parts: the text column's text, its check state (only 1
    // ticks) and its data. Gives the new row's index.
    int appendRow(QUtf8StringView text, int check, qint32 data);
    // Room for this many rows in all, and for texts of a typical length.
    void reserveRows(std::size_t count);
    void clear();
    void eraseRow(int row);
    // One pass over the rows and a single reset, however many rows go;
    // one block of rows is one removal instead.
    void eraseRows(std::span<const int> ascendingRows);

    // One pass over the rows and a single reset, however many rows come;
    // one block of rows is one insertion instead. Rows in ascending order
    // of place, no place twice.
    void insertRows(std::span<const PlacedRow> rows);

    // The row at from[i] goes to places[i] (places ascending, `from` the
    // same places in another order); one reset, whatever moves.
    void arrangeRows(std::span<const qint32> places, std::span<const qint32> from);

    // While a bulk load is open, appended rows reach the view in one reset.
    void beginBulkLoad();
    void endBulkLoad();

    QString text(int row) const;
    void setText(int row, const QString &text);
    qint32 rowData(int row) const;
    void setRowData(int row, qint32 data);
    // 1 ticked, 0 clear.
    int check(int row) const;
    void setCheck(int row, int state);
    int checkedCount() const { return m_checkedCount; }

    // Bytes held for row texts, replaced and removed texts included.
    qsizetype textBufferBytes() const { return qsizetype(m_text.size()); }

private:
    struct Row
    {
        quint32 textOffset = 0;
        quint32 textLength = 0;
        qint32 data = 0;
        quint8 checked = 0;
    };
    // The row vector is most of the list's memory at 100,000 rows.
    static_assert(sizeof(Row) <= 16);

    bool validRow(int row) const { return row >= 0 && size_t(row) < m_rows.size(); }
    bool notifyingEachChange() const { return m_bulkLoadDepth == 0; }
    QUtf8StringView rowText(const Row &row) const;
    // A row made from its parts, its text stored and its tick counted.
    Row newRow(const PlacedRow &placed);
    void storeText(Row &row, QUtf8StringView text);
    void forgetText(const Row &row);
    void compactTextIfMostlyDead();

    Columns m_columns;
    std::vector<Row> m_rows;
    std::string m_text;
    size_t m_deadTextBytes = 0;
    int m_checkedCount = 0;
    int m_bulkLoadDepth = 0;
};
