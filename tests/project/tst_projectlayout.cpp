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

    const int normal = int(WindowState::Normal);
    const int maximised = int(WindowState::Maximised);
    // At the minimum: the design widths, the button panel 15 twips left of its design place.
    QTest::newRow("minimum at 96 dpi") << 11265.0 << 5055.0 << normal << 15.0 << 11265.0 << 5055.0 << 10905.0 << 105.0
                                       << 3300.0 << 2340.0 << 632;
    QTest::newRow("below both minima") << 9000.0 << 3000.0 << normal << 15.0 << 11265.0 << 5055.0 << 10905.0 << 105.0
                                       << 3300.0 << 2340.0 << 632;
    QTest::newRow("opening size") << 11265.0 << 7245.0 << normal << 15.0 << 11265.0 << 7245.0 << 10905.0 << 105.0 << 5490.0
                                  << 4530.0 << 632;
    QTest::newRow("120 dpi") << 11265.0 << 5055.0 << normal << 12.0 << 11265.0 << 5055.0 << 10905.0 << 105.0 << 3300.0
                             << 2340.0 << 814; // 908.75 - 95 = 813.75
    QTest::newRow("half pixel to even") << 11295.0 << 5055.0 << normal << 30.0 << 11295.0 << 5055.0 << 10935.0 << 120.0
                                        << 3300.0 << 2340.0 << 270; // 364.5 - 95 = 269.5
    QTest::newRow("maximised on a small screen") << 6000.0 << 1500.0 << maximised << 15.0 << 6000.0 << 1500.0 << 5640.0
                                                 << -2527.5 << -255.0 << 0.0 << 281;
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
    QVERIFY(g);
    QTEST(g->outerWidth, "outerWidth");
    QTEST(g->outerHeight, "outerHeight");
    QTEST(g->progressWidth, "stretchedWidth");
    QTEST(g->listWidth, "stretchedWidth");
    QTEST(g->buttonsLeft, "buttonsLeft");
    QTEST(g->buttonsTop, "buttonsTop");
    QTEST(g->listHeight, "listHeight");
    QTEST(g->descriptionColumnPixels, "column");
    QCOMPARE(g->lineRight, g->outerWidth);
    QVERIFY(g->listHeight >= 0 && g->listWidth >= 0 && g->progressWidth >= 0);
}

void TestProjectLayout::minimisedChangesNothing()
{
    QVERIFY(!compute(11265, 5055, WindowState::Minimised, 15));
    QVERIFY(!compute(100, 100, WindowState::Minimised, 15));
}

void TestProjectLayout::growingMovesAndStretches()
{
    const auto base = compute(12000, 6000, WindowState::Normal, 15);
    const auto wider = compute(12000 + 40 * 15, 6000 + 30 * 15, WindowState::Normal, 15);
    QVERIFY(base && wider);
    QCOMPARE(wider->listWidth - base->listWidth, 600.0);
    QCOMPARE(wider->progressWidth - base->progressWidth, 600.0);
    QCOMPARE(wider->descriptionColumnPixels - base->descriptionColumnPixels, 40);
    QCOMPARE(wider->buttonsLeft - base->buttonsLeft, 300.0);
    QCOMPARE(wider->buttonsTop - base->buttonsTop, 450.0);
    QCOMPARE(wider->listHeight - base->listHeight, 450.0);
}

void TestProjectLayout::roundsHalvesToEven_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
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
