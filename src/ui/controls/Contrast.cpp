#include "ui/controls/Contrast.h"

#include <algorithm>
#include <cmath>

namespace Contrast {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// In whole channel values, as the colour is painted.
QColor mixed(const QColor &from, const QColor &to, double share)
{
    const auto channel = [share](int a, int b) { return int(std::lround(a + (b - a) * share)); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()), channel(from.blue(), to.blue()));
}

// The least share of the way from the colour to the goal at which it stands
// out enough. On the way the colour only darkens, or only lightens: once it
// stands out enough it stays so, and halving the way finds that share.
QColor nearestReadable(const QColor &background, const QColor &colour, const QColor &goal, double minimum)
{
    double low = 0;
    double high = 1;
    for (int step = 0; step < 12; ++step) {
        const double middle = (low + high) / 2;
        (ratio(background, mixed(colour, goal, middle)) >= minimum ? high : low) = middle;
    }
    return mixed(colour, goal, high);
}

} // namespace

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

double ratio(const QColor &first, const QColor &second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor over(const QColor &colour, const QColor &background)
{
    if (colour.alpha() == 255)
        return colour.toRgb();
    return mixed(background.toRgb(), colour.toRgb(), colour.alphaF());
}

QColor readableOn(const QColor &background, const QColor &preferred, double minimum)
{
    const QColor shown = over(preferred, background);
    if (ratio(background, shown) >= minimum)
        return shown;
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    // Towards the far end from the background first: a dark grey on white
    // grows darker, a grey on a dark ground lighter.
    const bool darkFirst = ratio(background, black) >= ratio(background, white);
    const QColor &first = darkFirst ? black : white;
    const QColor &second = darkFirst ? white : black;
    if (ratio(background, first) >= minimum)
        return nearestReadable(background, shown, first, minimum);
    if (ratio(background, second) >= minimum)
        return nearestReadable(background, shown, second, minimum);
    // No colour reaches the minimum on this ground: the one that comes nearest.
    return first;
}

QPalette readablePalette(const QPalette &given)
{
    QPalette readable = given;
    struct TextOnGround
    {
        QPalette::ColorRole text;
        QPalette::ColorRole ground;
    };
    static constexpr TextOnGround texts[] = {{QPalette::WindowText, QPalette::Window},
                                             {QPalette::Text, QPalette::Base},
                                             {QPalette::PlaceholderText, QPalette::Base},
                                             {QPalette::ButtonText, QPalette::Button},
                                             {QPalette::ToolTipText, QPalette::ToolTipBase}};
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        const auto keep = [&](QPalette::ColorRole role, const QColor &colour) {
            if (colour != given.color(group, role))
                readable.setColor(group, role, colour);
        };
        for (const TextOnGround &pair : texts)
            keep(pair.text, readableOn(given.color(group, pair.ground), given.color(group, pair.text)));
        // Many palettes put white on a mid blue, near 3.5:1; the blue
        // deepens, so the selection keeps the desktop's hue.
        keep(QPalette::Highlight,
             readableOn(given.color(group, QPalette::HighlightedText), given.color(group, QPalette::Highlight)));
    }
    return readable;
}

} // namespace Contrast
