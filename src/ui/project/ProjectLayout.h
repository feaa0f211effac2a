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
// The client area the window opens with.
inline constexpr double OpeningClientWidth = 11145;
inline constexpr double OpeningClientHeight = 6495;

// A control's place in twips from the client area's top left corner.
struct TwipsRect
{
    double left;
    double top;
    double width;
    double height;
};

struct Geometry
{
    double outerWidth; // raised to the minimum unless maximised
    double outerHeight;
    TwipsRect line; // one pixel high across the top
    TwipsRect progress;
    TwipsRect list;
    TwipsRect buttons;
    int descriptionColumnPixels;
};

// Nothing while minimised: then no control moves.
std::optional<Geometry> compute(double outerWidth, double outerHeight, WindowState state, double twipsPerPixel);

// Rounds to the nearest whole number, halves to the even neighbour.
int roundHalfToEven(double value);

} // namespace ProjectLayout
