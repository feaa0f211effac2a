#pragma once

#include <QColor>
#include <QProxyStyle>

// Fusion, as Qt draws it, with two changes that make the controls easier to
// see: a check box's border stands out from the box's own colour, light or
// dark, and a focused text box or list shows a frame in the selection
// colour, as Fusion shows none on a multi-line box.
class ProgramStyle final : public QProxyStyle
{
    Q_OBJECT

public:
    ProgramStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

    // The border of a check box on a white box, 4.5:1 against it; on
    // another colour the nearest grey that stands out as far.
    static constexpr QColor CheckBoxBorder{118, 118, 118};
    static constexpr int FocusFrameWidth = 2;

private:
    static void drawCheckBoxBorder(const QStyleOption *option, QPainter *painter);
    static void drawFocusFrame(const QStyleOption *option, QPainter *painter);
};
