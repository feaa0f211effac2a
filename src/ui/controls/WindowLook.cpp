#include "ui/controls/WindowLook.h"

#include "ui/controls/Twips.h"

#include <algorithm>

#include <QDialog>
#include <QIcon>
#include <QPalette>
#include <QScreen>
#include <QStyle>

namespace {

QFont designFont(const QString &family, double points, bool bold)
{
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

} // namespace

void applyProgramLook(QWidget &window)
{
    // The icons live in a static library, which registers them only when asked.
    Q_INIT_RESOURCE(taskmere);
    window.setWindowIcon(QIcon(QStringLiteral(":/icons/taskmere.svg")));
    QPalette grey = window.palette();
    grey.setColor(QPalette::Window, QColor(238, 238, 238));
    grey.setColor(QPalette::Button, QColor(238, 238, 238));
    window.setPalette(grey);
    window.setAutoFillBackground(true);
}

void applyFixedDialogLook(QDialog &dialog, const QString &caption, int clientWidthTwips, int clientHeightTwips)
{
    dialog.setWindowTitle(caption);
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint);
    applyProgramLook(dialog);

    const double tpp = Twips::perPixel(&dialog);
    dialog.setFixedSize(Twips::toPixels(clientWidthTwips, tpp), Twips::toPixels(clientHeightTwips, tpp));
}

QFont verdanaFont(double points, bool bold)
{
    return designFont(QStringLiteral("Verdana"), points, bold);
}

QFont msSansSerifFont(double points, bool bold)
{
    return designFont(QStringLiteral("MS Sans Serif"), points, bold);
}

void placeControl(QWidget *control, const char *name, int left, int top, int width, int height)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(Twips::rect(left, top, width, height, Twips::perPixel(control)));
}

void placeCentredOver(QWidget &window, const QWidget &over)
{
    QRect placed = QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, window.size(), over.geometry());
    if (const QScreen *screen = over.screen()) {
        const QRect available = screen->availableGeometry();
        placed.moveLeft(std::clamp(placed.left(), available.left(), std::max(available.left(), available.right() - placed.width())));
        placed.moveTop(std::clamp(placed.top(), available.top(), std::max(available.top(), available.bottom() - placed.height())));
    }
    window.move(placed.topLeft());
}
