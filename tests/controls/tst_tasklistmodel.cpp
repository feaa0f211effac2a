/*
 * Tests TaskListModel, whose rows each hold a text, a check state and a 32-bit value, and which
 * keeps its own count of ticked rows and a text buffer whose size textBufferBytes reports. A plain
 * vector of ExpectedRow serves as the reference, and sameRows compares the two row by row. In
 * CheckAndText lists, appendRow drops a leading '|' from the text; TextOnly lists keep it. The
 * other tests check which view signals each change sends: single appends insert rows, while bulk
 * loads and erasing several rows reset the model once.
 */
#include "ui/controls/TaskListModel.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <vector>

namespace {

struct ExpectedRow
{
    QString text;
    qint32 data;
    int check;
};

// The model's rows compared one by one with what a plain vector says they are.
bool sameRows(const TaskListModel &model, const std::vector<ExpectedRow> &expected)
{
    // A count mismatch ends the check early, so the loop below never indexes past the end of
    // expected.
    if (model.rowCount() != int(expected.size()))
        return false;
    int checked = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        const ExpectedRow &want = expected[size_t(row)];
        if (model.text(row) != want.text || model.rowData(row) != want.data || model.check(row) != want.check)
            return false;
        checked += want.check;
    }
    // The model's own running count must equal the ticks summed here, which catches a count that
    // drifts away from the rows.
    return model.checkedCount() == checked;
}

qsizetype utf8Bytes(const std::vector<ExpectedRow> &rows)
{
    qsizetype bytes = 0;
    for (const ExpectedRow &row : rows)
        bytes += row.text.toUtf8().size();
    return bytes;
}

QString someText(QRandomGenerator &random)
{
    // The pieces cover an empty text, a '|' inside a text, non-ASCII UTF-8 and a longer text; the
    // number added to each makes most texts differ.
    static const QString pieces[] = {QString(), QStringLiteral("Buy seeds"), QStringLiteral("a|b"),
                                     QStringLiteral("Grüße ✓"), QString(40, QLatin1Char('x'))};
    return pieces[random.bounded(int(std::size(pieces)))] + QString::number(random.bounded(1000));
}

} // namespace

class TestTaskListModel : public QObject
{
    Q_OBJECT

private slots:
    void rowsFollowEveryKindOfChange();
    void replacedTextsStayRightAndMemoryBounded();
    void checkBoxEditsComeThroughSetData_data();
    void checkBoxEditsComeThroughSetData();
    void singleAppendsNotifyTheView();
    void bulkLoadNotifiesOnce();
    void rowsFromPartsMatchJoinedRows_data();
    void rowsFromPartsMatchJoinedRows();
    void removingManyRowsResetsOnce();
    void columnsOfEachKind_data();
    void columnsOfEachKind();
};

void TestTaskListModel::rowsFollowEveryKindOfChange()
{
    // A long, seeded mix of every change, checked against a plain vector
    // after each step: a slip in the checked count, the text buffer or the
    // row order shows up at the step that caused it.
    TaskListModel model(TaskListModel::Columns::CheckAndText);
    std::vector<ExpectedRow> expected;
    QRandomGenerator random(20240611);
    for (int step = 0; step < 4000; ++step) {
        const int rows = model.rowCount();
        // An empty list always appends, since every other action needs a row to pick. Otherwise
        // 0-39 appends, 40-59 sets a check, 60-79 sets a text, 80-87 erases one row, 88-98 erases
        // a random set of rows, and 99 clears.
        const int action = rows == 0 ? 0 : random.bounded(100);
        if (action < 40) {
            const QString text = someText(random);
            // The leading '|' does not end up in the stored text, so expected holds the text
            // alone.
            const int row = model.appendRow(QUtf8StringView(("|" + text).toUtf8()));
            QCOMPARE(row, rows);
            const int check = random.bounded(2);
            const qint32 data = qint32(random.generate());
            model.setCheck(row, check);
            model.setRowData(row, data);
            expected.push_back({text, data, check});
        } else if (action < 60) {
            const int row = random.bounded(rows);
            // 2 is no tick: only 1 counts as done.
            const int state = random.bounded(3);
            model.setCheck(row, state);
            expected[size_t(row)].check = state == 1 ? 1 : 0;
        } else if (action < 80) {
            const int row = random.bounded(rows);
            const QString text = someText(random);
            model.setText(row, text);
            expected[size_t(row)].text = text;
        } else if (action < 88) {
            const int row = random.bounded(rows);
            model.eraseRow(row);
            expected.erase(expected.begin() + row);
        } else if (action < 99) {
            std::vector<int> doomed;
            for (int row = 0; row < rows; ++row) {
                if (random.bounded(4) == 0)
                    doomed.push_back(row);
            }
            model.eraseRows(doomed);
            // doomed is in ascending order, so erasing from the back keeps the earlier indices
            // valid.
            for (auto row = doomed.rbegin(); row != doomed.rend(); ++row)
                expected.erase(expected.begin() + *row);
        } else {
            model.clear();
            expected.clear();
        }
        QVERIFY2(sameRows(model, expected), qPrintable(QStringLiteral("after step %1").arg(step)));
    }
}

