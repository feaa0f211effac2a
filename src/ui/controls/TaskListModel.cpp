#include "ui/controls/TaskListModel.h"

#include <algorithm>
#include <limits>
#include <string_view>

namespace {

// The model's own column of the check box, when it has one.
constexpr int kCheckModelColumn = 0;

// The part of a row text that the text column shows. With a check column
// the text before the first "|" belongs to the check box, which shows no
// text; later bars stay part of the description.
QUtf8StringView textColumnPart(QUtf8StringView rowText, bool hasCheckColumn)
{
    if (!hasCheckColumn)
        return rowText;
    const std::string_view bytes(rowText.data(), size_t(rowText.size()));
    const size_t bar = bytes.find('|');
    if (bar == std::string_view::npos)
        return {};
    return QUtf8StringView(bytes.data() + bar + 1, qsizetype(bytes.size() - bar - 1));
}

} // namespace

TaskListModel::TaskListModel(Columns columns, QObject *parent)
    : QAbstractTableModel(parent)
    , m_columns(columns)
{
}

int TaskListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TaskListModel::columnCount(const QModelIndex &parent) const
{
    // Kept while the list is empty too, so the header keeps its column widths.
    return parent.isValid() ? 0 : textColumn() + 1;
}

QModelIndex TaskListModel::index(int row, int column, const QModelIndex &parent) const
{
    // Qt hashes an index as row * 16 + column + internal id, so the indexes
    // of every other row (a selection after an undo) crowd into a sixteenth
    // of the hash that holds persistent indexes. An id spread over the bits
    // keeps each of thousands of selected rows one probe away.
    constexpr quintptr Spread = quintptr(0x9E3779B97F4A7C15ULL);
    return hasIndex(row, column, parent) ? createIndex(row, column, quintptr(row) * Spread) : QModelIndex();
}

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !validRow(index.row()))
        return {};
    const Row &row = m_rows[size_t(index.row())];
    if (index.column() == textColumn() && role == Qt::DisplayRole) {
        const QUtf8StringView text = rowText(row);
        return QString::fromUtf8(text.data(), text.size());
    }
    if (hasCheckColumn() && index.column() == kCheckModelColumn && role == Qt::CheckStateRole)
        return int(row.checked ? Qt::Checked : Qt::Unchecked);
    // A screen reader speaks the row's text, then this: every cell of a
    // task's row tells whether the task is done.
    if (hasCheckColumn() && role == Qt::AccessibleDescriptionRole)
        return row.checked ? tr("done") : tr("not done");
    return {};
}

bool TaskListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || !validRow(index.row()) || !hasCheckColumn()
        || index.column() != kCheckModelColumn || role != Qt::CheckStateRole)
        return false;
    setCheck(index.row(), value.toInt() == Qt::Checked ? 1 : 0);
    return true;
}

Qt::ItemFlags TaskListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (hasCheckColumn() && index.column() == kCheckModelColumn)
        flags |= Qt::ItemIsUserCheckable;
    return flags;
}

QVariant TaskListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !hasCheckColumn())
        return {};
    if (section == kCheckModelColumn)
        return tr("Done");
    if (section == textColumn())
        return tr("Description");
    return {};
}

int TaskListModel::appendRow(QUtf8StringView rowText)
{
    return appendRow(textColumnPart(rowText, hasCheckColumn()), 0, 0);
}

int TaskListModel::appendRow(QUtf8StringView text, int check, qint32 data)
{
    const int row = int(m_rows.size());
    if (notifyingEachChange())
        beginInsertRows(QModelIndex(), row, row);
    Row added;
    storeText(added, text);
    added.data = data;
    added.checked = hasCheckColumn() && check == 1 ? 1 : 0;
    m_checkedCount += added.checked;
    m_rows.push_back(added);
    if (notifyingEachChange())
        endInsertRows();
    return row;
}

void TaskListModel::reserveRows(std::size_t count)
{
    // Room that is never written to costs no memory, so the estimate of
    // the text may be generous.
    constexpr std::size_t TypicalTextBytes = 32;
    m_rows.reserve(count);
    m_text.reserve(count * TypicalTextBytes);
}

void TaskListModel::clear()
{
    if (notifyingEachChange())
        beginResetModel();
    // Swapped with empty ones so a cleared list gives its memory back.
    std::vector<Row>().swap(m_rows);
    std::string().swap(m_text);
    m_deadTextBytes = 0;
    m_checkedCount = 0;
    if (notifyingEachChange())
        endResetModel();
}

