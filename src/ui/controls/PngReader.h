#pragma once

#include <QImage>
#include <QString>

// Reads a PNG with Qt's own decoder and nothing else. Given only a file name,
// QImage, QPixmap and QIcon first ask every image-format plugin whether it
// reads the file, which loads them all (and the libraries they need) just to
// decode a PNG: at start-up that costs more than drawing the window.
// A null image when the file is missing or is not a PNG.
QImage readPng(const QString &path);
