#include "ui/controls/ProgramStyle.h"

#include "ui/controls/PngReader.h"

#include <QGroupBox>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <algorithm>

namespace {

// Fusion's frame image and the gap it leaves above the frame.
const char *const FusionGroupBoxFrame = ":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png";
constexpr int FusionGroupBoxTopMargin = 3;

} // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void ProgramStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                 const QWidget *widget) const
{
    if (element != PE_FrameGroupBox) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    if (m_groupBoxFrame.isNull())
        m_groupBoxFrame = QPixmap::fromImage(readPng(QLatin1String(FusionGroupBoxFrame)));
    // A Qt without the image draws its frame its own way.
    if (m_groupBoxFrame.isNull()) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The frame starts below the title, or just below the top when there is none.
    const auto *groupBox = qobject_cast<const QGroupBox *>(widget);
    const bool titled = !groupBox || groupBox->isCheckable() || !groupBox->title().isEmpty();
    const int topMargin = FusionGroupBoxTopMargin
        + (titled ? std::max(pixelMetric(PM_ExclusiveIndicatorHeight), option->fontMetrics.height()) : 0);
    const QMargins corners(6, 6, 6, 6);
    qDrawBorderPixmap(painter, option->rect.adjusted(0, topMargin, 0, 0), corners, m_groupBoxFrame,
                      m_groupBoxFrame.rect(), corners, QTileRules(Qt::RepeatTile));
}
