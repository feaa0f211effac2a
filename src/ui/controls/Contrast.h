#pragma once

#include <QColor>
#include <QPalette>

// How far apart two colours look, as the web's accessibility guidelines
// (WCAG 2) measure it, and the choice of a colour that stays readable on
// whatever background the desktop's palette gives. No window needed.
namespace Contrast {

// What text must reach against its background (WCAG 2, level AA).
inline constexpr double TextMinimum = 4.5;

// Relative luminance: 0 for black to 1 for white.
double luminance(const QColor &colour);
// From 1 (the same) to 21 (black on white), in either order.
double ratio(const QColor &first, const QColor &second);
// A colour with some transparency as it shows, painted over the background.
QColor over(const QColor &colour, const QColor &background);

// The preferred colour (as it shows over the background) when it stands out
// from the background by at least the minimum; else the colour nearest to
// it on its way to black or to white that does, whichever way gets there.
QColor readableOn(const QColor &background, const QColor &preferred, double minimum = TextMinimum);

// The palette with every text colour readable on the ground it is drawn on:
// window, box, button and tool tip texts, the hint in an empty box, and the
// selection, whose ground moves rather than its text. Colours that are
// readable stay as they are; disabled ones are left alone.
QPalette readablePalette(const QPalette &given);

} // namespace Contrast
