/*
 * Checks the text of the project progress line and the percentage behind it. ProgressLine takes
 * the project's file path, drops its ".tlx" extension in any case, and writes "name Progress
 * (done/total - N%)" with N rounded. ProgressPercentage gives the same share unrounded.
 */
#include "ui/project/ProgressText.h"

#include <QTest>

class TestProgressText : public QObject
{
    Q_OBJECT

private slots:
    void progressLine_data();
    void progressLine();
    void percentageIsNotRounded();
};

void TestProgressText::progressLine_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("done");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("expected");
    // With no tasks at all the line still shows 0%, so a zero total never shows as a division
    // result.
    QTest::newRow("no tasks") << "/p/Garden Plan.tlx" << 0 << 0 << "Garden Plan Progress (0/0 - 0%)";
    QTest::newRow("six of ten") << "/p/Test Project 1.tlx" << 6 << 10 << "Test Project 1 Progress (6/10 - 60%)";
    // 1 of 8 is exactly 12.5, shown as 13: a half rounds up.
    QTest::newRow("half rounds up") << "/p/a.tlx" << 1 << 8 << "a Progress (1/8 - 13%)";
    QTest::newRow("one third") << "/p/a.tlx" << 1 << 3 << "a Progress (1/3 - 33%)";
    QTest::newRow("two thirds") << "/p/a.tlx" << 2 << 3 << "a Progress (2/3 - 67%)";
    // 29 of 200 is 14.5, which rounds up to 15.
    QTest::newRow("exactly 14.5") << "/p/a.tlx" << 29 << 200 << "a Progress (29/200 - 15%)";
    // 1 of 201 is about 0.4975, just below a half, so it rounds down to 0.
    QTest::newRow("just below a half") << "/p/a.tlx" << 1 << 201 << "a Progress (1/201 - 0%)";
    QTest::newRow("all done") << "/p/a.tlx" << 3 << 3 << "a Progress (3/3 - 100%)";
    // 99999 of 100000 is 99.999, which rounds to 100 even though one task is still open.
    QTest::newRow("large counts") << "/p/a.tlx" << 99999 << 100000 << "a Progress (99999/100000 - 100%)";
    QTest::newRow("upper-case extension") << "/p/Plan.TLX" << 0 << 1 << "Plan Progress (0/1 - 0%)";
    QTest::newRow("mixed-case extension") << "/p/Plan.Tlx" << 0 << 0 << "Plan Progress (0/0 - 0%)";
    // Both ".tlx" pieces are dropped, which leaves "a.b".
    QTest::newRow("extension twice") << "/p/a.tlx.b.tlx" << 0 << 0 << "a.b Progress (0/0 - 0%)";
    QTest::newRow("no extension") << "/p/notes" << 0 << 0 << "notes Progress (0/0 - 0%)";
}

void TestProgressText::progressLine()
{
    QFETCH(QString, file);
    QFETCH(int, done);
    QFETCH(int, total);
    QFETCH(QString, expected);
    QCOMPARE(ProgressLine(file, done, total), expected);
}

void TestProgressText::percentageIsNotRounded()
{
    // The same 1 of 8 that the line shows as 13% comes back here as 12.5.
    QCOMPARE(ProgressPercentage(1, 8), 12.5);
    QCOMPARE(ProgressPercentage(0, 0), 0.0);
    QCOMPARE(ProgressPercentage(3, 3), 100.0);
}

QTEST_GUILESS_MAIN(TestProgressText)
#include "tst_progresstext.moc"
