#pragma once

#include <QPixmap>
#include <QProxyStyle>

// Fusion, as Qt draws it, except for the group box frame, drawn from Fusion's
// own frame image in two cheaper ways. The image is read without asking the
// image plugins: Fusion loads it by file name, which loads every image-format
// plugin during the first paint of a window with a frame (the welcome window
// has two). And its even edges and middle are tiled, not stretched: a
// stretch of that size starts Qt's thread pool, two threads, for one frame.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;

private:
    mutable QPixmap m_groupBoxFrame;
};
