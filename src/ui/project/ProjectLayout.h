#pragma once

#include <optional>

// Where the project window's controls go for a given window size. Sizes and
// positions are in twips, the list's text column in pixels.
namespace ProjectLayout {

enum class WindowState { Normal, Minimised, Maximised };

// The window's outer size exceeds its client area by this much in the
// design: borders, caption and menu bar.
inline constexpr double OuterAllowanceWidth = 120;
inline constexpr double OuterAllowanceHeight = 750;
inline constexpr double MinimumOuterWidth = 11265;
inline constexpr double MinimumOuterHeight = 5055;

struct Geometry
{
    double outerWidth;  // raised to the minimum unless maximised
    double outerHeight;
    double lineRight;
    double progressWidth;
    double listWidth;
    double listHeight;
    double buttonsLeft;
    double buttonsTop;
    int descriptionColumnPixels;
};

// Nothing while minimised: then no control moves.
std::optional<Geometry> compute(double outerWidth, double outerHeight, WindowState state, double twipsPerPixel);

// Rounds to the nearest whole number, halves to the even neighbour.
int roundHalfToEven(double value);

} // namespace ProjectLayout
