/*
 * Paints an opaque rectangle in the fill colour, outlined one pixel wide in the palette's
 * window-text colour.
 */
#include "ui/controls/FilledRectangle.h"

#include <QPainter>

FilledRectangle::FilledRectangle(const QColor &fill, QWidget *parent) : QWidget(parent), m_fill(fill)
{
    // The fill covers every pixel, so Qt can skip clearing the background before each paint.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FilledRectangle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_fill);
    painter.setPen(palette().color(QPalette::WindowText));
    // A one-pixel outline reaches one pixel past the rectangle's width, so shrinking it keeps the
    // right and bottom edges in sight: 100 wide, drawn over pixels 0 to 99.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
