/*
 * Works out where the project window's line, progress panel, task list and buttons go, in twips,
 * from the window's outer size and state, and how wide the list's description column is in pixels.
 */
#include "ui/project/ProjectLayout.h"

#include <algorithm>
#include <cmath>

namespace ProjectLayout {

namespace {

// Fixed places of the design that the layout reads.
constexpr double ProgressLeft = 120;
constexpr double ProgressTop = 120;
constexpr double ProgressHeight = 615;
constexpr double ListLeft = 120;
constexpr double ListTop = 840;
constexpr double ButtonsWidth = 10935;
constexpr double ButtonsHeight = 855;

constexpr double SideAllowance = 120;
constexpr double CentringAllowance = 60;
constexpr double BottomAllowance = 900;
constexpr double GapAboveButtons = 120;
constexpr int ColumnAllowancePixels = 95;

} // namespace

int roundHalfToEven(double value)
{
    return int(std::nearbyint(value)); // the default rounding mode rounds halves to even
}

std::optional<Geometry> compute(double outerWidth, double outerHeight, WindowState state, double twipsPerPixel)
{
    if (state == WindowState::Minimised)
        return std::nullopt;

    // A maximised window cannot grow back to the minimum; sizes then stop at zero.
    const bool canResize = state == WindowState::Normal;
    // A normal window smaller than the minimum is laid out as if it were at the minimum.
    const double w = canResize ? std::max(outerWidth, MinimumOuterWidth) : outerWidth;
    const double h = canResize ? std::max(outerHeight, MinimumOuterHeight) : outerHeight;

    Geometry g{};
    g.outerWidth = w;
    g.outerHeight = h;
    // The line runs the full width and is one pixel high, given in twips.
    g.line = {0, 0, w, twipsPerPixel};
    g.progress = {ProgressLeft, ProgressTop, std::max(0.0, w - 2 * ProgressLeft - SideAllowance), ProgressHeight};
    // The buttons sit 900 twips above the bottom edge, and the list fills the space from 840 twips
    // down to 120 twips above them.
    const double buttonsTop = h - ButtonsHeight - BottomAllowance;
    g.list = {ListLeft, ListTop, std::max(0.0, w - 2 * ListLeft - SideAllowance),
              std::max(0.0, buttonsTop - ListTop - GapAboveButtons)};
    // The buttons are centred, then moved 60 twips to the left.
    g.buttons = {(w - ButtonsWidth) / 2 - CentringAllowance, buttonsTop, ButtonsWidth, ButtonsHeight};
    // A list 9000 twips wide at 15 twips per pixel is 600 pixels, which gives a column of 505
    // pixels; a narrower list stops at 0.
    g.descriptionColumnPixels = std::max(0, roundHalfToEven(g.list.width / twipsPerPixel - ColumnAllowancePixels));
    return g;
}

} // namespace ProjectLayout
