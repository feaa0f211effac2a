#pragma once

#include <QPixmap>
#include <QProxyStyle>

// Fusion, as Qt draws it, except that the group box frame comes from Fusion's
// own frame image read without asking the image plugins: Fusion loads it by
// file name, which loads every image-format plugin during the first paint of
// a window with a frame (the welcome window has two).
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
