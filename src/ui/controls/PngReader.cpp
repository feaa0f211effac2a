#include "ui/controls/PngReader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

constexpr QByteArrayView Signature("\x89PNG\r\n\x1a\n", 8);
// A chunk is its length, its type, its data and a checksum.
constexpr qsizetype ChunkFraming = 12;
// Far above the program's images, and small enough that no size below overflows.
constexpr quint32 LargestSide = 4096;

struct Header
{
    int width = 0;
    int height = 0;
    int channels = 0; // 3 for RGB, 4 for RGBA
};

quint32 bigEndian32(const char *bytes)
{
    return qFromBigEndian<quint32>(bytes);
}

// The header, when it describes the kind of image decoded here.
std::optional<Header> shippedKind(QByteArrayView ihdr)
{
    constexpr uchar EightBits = 8;
    constexpr uchar Rgb = 2;
    constexpr uchar Rgba = 6;
    if (ihdr.size() != 13)
        return std::nullopt;
    const quint32 width = bigEndian32(ihdr.data());
    const quint32 height = bigEndian32(ihdr.data() + 4);
    const auto *fields = reinterpret_cast<const uchar *>(ihdr.data() + 8);
    const uchar colourType = fields[1];
    // Depth, colour type, then compression, filter method and interlacing, all 0.
    const bool shipped = width > 0 && width <= LargestSide && height > 0 && height <= LargestSide
        && fields[0] == EightBits && (colourType == Rgb || colourType == Rgba) && fields[2] == 0
        && fields[3] == 0 && fields[4] == 0;
    if (!shipped)
        return std::nullopt;
    return Header{int(width), int(height), colourType == Rgba ? 4 : 3};
}

// The header and the image data, which may span several IDAT chunks; the
// data comes after four bytes left for qUncompress's expected size.
struct Chunks
{
    Header header;
    QByteArray data = QByteArray(4, '\0');
};

std::optional<Chunks> readChunks(QByteArrayView file)
{
    if (!file.startsWith(Signature))
        return std::nullopt;
    Chunks chunks;
    bool headerRead = false;
    for (qsizetype at = Signature.size(); file.size() - at >= ChunkFraming;) {
        const quint32 length = bigEndian32(file.data() + at);
        if (length > quint32(file.size() - at - ChunkFraming))
            return std::nullopt;
        const QByteArrayView type = file.sliced(at + 4, 4);
        const QByteArrayView data = file.sliced(at + 8, qsizetype(length));
        at += ChunkFraming + qsizetype(length);
        if (!headerRead) {
            const std::optional<Header> header = type == "IHDR" ? shippedKind(data) : std::nullopt;
            if (!header)
                return std::nullopt;
            chunks.header = *header;
            headerRead = true;
        } else if (type == "IDAT") {
            chunks.data.append(data);
        } else if (type == "IEND") {
            return chunks;
        } else if (std::isupper(uchar(type.front()))) {
            // A critical chunk this reader does not know (a palette, say).
            return std::nullopt;
        }
    }
    return std::nullopt;
}

uchar paethPredictor(int left, int up, int upLeft)
{
    const int estimate = left + up - upLeft;
    const int toLeft = std::abs(estimate - left);
    const int toUp = std::abs(estimate - up);
    const int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft)
        return uchar(left);
    return uchar(toUp <= toUpLeft ? up : upLeft);
}

// Undoes a row's filter in place, given the row above with its filter
// already undone (zeros above the first row). False for an unknown filter.
bool unfilterRow(uchar filter, uchar *row, const uchar *above, qsizetype length, int pixelBytes)
{
    const auto left = [&](qsizetype i) { return i >= pixelBytes ? row[i - pixelBytes] : 0; };
    const auto upLeft = [&](qsizetype i) { return i >= pixelBytes ? above[i - pixelBytes] : 0; };
    switch (filter) {
    case 0:
        return true;
    case 1:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + left(i));
        return true;
    case 2:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + above[i]);
        return true;
    case 3:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + (left(i) + above[i]) / 2);
        return true;
    case 4:
        for (qsizetype i = 0; i < length; ++i)
            row[i] = uchar(row[i] + paethPredictor(left(i), above[i], upLeft(i)));
        return true;
    default:
        return false;
    }
}

} // namespace

QImage decodeShippedPng(QByteArrayView file)
{
    std::optional<Chunks> chunks = readChunks(file);
    if (!chunks)
        return {};
    const Header &header = chunks->header;
    // Each row starts with the byte naming its filter.
    const qsizetype rowBytes = qsizetype(header.width) * header.channels;
    const qsizetype filteredSize = (rowBytes + 1) * header.height;
    qToBigEndian(quint32(filteredSize), chunks->data.data());
    const QByteArray filtered = qUncompress(chunks->data);
    if (filtered.size() != filteredSize)
        return {};

    QImage image(header.width, header.height, header.channels == 4 ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    if (image.isNull())
        return {};
    const QByteArray zeros(rowBytes, '\0');
    for (int y = 0; y < header.height; ++y) {
        const auto *source = reinterpret_cast<const uchar *>(filtered.constData()) + y * (rowBytes + 1);
        uchar *row = image.scanLine(y);
        std::memcpy(row, source + 1, size_t(rowBytes));
        const uchar *above = y > 0 ? image.constScanLine(y - 1) : reinterpret_cast<const uchar *>(zeros.constData());
        if (!unfilterRow(source[0], row, above, rowBytes, header.channels))
            return {};
    }
    return image;
}

QImage readPng(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (QImage image = decodeShippedPng(bytes); !image.isNull())
        return image;
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
