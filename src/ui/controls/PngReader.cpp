#include "ui/controls/PngReader.h"

#include <QImageReader>

QImage readPng(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    // Named and not guessed, the format goes straight to the built-in decoder.
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}
