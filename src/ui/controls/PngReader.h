#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QString>

// Reads one of the program's own PNG images (its icons, Fusion's group box
// frame) without Qt's image readers: before decoding anything, QImageReader
// asks every image-format plugin whether it reads the format, which opens
// each plugin file, about a millisecond at start-up for one small image.
// The images the program ships are decoded here; any other kind of PNG goes
// to Qt's decoder. A null image when the file is missing or is not a PNG.
QImage readPng(const QString &path);

// Decodes the kind of PNG the program ships: 8 bits per channel, RGB or
// RGBA, not interlaced. A null image for any other kind and for a damaged
// file. Checksums are not verified: the files are the program's own.
QImage decodeShippedPng(QByteArrayView file);
