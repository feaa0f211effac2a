/*
 * Checks ProjectLayout::compute. It takes a width and height in twips, a window state and the
 * twips per pixel. For a minimised window it gives no result. Otherwise it gives the outer size,
 * the line, progress, list and button-panel rectangles, and the description column width in
 * pixels. A data table pins these for normal windows at, below and above the minimum, at other
 * pixel sizes, and for maximised windows smaller than the design. A second test checks how each
 * part moves as the window grows, and roundHalfToEven is tested on its own.
 */
#include "ui/project/ProjectLayout.h"

#include <QTest>

using namespace ProjectLayout;

class TestProjectLayout : public QObject
{
    Q_OBJECT

private slots:
    void geometry_data();
    void geometry();
    void minimisedChangesNothing();
    void growingMovesAndStretches();
    void roundsHalvesToEven_data();
    void roundsHalvesToEven();
};

void TestProjectLayout::geometry_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("twipsPerPixel");
    QTest::addColumn<double>("outerWidth");
    QTest::addColumn<double>("outerHeight");
    QTest::addColumn<double>("stretchedWidth");
    QTest::addColumn<double>("buttonsLeft");
    QTest::addColumn<double>("buttonsTop");
    QTest::addColumn<double>("listHeight");
    QTest::addColumn<int>("column");

    // States go into the table as int and are cast back to WindowState in geometry().
    const int normal = int(WindowState::Normal);
    const int maximised = int(WindowState::Maximised);
    // At the minimum: the design widths, the button panel 15 twips left of its design place.
    QTest::newRow("minimum at 96 dpi") << 11265.0 << 5055.0 << normal << 15.0 << 11265.0 << 5055.0 << 10905.0 << 105.0
                                       << 3300.0 << 2340.0 << 632;
    // A normal window below 11265 by 5055 twips is raised to that size, so this row expects
    // exactly the results of the minimum row.
    QTest::newRow("below both minima") << 9000.0 << 3000.0 << normal << 15.0 << 11265.0 << 5055.0 << 10905.0 << 105.0
                                       << 3300.0 << 2340.0 << 632;
    // In every normal row the expected values fit a simple pattern: the stretched width is the
    // width less 360, the button top is the height less 1755, and the list height is the height
    // less 2715. For example, 7245 - 1755 = 5490 and 7245 - 2715 = 4530.
    QTest::newRow("opening size") << 11265.0 << 7245.0 << normal << 15.0 << 11265.0 << 7245.0 << 10905.0 << 105.0 << 5490.0
                                  << 4530.0 << 632;
    QTest::newRow("120 dpi") << 11265.0 << 5055.0 << normal << 12.0 << 11265.0 << 5055.0 << 10905.0 << 105.0 << 3300.0
                             << 2340.0 << 814; // 908.75 - 95 = 813.75
    // The expected button left fits (width - 10935) / 2 - 60, so (11295 - 10935) / 2 - 60 = 120.
    // The column is the stretched width in pixels less 95.
    QTest::newRow("half pixel to even") << 11295.0 << 5055.0 << normal << 30.0 << 11295.0 << 5055.0 << 10935.0 << 120.0
                                        << 3300.0 << 2340.0 << 270; // 364.5 - 95 = 269.5
    // A maximised window keeps a size below the minimum, so the buttons go negative: (6000 -
    // 10935) / 2 - 60 = -2527.5 and 1500 - 1755 = -255. The list height, which would be 1500 -
    // 2715, is held at 0, and the column is 5640 / 15 - 95 = 281.
    QTest::newRow("maximised on a small screen") << 6000.0 << 1500.0 << maximised << 15.0 << 6000.0 << 1500.0 << 5640.0
                                                 << -2527.5 << -255.0 << 0.0 << 281;
    // At 200 twips wide, the stretched width (200 - 360) and the column (0 / 15 - 95) are held at
    // zero as well.
    QTest::newRow("maximised, tiny") << 200.0 << 100.0 << maximised << 15.0 << 200.0 << 100.0 << 0.0 << -5427.5 << -1655.0
                                     << 0.0 << 0;
}

void TestProjectLayout::geometry()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(int, state);
    QFETCH(double, twipsPerPixel);
    const auto g = compute(width, height, WindowState(state), twipsPerPixel);
    // Only a minimised window gives no result.
    QVERIFY(g);
    QTEST(g->outerWidth, "outerWidth");
    QTEST(g->outerHeight, "outerHeight");
    QTEST(g->progress.width, "stretchedWidth");
    QTEST(g->list.width, "stretchedWidth");
    QTEST(g->buttons.left, "buttonsLeft");
    QTEST(g->buttons.top, "buttonsTop");
    QTEST(g->list.height, "listHeight");
    QTEST(g->descriptionColumnPixels, "column");
    // The line spans the outer width and is one pixel tall, expressed in twips.
    QCOMPARE(g->line.width, g->outerWidth);
    // The fixed places and sizes stay as designed whatever the window's size.
    QCOMPARE(g->line.left, 0.0);
    QCOMPARE(g->line.top, 0.0);
    QCOMPARE(g->line.height, twipsPerPixel);
    QCOMPARE(g->progress.left, 120.0);
    QCOMPARE(g->progress.top, 120.0);
    QCOMPARE(g->progress.height, 615.0);
    QCOMPARE(g->list.left, 120.0);
    QCOMPARE(g->list.top, 840.0);
    QCOMPARE(g->buttons.width, 10935.0);
    QCOMPARE(g->buttons.height, 855.0);
    // No size goes negative, even in the tiny maximised row.
    QVERIFY(g->list.height >= 0 && g->list.width >= 0 && g->progress.width >= 0);
}

void TestProjectLayout::minimisedChangesNothing()
{
    // Minimised gives no result at any size, including sizes below the minimum.
    QVERIFY(!compute(11265, 5055, WindowState::Minimised, 15));
    QVERIFY(!compute(100, 100, WindowState::Minimised, 15));
}

void TestProjectLayout::growingMovesAndStretches()
{
    const auto base = compute(12000, 6000, WindowState::Normal, 15);
    // Growing by 40 by 30 pixels at 15 twips per pixel is 600 by 450 twips. The widths grow by 600
    // and the column by 600 / 15 = 40 pixels. The buttons move right by half the extra width and
    // down by the full extra height, and the list grows as tall.
    const auto wider = compute(12000 + 40 * 15, 6000 + 30 * 15, WindowState::Normal, 15);
    QVERIFY(base && wider);
    QCOMPARE(wider->list.width - base->list.width, 600.0);
    QCOMPARE(wider->progress.width - base->progress.width, 600.0);
    QCOMPARE(wider->descriptionColumnPixels - base->descriptionColumnPixels, 40);
    QCOMPARE(wider->buttons.left - base->buttons.left, 300.0);
    QCOMPARE(wider->buttons.top - base->buttons.top, 450.0);
    QCOMPARE(wider->list.height - base->list.height, 450.0);
}

void TestProjectLayout::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    // An exact half goes to its even neighbour, so 0.5 gives 0, 1.5 gives 2 and 2.5 gives 2. Other
    // values go to the nearest whole number.
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("632.4") << 632.4 << 632;
    QTest::newRow("632.6") << 632.6 << 633;
}

void TestProjectLayout::roundsHalvesToEven()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(roundHalfToEven(value), expected);
}

QTEST_GUILESS_MAIN(TestProjectLayout)
#include "tst_projectlayout.moc"