void TestTaskListModel::replacedTextsStayRightAndMemoryBounded()
{
    // 300 short rows, then 30000 random replacements, so the buffer has to be reclaimed many times
    // over.
    TaskListModel model(TaskListModel::Columns::TextOnly);
    std::vector<ExpectedRow> expected;
    for (int row = 0; row < 300; ++row) {
        model.appendRow(QUtf8StringView(QByteArray::number(row)));
        expected.push_back({QString::number(row), 0, 0});
    }
    QRandomGenerator random(7);
    for (int edit = 0; edit < 30000; ++edit) {
        const int row = random.bounded(model.rowCount());
        const QString text = someText(random);
        model.setText(row, text);
        expected[size_t(row)].text = text;
        // Replaced texts are reclaimed before they outweigh the live ones.
        QVERIFY(model.textBufferBytes() <= 2 * utf8Bytes(expected) + model.rowCount());
    }
    // After all the edits, the surviving texts must still be right, and not just the buffer small.
    QVERIFY(sameRows(model, expected));
}

void TestTaskListModel::checkBoxEditsComeThroughSetData_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");

    // Only a CheckStateRole write to column 0 is accepted; the description column and other roles
    // are refused and leave the row unticked.
    QTest::newRow("check box") << 0 << int(Qt::CheckStateRole) << true;
    QTest::newRow("description") << 1 << int(Qt::CheckStateRole) << false;
    QTest::newRow("text role") << 0 << int(Qt::EditRole) << false;
}

void TestTaskListModel::checkBoxEditsComeThroughSetData()
{
    QFETCH(int, column);
    QFETCH(int, role);
    QFETCH(bool, accepted);

    TaskListModel model(TaskListModel::Columns::CheckAndText);
    model.appendRow(u8"|Water the roses");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    QCOMPARE(model.setData(model.index(0, column), int(Qt::Checked), role), accepted);
    QCOMPARE(model.check(0), accepted ? 1 : 0);
    QCOMPARE(model.checkedCount(), accepted ? 1 : 0);
    QCOMPARE(model.index(0, 0).data(Qt::CheckStateRole).toInt(), accepted ? int(Qt::Checked) : int(Qt::Unchecked));
    // An accepted edit sends exactly one dataChanged; a refused one sends none.
    QCOMPARE(changed.count(), accepted ? 1 : 0);
}

void TestTaskListModel::singleAppendsNotifyTheView()
{
    TaskListModel model(TaskListModel::Columns::CheckAndText);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.appendRow(u8"|one");
    model.appendRow(u8"|two");
    QCOMPARE(inserted.count(), 2);
    // rowsInserted carries the parent, the first row and the last row; the second append inserts
    // exactly row 1.
    QCOMPARE(inserted.at(1).at(1).toInt(), 1);
    QCOMPARE(inserted.at(1).at(2).toInt(), 1);
}

void TestTaskListModel::bulkLoadNotifiesOnce()
{
    TaskListModel model(TaskListModel::Columns::CheckAndText);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy aboutToReset(&model, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    model.beginBulkLoad();
    // beginBulkLoad announces the reset at once, while modelReset waits for endBulkLoad.
    QCOMPARE(aboutToReset.count(), 1);
    for (int row = 0; row < 100000; ++row) {
        model.appendRow(QUtf8StringView("|Task " + QByteArray::number(row)));
        model.setCheck(row, row % 3 == 0 ? 1 : 0);
        model.setRowData(row, row + 1);
    }
    QCOMPARE(reset.count(), 0);
    model.endBulkLoad();

    QCOMPARE(reset.count(), 1);
    // The 100000 appends, checks and data writes send no per-row signals; the view learns of them
    // only through the one reset.
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.rowCount(), 100000);
    // Rows 0, 3, ..., 99999 are ticked: 100000 / 3 rounded up is 33334.
    QCOMPARE(model.checkedCount(), 33334);
    QCOMPARE(model.text(99999), QStringLiteral("Task 99999"));
    QCOMPARE(model.rowData(99999), 100000);
}

