/*
 * Tests the program's look: the raster program icon against the vector one, the icon that windows
 * get, the fonts the design names, the check box border that ProgramStyle draws, and the focus
 * frame around input boxes. Images are compared through differenceOf, and fonts through QFontInfo,
 * so the face actually chosen is compared rather than the face asked for. Colours are compared
 * through Contrast::ratio. cleanup runs after each test and fails if windows are left over.
 */
#include "Palettes.h"
#include "WindowSupport.h"
#include "ui/controls/Contrast.h"
#include "ui/controls/ProgramStyle.h"
#include "ui/controls/WindowLook.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>

class TestWindowLook : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void programIconMatchesTheVectorIcon_data();
    void programIconMatchesTheVectorIcon();
    void windowsShowTheProgramIconAtEverySize_data();
    void windowsShowTheProgramIconAtEverySize();
    void designFontsShowTheFaceQtWouldFallBackTo_data();
    void designFontsShowTheFaceQtWouldFallBackTo();
    void defaultFontKeepsItsFace();
    void checkBoxBorderStandsOutFromTheBox_data();
    void checkBoxBorderStandsOutFromTheBox();
    void focusedBoxesShowAFrame_data();
    void focusedBoxesShowAFrame();
};

namespace {

struct Difference
{
    // Largest gap in any single channel, from 0 to 255.
    int largest = 0;
    // Average gap over every channel of every pixel.
    double mean = 0;
};

// How far apart two images of one size are, channel by channel, with the
// colour weighted by its opacity so invisible pixels do not count.
Difference differenceOf(const QImage &first, const QImage &second)
{
    // Only the first image's size is walked, so callers check beforehand that both sizes match, as
    // programIconMatchesTheVectorIcon does.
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
    // Four channels per pixel: a 16 by 16 pair has 1024 channel values to average.
    difference.mean = double(total) / (4.0 * a.width() * a.height());
    return difference;
}

} // namespace

void TestWindowLook::cleanup()
{
    // QTRY_COMPARE retries for a while, so windows that are still being deleted can close before
    // the test fails.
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
    // Both icons are rendered at a device pixel ratio of 1; the vector one is drawn at the size
    // expected to be shown.
    const QImage drawn = programIcon().pixmap(QSize(pixels, pixels), 1.0).toImage();
    const QImage vector = vectorProgramIcon().pixmap(QSize(shown, shown), 1.0).toImage();
    QCOMPARE(drawn.size(), QSize(shown, shown));
    QCOMPARE(vector.size(), QSize(shown, shown));
    const Difference difference = differenceOf(drawn, vector);
    qInfo("channels differ by up to %d, by %.2f on average", difference.largest, difference.mean);
    // Only a size listed in ProgramIconSizes gets the tight limits below.
    const bool preRendered = std::find(ProgramIconSizes.begin(), ProgramIconSizes.end(), shown) != ProgramIconSizes.end();
    // A pre-rendered size differs at most by rounding; a scaled one is softer
    // at its edges, but a wrong or misplaced image differs far more.
    QVERIFY(difference.largest <= (preRendered ? 2 : 128));
    QVERIFY(difference.mean <= (preRendered ? 0.5 : 8.0));
}

void TestWindowLook::windowsShowTheProgramIconAtEverySize_data()
{
    QTest::addColumn<bool>("fixedDialog");
    QTest::newRow("window") << false;
    QTest::newRow("fixed dialog") << true;
}

void TestWindowLook::windowsShowTheProgramIconAtEverySize()
{
    QFETCH(bool, fixedDialog);
    QDialog window;
    if (fixedDialog)
        applyFixedDialogLook(window, QStringLiteral("Über Taskmere"), 4800, 3600);
    else
        applyProgramLook(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<QSize> expected;
    for (const int pixels : ProgramIconSizes)
        expected.append(QSize(pixels, pixels));
    const QIcon shown = window.windowHandle()->icon();
    // The window's icon must offer every size in ProgramIconSizes, in that order, with the same
    // 32-pixel image as programIcon.
    QCOMPARE(shown.availableSizes(), expected);
    QCOMPARE(shown.pixmap(QSize(32, 32), 1.0).toImage(), programIcon().pixmap(QSize(32, 32), 1.0).toImage());
    // At two pixels to the point the icon is drawn from the larger image.
    const QPixmap sharp = shown.pixmap(QSize(48, 48), 2.0);
    // 48 points at ratio 2.0 is 96 device pixels, and the pixmap keeps the ratio.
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
    // The fallback is a plain QFont asking for the same family, size and weight; QFontInfo
    // resolves both to whatever face the system has.
    QFont asked(family);
    asked.setPointSizeF(points);
    asked.setBold(bold);
    const QFontInfo shown(design);
    const QFontInfo fallback(asked);
    QCOMPARE(shown.family(), fallback.family());
    QCOMPARE(shown.styleName(), fallback.styleName());
    QCOMPARE(shown.pointSizeF(), fallback.pointSizeF());
    QCOMPARE(shown.bold(), bold);
    // The face shown must also be within half a point of the design size.
    QVERIFY(qAbs(shown.pointSizeF() - points) < 0.5);
}

void TestWindowLook::defaultFontKeepsItsFace()
{
    const QFont before = QApplication::font();
    const QFontInfo shownBefore(before);
    // After useInstalledDefaultFamily, the resolved face, size and weight must match what was
    // shown before.
    useInstalledDefaultFamily();
    const QFontInfo shownAfter(QApplication::font());
    QCOMPARE(shownAfter.family(), shownBefore.family());
    QCOMPARE(shownAfter.pointSizeF(), shownBefore.pointSizeF());
    QCOMPARE(shownAfter.bold(), shownBefore.bold());
    // Restores the application font so later tests start from the same font.
    QApplication::setFont(before);
}

void TestWindowLook::checkBoxBorderStandsOutFromTheBox_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QColor>("border"); // invalid: any that stands out
    for (const bool ticked : {false, true}) {
        const char *state = ticked ? "ticked" : "clear";
        // On white the design's grey stays.
        QTest::addRow("light, %s", state) << Palettes::fusionLight() << ticked << ProgramStyle::CheckBoxBorder;
        QTest::addRow("dark, %s", state) << Palettes::darker() << ticked << QColor();
    }
}

