/*
 * Checks the program's PNG reader against Qt's own PNG decoder. decodeShippedPng takes bytes and
 * returns a null image for anything it refuses. readPng takes a path and also decodes the PNG
 * kinds that decodeShippedPng refuses, giving what Qt gives. The helpers in the anonymous
 * namespace build PNG files byte by byte: chunk frames a payload, header lays out IHDR, and pngOf
 * deflates filtered rows into two IDAT chunks, so tests can feed both valid files and files
 * damaged in one exact place.
 */
#include "TestSupport.h"
#include "ui/controls/PngReader.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstdlib>
#include <vector>

class TestPngReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void shippedImagesDecodeAsQtDecodesThem_data();
    void shippedImagesDecodeAsQtDecodesThem();
    void everyRowFilterIsUndone_data();
    void everyRowFilterIsUndone();
    void otherKindsGoToQtsDecoder_data();
    void otherKindsGoToQtsDecoder();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void missingFileIsANullImage();
};

namespace {

const char *const FusionGroupBoxFrame = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";

// Reads the bytes with Qt's PNG plugin chosen by format name; the result is the reference image
// the tests compare against.
QImage decodedByQt(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    return QImageReader(&buffer, QByteArrayLiteral("png")).read();
}

// Both as 32-bit ARGB: the two decoders choose different formats for one image.
void compareImages(const QImage &actual, const QImage &expected)
{
    QVERIFY(!actual.isNull());
    QVERIFY(!expected.isNull());
    QCOMPARE(actual.convertToFormat(QImage::Format_ARGB32), expected.convertToFormat(QImage::Format_ARGB32));
}

// The checksum PNG chunks carry, so that Qt's decoder accepts the files
// written here.
quint32 crc32Of(QByteArrayView bytes)
{
    // Bitwise CRC, lowest bit first, starting from all ones and inverted at the end. 0u - (crc &
    // 1u) is all ones when the low bit is set and zero otherwise, so the constant is XORed in only
    // for set bits, with no branch.
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= uchar(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray chunk(const QByteArray &type, const QByteArray &data)
{
    const QByteArray typed = type + data;
    // Chunk layout: four-byte big-endian data length, type, data, then the checksum over type and
    // data but not over the length.
    return bigEndian(quint32(data.size())) + typed + bigEndian(crc32Of(typed));
}

QByteArray header(int width, int height, int channels, char interlacing = 0)
{
    // IHDR data: big-endian width and height, bit depth 8, colour type 6 for four channels (RGBA)
    // or 2 for three (RGB), zero compression and filter method, then the interlace byte: 13 bytes
    // in all.
    return bigEndian(quint32(width)) + bigEndian(quint32(height))
        + QByteArray{"\x08", 1} + char(channels == 4 ? 6 : 2) + QByteArray(2, '\0') + interlacing;
}

// A PNG of rows given with their filter bytes, its data split over two IDAT chunks.
QByteArray pngOf(const QByteArray &ihdr, const QByteArray &filteredRows)
{
    // qCompress puts the uncompressed length in four bytes before the zlib stream; dropping them
    // leaves the bare stream that IDAT holds. Splitting it in half makes the reader join
    // consecutive IDAT chunks.
    const QByteArray zlibStream = qCompress(filteredRows).mid(4);
    const qsizetype half = zlibStream.size() / 2;
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", zlibStream.left(half))
        + chunk("IDAT", zlibStream.mid(half)) + chunk("IEND", {});
}

// PNG's per-byte prediction for filter types 1 to 4 (Sub, Up, Average, Paeth); 0 and any other
// value predict zero. For Paeth with left 10, up 20 and upLeft 15, the estimate is 15 and the
// distances are 5, 5 and 0, so upLeft wins; ties prefer left, then up.
int predictor(int filter, int left, int up, int upLeft)
{
    switch (filter) {
    case 1:
        return left;
    case 2:
        return up;
    case 3:
        return (left + up) / 2;
    case 4: {
        const int estimate = left + up - upLeft;
        const int a = std::abs(estimate - left), b = std::abs(estimate - up), c = std::abs(estimate - upLeft);
        return a <= b && a <= c ? left : (b <= c ? up : upLeft);
    }
    default:
        return 0;
    }
}

// Random pixels in rows filtered in turn with each of the five filters.
struct FilteredImage
{
    QImage image;
    QByteArray png;
};

FilteredImage filteredImage(int width, int height, int channels, quint32 seed)
{
    QRandomGenerator random(seed);
    const int rowBytes = width * channels;
    std::vector<uchar> pixels(size_t(rowBytes * height));
    for (uchar &byte : pixels)
        byte = uchar(random.bounded(256));
    QByteArray filtered;
    for (int y = 0; y < height; ++y) {
        const int filter = y % 5;
        filtered.append(char(filter));
        // Neighbours above the first row or left of the first pixel read as 0, as the PNG filters
        // require.
        const auto at = [&](int row, int i) { return row >= 0 && i >= 0 ? pixels[size_t(row * rowBytes + i)] : 0; };
        for (int i = 0; i < rowBytes; ++i) {
            const int raw = at(y, i);
            // The stored byte is the raw byte minus the prediction, wrapped into 0..255 by the
            // uchar cast; the reader must add the prediction back modulo 256.
            filtered.append(char(uchar(raw - predictor(filter, at(y, i - channels), at(y - 1, i), at(y - 1, i - channels)))));
        }
    }
    // These formats keep bytes in R, G, B(, A) order like the PNG rows, so the copied rows can be
    // compared with the decoded image exactly.
    QImage image(width, height, channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels.begin() + y * rowBytes, rowBytes, image.scanLine(y));
    return {image, pngOf(header(width, height, channels), filtered)};
}

QByteArray writtenByQt(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, QByteArrayLiteral("png")).write(image);
    return buffer.data();
}

} // namespace

void TestPngReader::initTestCase()
{
    Q_INIT_RESOURCE(taskmere);
}

void TestPngReader::shippedImagesDecodeAsQtDecodesThem_data()
{
    QTest::addColumn<QString>("path");
    for (const int pixels : {16, 24, 32, 48, 64, 96})
        QTest::addRow("icon %d", pixels) << QStringLiteral(":/icons/taskmere-%1.png").arg(pixels);
    QTest::addRow("Fusion's group box frame") << QString::fromLatin1(FusionGroupBoxFrame);
}

void TestPngReader::shippedImagesDecodeAsQtDecodesThem()
{
    QFETCH(QString, path);
    const QByteArray bytes = TestSupport::readFile(path);
    QVERIFY(!bytes.isEmpty());
    compareImages(decodeShippedPng(bytes), decodedByQt(bytes));
    compareImages(readPng(path), decodedByQt(bytes));
}

void TestPngReader::everyRowFilterIsUndone_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("channels");
    QTest::addRow("RGBA") << 37 << 23 << 4;
    QTest::addRow("RGB, rows not a multiple of four bytes") << 37 << 23 << 3;
    QTest::addRow("one column") << 1 << 10 << 4;
    QTest::addRow("one row") << 50 << 1 << 3;
}

