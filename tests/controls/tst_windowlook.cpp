#include "WindowSupport.h"
#include "ui/controls/WindowLook.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

#include <algorithm>

class TestWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void programIconMatchesTheVectorIcon_data();
    void programIconMatchesTheVectorIcon();
    void programIconOffersEveryPreRenderedSize();
    void designFontsShowTheFaceQtWouldFallBackTo_data();
    void designFontsShowTheFaceQtWouldFallBackTo();
    void defaultFontKeepsItsFace();
};

namespace {

struct Difference
{
    int largest = 0;
    double mean = 0;
};

// How far apart two images of one size are, channel by channel, with the
// colour weighted by its opacity so invisible pixels do not count.
Difference differenceOf(const QImage &first, const QImage &second)
{
    const QImage a = first.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = second.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    Difference difference;
    qint64 total = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            for (const int channel : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))}) {
                difference.largest = std::max(difference.largest, channel);
                total += channel;
            }
        }
    }
    difference.mean = double(total) / (4.0 * a.width() * a.height());
    return difference;
}

} // namespace

void TestWindowLook::cleanup()
{
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

void TestWindowLook::programIconMatchesTheVectorIcon_data()
{
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("shown");
    // The pre-rendered sizes, and sizes between them, scaled from the next
    // larger; Qt never enlarges an icon's image, so a larger size gets the largest.
    for (const int pixels : {16, 24, 32, 48, 64, 96, 20, 40})
        QTest::addRow("%d px", pixels) << pixels << pixels;
    QTest::addRow("128 px") << 128 << ProgramIconSizes.back();
}

void TestWindowLook::programIconMatchesTheVectorIcon()
{
    QFETCH(int, pixels);
    QFETCH(int, shown);
    const QImage drawn = programIcon().pixmap(QSize(pixels, pixels), 1.0).toImage();
    const QImage vector = vectorProgramIcon().pixmap(QSize(shown, shown), 1.0).toImage();
    QCOMPARE(drawn.size(), QSize(shown, shown));
    QCOMPARE(vector.size(), QSize(shown, shown));
    const Difference difference = differenceOf(drawn, vector);
    qInfo("channels differ by up to %d, by %.2f on average", difference.largest, difference.mean);
    const bool preRendered = std::find(ProgramIconSizes.begin(), ProgramIconSizes.end(), shown) != ProgramIconSizes.end();
    // A pre-rendered size differs at most by rounding; a scaled one is softer
    // at its edges, but a wrong or misplaced image differs far more.
    QVERIFY(difference.largest <= (preRendered ? 2 : 128));
    QVERIFY(difference.mean <= (preRendered ? 0.5 : 8.0));
}

void TestWindowLook::programIconOffersEveryPreRenderedSize()
{
    QList<QSize> expected;
    for (const int pixels : ProgramIconSizes)
        expected.append(QSize(pixels, pixels));
    QCOMPARE(programIcon().availableSizes(), expected);
    // At two pixels to the point the icon is drawn from the larger image.
    const QPixmap sharp = programIcon().pixmap(QSize(48, 48), 2.0);
    QCOMPARE(sharp.size(), QSize(96, 96));
    QCOMPARE(sharp.devicePixelRatio(), 2.0);
}

void TestWindowLook::designFontsShowTheFaceQtWouldFallBackTo_data()
{
    QTest::addColumn<QFont>("design");
    QTest::addColumn<QString>("family");
    QTest::addColumn<double>("points");
    QTest::addColumn<bool>("bold");
    QTest::addRow("Verdana") << verdanaFont(9.75) << "Verdana" << 9.75 << false;
    QTest::addRow("Verdana bold") << verdanaFont(12, true) << "Verdana" << 12.0 << true;
    QTest::addRow("MS Sans Serif") << msSansSerifFont(9.75) << "MS Sans Serif" << 9.75 << false;
    QTest::addRow("MS Sans Serif bold") << msSansSerifFont(9.75, true) << "MS Sans Serif" << 9.75 << true;
    QTest::addRow("MS Sans Serif small") << msSansSerifFont(8) << "MS Sans Serif" << 8.0 << false;
}

void TestWindowLook::designFontsShowTheFaceQtWouldFallBackTo()
{
    QFETCH(QFont, design);
    QFETCH(QString, family);
    QFETCH(double, points);
    QFETCH(bool, bold);
    QFont asked(family);
    asked.setPointSizeF(points);
    asked.setBold(bold);
    const QFontInfo shown(design);
    const QFontInfo fallback(asked);
    QCOMPARE(shown.family(), fallback.family());
    QCOMPARE(shown.styleName(), fallback.styleName());
    QCOMPARE(shown.pointSizeF(), fallback.pointSizeF());
    QCOMPARE(shown.bold(), bold);
    QVERIFY(qAbs(shown.pointSizeF() - points) < 0.5);
}

void TestWindowLook::defaultFontKeepsItsFace()
{
    const QFont before = QApplication::font();
    const QFontInfo shownBefore(before);
    useInstalledDefaultFamily();
    const QFontInfo shownAfter(QApplication::font());
    QCOMPARE(shownAfter.family(), shownBefore.family());
    QCOMPARE(shownAfter.pointSizeF(), shownBefore.pointSizeF());
    QCOMPARE(shownAfter.bold(), shownBefore.bold());
    QApplication::setFont(before);
}

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