void TestWindowLook::checkBoxBorderStandsOutFromTheBox()
{
    QFETCH(QPalette, palette);
    QFETCH(bool, ticked);
    QFETCH(QColor, border);
    // A Done cell's box as the list draws it, on the cell's own colour.
    ProgramStyle style;
    QTableView view;
    QStyleOptionViewItem option;
    option.initFrom(&view);
    option.palette = palette;
    option.state |= QStyle::State_Enabled | (ticked ? QStyle::State_On : QStyle::State_Off);
    // The indicator is drawn at its pixel-metric size with a 4-pixel margin, in an image filled
    // with the palette's Base colour.
    const int size = style.pixelMetric(QStyle::PM_IndicatorWidth, &option, &view);
    option.rect = QRect(4, 4, size, size);
    const QColor box = palette.color(QPalette::Base);
    QImage cell(size + 8, size + 8, QImage::Format_RGB32);
    cell.fill(box);
    QPainter painter(&cell);
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &painter, &view);
    painter.end();

    // Each side of the box, read at its middle.
    const int middle = 4 + size / 2;
    // With a 13-pixel box, middle is 10 and last is 16, the outermost pixels of the box on the
    // right and bottom.
    const int last = 4 + size - 1;
    for (const QPoint edge : {QPoint(4, middle), QPoint(last, middle), QPoint(middle, 4), QPoint(middle, last)}) {
        const QColor drawn = cell.pixelColor(edge);
        // Each edge needs a contrast ratio of at least 3:1 against the box.
        const double contrast = Contrast::ratio(drawn, box);
        QVERIFY2(contrast >= 3.0, qPrintable(QStringLiteral("border at (%1, %2) is %3:1 against the box")
                                                 .arg(edge.x()).arg(edge.y()).arg(contrast, 0, 'f', 2)));
        if (border.isValid())
            QVERIFY2(Contrast::ratio(drawn, border) < 1.1, qPrintable(drawn.name()));
    }
}

void TestWindowLook::focusedBoxesShowAFrame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("one-line box") << QStringLiteral("QLineEdit");
    QTest::newRow("multi-line box") << QStringLiteral("QPlainTextEdit");
    QTest::newRow("list") << QStringLiteral("QTableView");
}

void TestWindowLook::focusedBoxesShowAFrame()
{
    QFETCH(QString, kind);
    ProgramStyle style;
    QWidget window;
    window.setStyle(&style);
    QWidget *box = nullptr;
    // Each kind of box is created as a child of window, which deletes it.
    if (kind == QLatin1String("QLineEdit"))
        box = new QLineEdit(QStringLiteral("Крем-брюле"), &window);
    else if (kind == QLatin1String("QPlainTextEdit"))
        box = new QPlainTextEdit(QStringLiteral("種をまく"), &window);
    else
        box = new QTableView(&window);
    box->setStyle(&style);
    box->setGeometry(10, 10, 200, 60);
    // A second box takes focus first, so the unfocused grab shows a box that has lost focus rather
    // than one that never had it.
    auto *other = new QLineEdit(&window);
    other->setGeometry(10, 100, 200, 30);
    window.resize(220, 140);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));

    other->setFocus();
    QTRY_VERIFY(other->hasFocus());
    const QImage unfocused = box->grab().toImage();
    box->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(box->hasFocus());
    const QImage focused = box->grab().toImage();

    // A frame in the selection colour all round, two pixels wide, only while focused.
    const QRgb highlight = box->palette().color(QPalette::Highlight).rgb();
    const QRect inside = focused.rect();
    for (const QPoint spot : {QPoint(0, inside.center().y()), QPoint(inside.right() - 1, inside.center().y()),
                              QPoint(inside.center().x(), 1), QPoint(inside.center().x(), inside.bottom())}) {
        QCOMPARE(QColor(focused.pixel(spot)), QColor(highlight));
        // The same spots must not be the highlight colour before focus, so the frame comes from
        // focus and not from the box's normal look.
        QVERIFY(QColor(unfocused.pixel(spot)) != QColor(highlight));
    }
    box->setStyle(nullptr);
    window.setStyle(nullptr);
}

QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