void TestTaskListModel::rowsFromPartsMatchJoinedRows_data()
{
    QTest::addColumn<TaskListModel::Columns>("columns");
    QTest::newRow("tasks") << TaskListModel::Columns::CheckAndText;
    QTest::newRow("projects") << TaskListModel::Columns::TextOnly;
}

// Filling a list from a row's parts gives the rows that a joined text, then
// its check state and data, give.
void TestTaskListModel::rowsFromPartsMatchJoinedRows()
{
    QFETCH(TaskListModel::Columns, columns);
    struct Parts
    {
        QByteArray text;
        int check;
        qint32 data;
    };
    // The cases cover a '|' inside a text, an empty text, four-byte UTF-8, the largest qint32 and
    // a negative one, a text that starts with '|', and check state 2, which does not count as
    // ticked.
    const std::vector<Parts> rows{{"Äpfel | Birnen", 1, 7},   {"", 0, 1},         {"漢字 🍐", 2, 2147483647},
                                  {"|leading bar", 1, -3},    {"Plain", 0, 0},    {"Ende", 1, 12}};
    TaskListModel fromParts(columns), joined(columns);
    fromParts.beginBulkLoad();
    joined.beginBulkLoad();
    for (const Parts &parts : rows) {
        const int row = fromParts.appendRow(QUtf8StringView(parts.text), parts.check, parts.data);
        // Only CheckAndText lists take off a leading '|', so only they get one added.
        const QByteArray joinedText = columns == TaskListModel::Columns::CheckAndText ? "|" + parts.text : parts.text;
        QCOMPARE(joined.appendRow(QUtf8StringView(joinedText)), row);
        joined.setCheck(row, parts.check);
        joined.setRowData(row, parts.data);
    }
    fromParts.endBulkLoad();
    joined.endBulkLoad();

    std::vector<ExpectedRow> expected;
    for (int row = 0; row < joined.rowCount(); ++row)
        expected.push_back({joined.text(row), joined.rowData(row), joined.check(row)});
    QVERIFY(sameRows(fromParts, expected));
    QCOMPARE(fromParts.text(0), QStringLiteral("Äpfel | Birnen"));
    // A check of 1 is on three rows; TextOnly lists count no ticks at all.
    QCOMPARE(fromParts.checkedCount(), columns == TaskListModel::Columns::CheckAndText ? 3 : 0);
}

void TestTaskListModel::removingManyRowsResetsOnce()
{
    TaskListModel model(TaskListModel::Columns::CheckAndText);
    for (int row = 0; row < 10; ++row)
        model.appendRow(u8"|task");
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    const std::vector<int> doomed{1, 3, 4, 8};
    // Erasing four of ten rows leaves 6 and resets the model once, instead of sending rowsRemoved
    // for each row.
    model.eraseRows(doomed);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(reset.count(), 1);
    QCOMPARE(removed.count(), 0);

    const std::vector<int> outside{-1, 6, 40};
    // Indices below zero, or at or past rowCount, are skipped; with none left, the model is
    // neither changed nor reset.
    model.eraseRows(outside);
    QCOMPARE(model.rowCount(), 6);
    QCOMPARE(reset.count(), 1);
}

void TestTaskListModel::columnsOfEachKind_data()
{
    QTest::addColumn<TaskListModel::Columns>("columns");
    QTest::addColumn<QStringList>("headers");
    QTest::addColumn<QList<bool>>("checkable");

    QTest::newRow("tasks") << TaskListModel::Columns::CheckAndText
                           << QStringList{"Done", "Description"} << QList<bool>{true, false};
    QTest::newRow("projects") << TaskListModel::Columns::TextOnly << QStringList{QString()}
                              << QList<bool>{false};
}

void TestTaskListModel::columnsOfEachKind()
{
    QFETCH(TaskListModel::Columns, columns);
    QFETCH(QStringList, headers);
    QFETCH(QList<bool>, checkable);

    TaskListModel model(columns);
    // Columns stay while the list is empty, so the view keeps their widths.
    QCOMPARE(model.columnCount(), headers.size());
    model.appendRow(u8"|x");
    for (int column = 0; column < model.columnCount(); ++column) {
        QCOMPARE(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        QCOMPARE(model.flags(model.index(0, column)).testFlag(Qt::ItemIsUserCheckable), checkable.at(column));
        QCOMPARE(model.index(0, column).data(Qt::CheckStateRole).isValid(), checkable.at(column));
    }
    // textColumn picks the description column; the TextOnly row shows the '|' it was given.
    QCOMPARE(model.index(0, model.textColumn()).data().toString(),
             columns == TaskListModel::Columns::TextOnly ? QStringLiteral("|x") : QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestTaskListModel)
#include "tst_tasklistmodel.moc"
