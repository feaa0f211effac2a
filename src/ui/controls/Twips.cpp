/*
 * Turns twip measures into whole pixels at the logical DPI of the widget's screen, or of the
 * primary screen when there is no widget or screen.
 */
#include "ui/controls/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace Twips {

double perPixel(const QWidget *widget)
{
    const QScreen *screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    // At 96 DPI, 1440 / 96 gives 15; no screen or a DPI of zero also gives 15.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int toPixels(double twips, double twipsPerPixel)
{
    return int(std::lround(twips / twipsPerPixel));
}

QRect rect(double left, double top, double width, double height, double twipsPerPixel)
{
    return QRect(toPixels(left, twipsPerPixel), toPixels(top, twipsPerPixel), toPixels(width, twipsPerPixel),
                 toPixels(height, twipsPerPixel));
}

} // namespace Twips
