/*
 * Runs the Contrast helpers through data-driven rows with no application object, since only colour
 * arithmetic is involved. `ratio` is held to the listed value within 0.01 and must not depend on
 * argument order. `over` must blend a translucent colour onto its ground and leave an opaque one
 * as it is. `readableOn` is checked in one of two ways: against an exact colour, or, where the
 * row's `chosen` is invalid, for reaching the minimum barely and moving in the expected direction.
 */
#include "ui/controls/Contrast.h"

#include <QTest>

// The contrast arithmetic, on colours alone: ratios as the accessibility
// guidelines give them, and the readable colour chosen on light and dark grounds.
class TestContrast : public QObject
{
    Q_OBJECT

private slots:
    void ratioOfTwoColours_data();
    void ratioOfTwoColours();
    void translucentColourShowsMixedWithItsGround();
    void readableColourOnAGround_data();
    void readableColourOnAGround();
};

void TestContrast::ratioOfTwoColours_data()
{
    QTest::addColumn<QColor>("first");
    QTest::addColumn<QColor>("second");
    QTest::addColumn<double>("ratio");
    // A luminance of 1 against 0 gives (1 + 0.05) / (0 + 0.05) = 21, the largest ratio there is;
    // the swapped row that follows checks that order does not matter.
    QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
    QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
    // Equal colours give 1, the smallest ratio.
    QTest::newRow("the same grey") << QColor(0x77, 0x77, 0x77) << QColor(0x77, 0x77, 0x77) << 1.0;
    // The fault a dark palette showed: white text on the fixed light grey.
    QTest::newRow("white on light grey") << QColor(Qt::white) << QColor(238, 238, 238) << 1.16;
    // Just above the 4.5:1 text minimum, which is why the readable-colour rows keep this grey
    // unchanged on white.
    QTest::newRow("grey 118 on white") << QColor(118, 118, 118) << QColor(Qt::white) << 4.54;
    QTest::newRow("darker scheme's text") << QColor(Qt::white) << QColor(0x22, 0x20, 0x20) << 16.21;
    QTest::newRow("darker scheme's selection") << QColor(0xf9, 0xf9, 0xf9) << QColor(0x12, 0x60, 0x8a) << 6.51;
}

void TestContrast::ratioOfTwoColours()
{
    QFETCH(QColor, first);
    QFETCH(QColor, second);
    QFETCH(double, ratio);
    // The expected values are rounded to two decimals, hence the 0.01 tolerance; the message shows
    // the ratio actually computed.
    QVERIFY2(std::abs(Contrast::ratio(first, second) - ratio) < 0.01,
             qPrintable(QString::number(Contrast::ratio(first, second))));
    QCOMPARE(Contrast::ratio(second, first), Contrast::ratio(first, second));
}

void TestContrast::translucentColourShowsMixedWithItsGround()
{
    // qt6ct's "darker" placeholder text: half-transparent white on its base.
    const QColor shown = Contrast::over(QColor(255, 255, 255, 128), QColor(0x3d, 0x3d, 0x3d));
    // 128 of 255 is about 0.502 opaque, so each channel is 61 + 0.502 × (255 − 61) ≈ 158, which is
    // 0x9e; one step either way allows for rounding.
    QCOMPARE(shown.alpha(), 255);
    QVERIFY2(std::abs(shown.red() - 0x9e) <= 1 && shown.red() == shown.green() && shown.green() == shown.blue(),
             qPrintable(shown.name()));
    // A fully opaque colour hides its ground completely, so it comes back unchanged.
    QCOMPARE(Contrast::over(QColor(Qt::red), QColor(Qt::blue)), QColor(Qt::red));
}

void TestContrast::readableColourOnAGround_data()
{
    QTest::addColumn<QColor>("ground");
    QTest::addColumn<QColor>("preferred");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<QColor>("chosen"); // invalid: a changed colour, checked below
    QTest::addColumn<bool>("lighter");
    // A default QColor is invalid, which marks rows where only the properties of the result are
    // checked.
    const QColor changed;
    QTest::newRow("readable already") << QColor(Qt::white) << QColor(Qt::black) << 4.5 << QColor(Qt::black) << false;
    QTest::newRow("grey 118 on white") << QColor(Qt::white) << QColor(118, 118, 118) << 4.5 << QColor(118, 118, 118) << false;
    QTest::newRow("grey 128 on white") << QColor(Qt::white) << QColor(128, 128, 128) << 4.5 << changed << false;
    QTest::newRow("grey 118 on a dark base") << QColor(0x3d, 0x3d, 0x3d) << QColor(118, 118, 118) << 4.5 << changed << true;
    QTest::newRow("placeholder on a dark base") << QColor(0x3d, 0x3d, 0x3d) << QColor(255, 255, 255, 128) << 4.5 << changed << true;
    QTest::newRow("placeholder on white") << QColor(Qt::white) << QColor(0, 0, 0, 128) << 4.5 << changed << false;
    // A mid grey is only readable in black: the way to white falls short.
    QTest::newRow("grey ground, light text") << QColor(0x77, 0x77, 0x77) << QColor(0xcc, 0xcc, 0xcc) << 4.5 << changed << false;
    QTest::newRow("coloured text, dark ground") << QColor(0x22, 0x20, 0x20) << QColor(0x12, 0x60, 0x8a) << 4.5 << changed << true;
    // On this grey, black reaches only about 4.7:1 and white about 4.5:1, so 7:1 cannot be met;
    // the row expects black.
    QTest::newRow("out of reach") << QColor(0x77, 0x77, 0x77) << QColor(0x80, 0x80, 0x80) << 7.0 << QColor(Qt::black) << false;
}

void TestContrast::readableColourOnAGround()
{
    QFETCH(QColor, ground);
    QFETCH(QColor, preferred);
    QFETCH(double, minimum);
    QFETCH(QColor, chosen);
    QFETCH(bool, lighter);
    const QColor readable = Contrast::readableOn(ground, preferred, minimum);
    // Even a translucent preferred colour must come back opaque.
    QCOMPARE(readable.alpha(), 255);
    // Rows that name a colour are compared exactly and end here.
    if (chosen.isValid()) {
        QCOMPARE(readable, chosen);
        return;
    }
    const double reached = Contrast::ratio(readable, ground);
    QVERIFY2(reached >= minimum, qPrintable(QStringLiteral("%1: %2").arg(readable.name()).arg(reached)));
    // The nearest such colour: only just readable, and moved the right way.
    QVERIFY2(reached < minimum + 0.1, qPrintable(QStringLiteral("%1: %2").arg(readable.name()).arg(reached)));
    // The preferred colour is judged as it shows over the ground, so a half-transparent
    // placeholder counts by its blended luminance; `lighter` says which way it had to move.
    const double before = Contrast::luminance(Contrast::over(preferred, ground));
    QCOMPARE(Contrast::luminance(readable) > before, lighter);
}

QTEST_APPLESS_MAIN(TestContrast)
#include "tst_contrast.moc"
