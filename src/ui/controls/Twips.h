#pragma once

#include <QRect>

class QWidget;

// Window designs are given in twips (1/1440 inch); the screen works in pixels.
namespace Twips {

// Twips per logical pixel of the screen the widget is on (15 at 96 DPI).
double perPixel(const QWidget *widget = nullptr);
int toPixels(double twips, double twipsPerPixel);
QRect rect(double left, double top, double width, double height, double twipsPerPixel);

} // namespace Twips