void TestPngReader::everyRowFilterIsUndone()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, channels);
    // The seed comes from the size, e.g. 37023 for 37 by 23, so each case gets its own pixels and
    // every run gets the same ones.
    const FilteredImage written = filteredImage(width, height, channels, quint32(width * 1000 + height));
    // The program's decoder must give this very image, format included; Qt's decode on the next
    // line shows that the built file itself is valid.
    QCOMPARE(decodeShippedPng(written.png), written.image);
    compareImages(decodedByQt(written.png), written.image);
}

void TestPngReader::otherKindsGoToQtsDecoder_data()
{
    QTest::addColumn<QByteArray>("png");
    QImage photo(29, 17, QImage::Format_ARGB32);
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x)
            photo.setPixel(x, y, qRgba(x * 8, y * 15, (x * y) % 256, 255 - x * 3));
    QTest::addRow("grey") << writtenByQt(photo.convertToFormat(QImage::Format_Grayscale8));
    QTest::addRow("palette") << writtenByQt(photo.convertToFormat(QImage::Format_Indexed8));
    QTest::addRow("16 bits a channel") << writtenByQt(photo.convertToFormat(QImage::Format_RGBA64));
}

void TestPngReader::otherKindsGoToQtsDecoder()
{
    QFETCH(QByteArray, png);
    QVERIFY(decodeShippedPng(png).isNull());
    const QTemporaryDir folder;
    // Grey, palette and 16-bit files go through readPng from a non-ASCII file name in a temporary
    // folder, so both the path handling and the fallback to Qt are exercised.
    const QString path = folder.filePath(QStringLiteral("bild-ä.png"));
    QVERIFY(TestSupport::writeFile(path, png));
    compareImages(readPng(path), decodedByQt(png));
}

void TestPngReader::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("png");
    const FilteredImage sound = filteredImage(20, 10, 4, 7);
    // Ten rows of 81 zero bytes: a filter byte of 0 and then 20 RGBA pixels. Byte 243 = 81 * 3 is
    // the filter byte of the fourth row; setting it to 5 gives a filter type that PNG does not
    // define.
    const QByteArray rows = QByteArray(1 + 20 * 4, '\0').repeated(10);
    QByteArray unknownFilter = rows;
    unknownFilter[(1 + 20 * 4) * 3] = 5;
    const QByteArray idat = "IDAT";
    QTest::addRow("not a PNG") << QByteArray("GIF89a") + sound.png.mid(6);
    QTest::addRow("cut in its data") << sound.png.left(sound.png.indexOf(idat) + 40);
    QTest::addRow("no end chunk") << sound.png.left(sound.png.lastIndexOf("IEND") - 4);
    QTest::addRow("a chunk longer than the file")
        << sound.png.left(sound.png.indexOf(idat) - 4) + bigEndian(1u << 30) + sound.png.mid(sound.png.indexOf(idat));
    QTest::addRow("rows missing") << pngOf(header(20, 10, 4), rows.left(rows.size() / 2));
    QTest::addRow("rows to spare") << pngOf(header(20, 10, 4), rows + rows);
    QTest::addRow("an unknown filter") << pngOf(header(20, 10, 4), unknownFilter);
    QTest::addRow("interlaced") << pngOf(header(20, 10, 4, 1), rows);
    QTest::addRow("no rows at all") << pngOf(header(0, 0, 4), {});
    QTest::addRow("too large to be the program's") << pngOf(header(5000, 1, 3), QByteArray(1 + 5000 * 3, '\0'));
}

void TestPngReader::damagedFilesAreRefused()
{
    QFETCH(QByteArray, png);
    QVERIFY(decodeShippedPng(png).isNull());
}

void TestPngReader::missingFileIsANullImage()
{
    const QTemporaryDir folder;
    QVERIFY(readPng(folder.filePath(QStringLiteral("nowhere.png"))).isNull());
    // An icon size not among those listed above, expected to give a null image just as a missing
    // file does.
    QVERIFY(readPng(QStringLiteral(":/icons/taskmere-17.png")).isNull());
}

QTEST_MAIN(TestPngReader)
#include "tst_pngreader.moc"