void TaskListModel::eraseRow(int row)
{
    if (!validRow(row))
        return;
    if (notifyingEachChange())
        beginRemoveRows(QModelIndex(), row, row);
    const Row &erased = m_rows[size_t(row)];
    forgetText(erased);
    m_checkedCount -= erased.checked;
    m_rows.erase(m_rows.begin() + row);
    compactTextIfMostlyDead();
    if (notifyingEachChange())
        endRemoveRows();
}

void TaskListModel::eraseRows(std::span<const int> ascendingRows)
{
    if (std::none_of(ascendingRows.begin(), ascendingRows.end(),
                     [this](int row) { return validRow(row); }))
        return;

    // One block of rows (a paste taken back) is one removal to the view.
    const int first = ascendingRows.front();
    const int last = ascendingRows.back();
    if (validRow(first) && validRow(last) && size_t(last - first) + 1 == ascendingRows.size()) {
        if (notifyingEachChange())
            beginRemoveRows(QModelIndex(), first, last);
        for (auto row = m_rows.begin() + first; row != m_rows.begin() + last + 1; ++row) {
            forgetText(*row);
            m_checkedCount -= row->checked;
        }
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        compactTextIfMostlyDead();
        if (notifyingEachChange())
            endRemoveRows();
        return;
    }

    if (notifyingEachChange())
        beginResetModel();
    size_t next = 0;
    size_t kept = 0;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        while (next < ascendingRows.size() && ascendingRows[next] < int(row))
            ++next;
        const Row &current = m_rows[row];
        if (next < ascendingRows.size() && ascendingRows[next] == int(row)) {
            forgetText(current);
            m_checkedCount -= current.checked;
        } else {
            m_rows[kept++] = current;
        }
    }
    m_rows.resize(kept);
    compactTextIfMostlyDead();
    if (notifyingEachChange())
        endResetModel();
}

void TaskListModel::insertRows(std::span<const PlacedRow> rows)
{
    if (rows.empty())
        return;
    // Rows that come in as one block (a paste) are one insertion to the
    // view, which keeps the other rows, their selection and the scroll.
    const int first = rows.front().row;
    if (first >= 0 && size_t(first) <= m_rows.size() && size_t(rows.back().row - first) + 1 == rows.size()) {
        if (notifyingEachChange())
            beginInsertRows(QModelIndex(), first, rows.back().row);
        std::vector<Row> block;
        block.reserve(rows.size());
        for (const PlacedRow &placed : rows)
            block.push_back(newRow(placed));
        m_rows.insert(m_rows.begin() + first, block.begin(), block.end());
        if (notifyingEachChange())
            endInsertRows();
        return;
    }
    if (notifyingEachChange())
        beginResetModel();
    std::vector<Row> merged;
    merged.reserve(m_rows.size() + rows.size());
    size_t kept = 0;
    for (const PlacedRow &placed : rows) {
        while (merged.size() < size_t(placed.row) && kept < m_rows.size())
            merged.push_back(m_rows[kept++]);
        merged.push_back(newRow(placed));
    }
    merged.insert(merged.end(), m_rows.begin() + std::ptrdiff_t(kept), m_rows.end());
    m_rows.swap(merged);
    if (notifyingEachChange())
        endResetModel();
}

TaskListModel::Row TaskListModel::newRow(const PlacedRow &placed)
{
    Row added;
    storeText(added, placed.text);
    added.data = placed.data;
    added.checked = hasCheckColumn() && placed.check == 1 ? 1 : 0;
    m_checkedCount += added.checked;
    return added;
}

