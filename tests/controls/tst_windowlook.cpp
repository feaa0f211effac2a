#include "WindowSupport.h"
#include "ui/controls/ProgramStyle.h"
#include "ui/controls/WindowLook.h"

#include <QApplication>
#include <QFontInfo>
#include <QGroupBox>
#include <QStyleFactory>
#include <QTest>

#include <algorithm>
#include <memory>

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
    void groupBoxFrameIsDrawnAsFusionDrawsIt_data();
    void groupBoxFrameIsDrawnAsFusionDrawsIt();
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

QImage drawnWith(QStyle &style, QGroupBox &box)
{
    box.setStyle(&style);
    return box.grab().toImage();
}

} // namespace

void TestWindowLook::cleanup()
{
    QTRY_COMPARE(WindowSupport::leftOverWindows(), QStringList());
}

void TestWindowLook::programIconMatchesTheVectorIcon_data()
{
    QTest::addColumn<int>("pixels");
    // The pre-rendered sizes, and sizes between them, scaled from the next larger.
    for (const int pixels : {16, 24, 32, 48, 64, 96, 20, 40, 128})
        QTest::addRow("%d px", pixels) << pixels;
}

void TestWindowLook::programIconMatchesTheVectorIcon()
{
    QFETCH(int, pixels);
    const QImage drawn = programIcon().pixmap(QSize(pixels, pixels), 1.0).toImage();
    const QImage vector = vectorProgramIcon().pixmap(QSize(pixels, pixels), 1.0).toImage();
    QCOMPARE(drawn.size(), QSize(pixels, pixels));
    QCOMPARE(vector.size(), QSize(pixels, pixels));
    const Difference difference = differenceOf(drawn, vector);
    qInfo("channels differ by up to %d, by %.2f on average", difference.largest, difference.mean);
    const bool preRendered = std::find(ProgramIconSizes.begin(), ProgramIconSizes.end(), pixels) != ProgramIconSizes.end();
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

void TestWindowLook::groupBoxFrameIsDrawnAsFusionDrawsIt_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<bool>("checkable");
    QTest::addColumn<QSize>("size");
    QTest::addRow("titled, as the welcome window's") << "Create New Project" << msSansSerifFont(9.75, true) << false << QSize(329, 169);
    QTest::addRow("no title") << QString() << msSansSerifFont(9.75) << false << QSize(200, 120);
    QTest::addRow("no title, checkable") << QString() << verdanaFont(9.75) << true << QSize(200, 120);
    QTest::addRow("large title") << "Größere Überschrift ✓" << verdanaFont(20, true) << false << QSize(300, 200);
    QTest::addRow("smaller than its frame image") << "T" << verdanaFont(8) << false << QSize(10, 10);
}

void TestWindowLook::groupBoxFrameIsDrawnAsFusionDrawsIt()
{
    QFETCH(QString, title);
    QFETCH(QFont, font);
    QFETCH(bool, checkable);
    QFETCH(QSize, size);
    QGroupBox box(title);
    box.setFont(font);
    box.setCheckable(checkable);
    box.resize(size);
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    ProgramStyle program;
    const QImage expected = drawnWith(*fusion, box);
    const QImage drawn = drawnWith(program, box);
    box.setStyle(nullptr);
    // Fusion stretches the frame image's even edges with smoothing, which
    // rounds a channel by one here and there; the program tiles them.
    QCOMPARE(drawn.size(), expected.size());
    const Difference difference = differenceOf(drawn, expected);
    QVERIFY2(difference.largest <= 1, qPrintable(QStringLiteral("a channel differs by %1").arg(difference.largest)));
}

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
