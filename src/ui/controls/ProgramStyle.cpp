#include "ui/controls/ProgramStyle.h"

#include "ui/controls/Contrast.h"

#include <QAbstractScrollArea>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        drawCheckBoxBorder(option, painter);
        return;
    case PE_Frame:
    case PE_FrameLineEdit:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (option->state.testFlag(State_HasFocus))
            drawFocusFrame(option, painter);
        return;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int size = QProxyStyle::pixelMetric(metric, option, widget);
    // A list's or a multi-line box's contents cover all but the frame's
    // width: it is made as wide as the focus frame, so the frame shows.
    if (metric == PM_DefaultFrameWidth && qobject_cast<const QAbstractScrollArea *>(widget))
        return std::max(size, FocusFrameWidth);
    return size;
}

void ProgramStyle::drawCheckBoxBorder(const QStyleOption *option, QPainter *painter)
{
    // Fusion's keyboard focus colours the border; that border stays.
    if (option->state.testFlag(State_HasFocus) && option->state.testFlag(State_KeyboardFocusChange))
        return;
    // Fusion draws the border from the window colour, about 1.9:1 against a
    // white box; this grey stands out from the box at 4.5:1, and so does the
    // lighter one it becomes on a dark box. Same place and pen as Fusion's
    // own border.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->translate(0.5, 0.5);
    painter->setPen(Contrast::readableOn(option->palette.color(QPalette::Base), CheckBoxBorder));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
}

void ProgramStyle::drawFocusFrame(const QStyleOption *option, QPainter *painter)
{
    // Text boxes and lists show where typing goes: a frame in the selection
    // colour, two pixels wide, inside the control's own frame.
    painter->save();
    painter->setPen(QPen(option->palette.color(QPalette::Highlight), FocusFrameWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(option->rect.adjusted(1, 1, -1, -1));
    painter->restore();
}