void TaskListModel::arrangeRows(std::span<const qint32> places, std::span<const qint32> from)
{
    const auto outside = [this](qint32 place) { return !validRow(place); };
    if (places.empty() || places.size() != from.size() || std::any_of(places.begin(), places.end(), outside)
        || std::any_of(from.begin(), from.end(), outside))
        return;
    // A block moved within a run of places (as Alt+Up and Alt+Down move one
    // row) is a move to the view, which keeps its rows laid out; anything
    // else is one reset.
    const qint32 first = places.front();
    const qint32 last = places.back();
    const qint32 blockFirst = from.front();
    bool rotation = last - first + 1 == qint32(places.size()) && blockFirst != first;
    for (size_t i = 0; rotation && i < from.size(); ++i) {
        const qint32 expected = blockFirst + qint32(i) <= last ? blockFirst + qint32(i) : first + qint32(i) - (last - blockFirst + 1);
        rotation = from[i] == expected;
    }
    if (rotation) {
        beginMoveRows(QModelIndex(), blockFirst, last, QModelIndex(), first);
        std::rotate(m_rows.begin() + first, m_rows.begin() + blockFirst, m_rows.begin() + last + 1);
        endMoveRows();
        return;
    }
    beginResetModel();
    std::vector<Row> moving;
    moving.reserve(from.size());
    for (const qint32 place : from)
        moving.push_back(m_rows[size_t(place)]);
    for (size_t i = 0; i < places.size(); ++i)
        m_rows[size_t(places[i])] = moving[i];
    endResetModel();
}

void TaskListModel::beginBulkLoad()
{
    if (m_bulkLoadDepth++ == 0)
        beginResetModel();
}

void TaskListModel::endBulkLoad()
{
    if (--m_bulkLoadDepth > 0)
        return;
    endResetModel();
}

QString TaskListModel::text(int row) const
{
    if (!validRow(row))
        return {};
    const QUtf8StringView text = rowText(m_rows[size_t(row)]);
    return QString::fromUtf8(text.data(), text.size());
}

void TaskListModel::setText(int row, const QString &text)
{
    if (!validRow(row))
        return;
    const QByteArray utf8 = text.toUtf8();
    Row &changed = m_rows[size_t(row)];
    forgetText(changed);
    storeText(changed, QUtf8StringView(utf8));
    compactTextIfMostlyDead();
    if (notifyingEachChange()) {
        const QModelIndex cell = index(row, textColumn());
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

qint32 TaskListModel::rowData(int row) const
{
    return validRow(row) ? m_rows[size_t(row)].data : 0;
}

void TaskListModel::setRowData(int row, qint32 data)
{
    // Not shown, so the view needs no notice.
    if (validRow(row))
        m_rows[size_t(row)].data = data;
}

int TaskListModel::check(int row) const
{
    return validRow(row) ? m_rows[size_t(row)].checked : 0;
}

void TaskListModel::setCheck(int row, int state)
{
    if (!validRow(row) || !hasCheckColumn())
        return;
    // Only 1 ticks the box, as only 1 counts as done.
    const quint8 checked = state == 1 ? 1 : 0;
    Row &changed = m_rows[size_t(row)];
    if (changed.checked == checked)
        return;
    changed.checked = checked;
    m_checkedCount += checked ? 1 : -1;
    // The whole row tells its state to a screen reader, so all of it changed.
    if (notifyingEachChange())
        emit dataChanged(index(row, kCheckModelColumn), index(row, textColumn()),
                         {Qt::CheckStateRole, Qt::AccessibleDescriptionRole});
}

QUtf8StringView TaskListModel::rowText(const Row &row) const
{
    return QUtf8StringView(m_text.data() + row.textOffset, qsizetype(row.textLength));
}

void TaskListModel::storeText(Row &row, QUtf8StringView text)
{
    // Offsets are 32-bit to keep rows small; list texts are short, so the
    // buffer stays far below 4 GiB.
    Q_ASSERT(m_text.size() + size_t(text.size()) <= std::numeric_limits<quint32>::max());
    row.textOffset = quint32(m_text.size());
    row.textLength = quint32(text.size());
    m_text.append(text.data(), size_t(text.size()));
}

void TaskListModel::forgetText(const Row &row)
{
    m_deadTextBytes += row.textLength;
}

void TaskListModel::compactTextIfMostlyDead()
{
    // A compaction costs one pass over the rows and the live text; waiting
    // until the dead bytes outnumber both keeps edits amortised linear and
    // the buffer under twice the live text plus a byte per row.
    const size_t liveBytes = m_text.size() - m_deadTextBytes;
    if (m_deadTextBytes <= liveBytes + m_rows.size())
        return;
    std::string packed;
    packed.reserve(liveBytes);
    for (Row &row : m_rows) {
        const size_t from = row.textOffset;
        row.textOffset = quint32(packed.size());
        packed.append(m_text, from, row.textLength);
    }
    m_text.swap(packed);
    m_deadTextBytes = 0;
}
