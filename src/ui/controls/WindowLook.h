#pragma once

#include <QFont>
#include <QIcon>

#include <array>

class QDialog;
class QString;
class QWidget;

// The sizes, in pixels, at which the program icon comes pre-rendered from the
// vector icon: 16 to 48 at one and at two pixels to the point.
inline constexpr std::array ProgramIconSizes{16, 24, 32, 48, 64, 96};

// The program icon for windows, from the pre-rendered images in the
// resources, so small sizes stay as crisp as they were drawn.
QIcon programIcon();
// The vector program icon, for drawing it at any size.
QIcon vectorProgramIcon();

// The program's icon, which every window shares, and the desktop's colours:
// the window follows the palette Qt is given, light or dark, with what that
// palette leaves too faint to read (see Contrast::readablePalette) made
// readable.
void applyProgramLook(QWidget &window);

// The look the program's fixed dialogs share: a single border with a close
// box only and a client area of the designed size in twips.
void applyFixedDialogLook(QDialog &dialog, const QString &caption, int clientWidthTwips, int clientHeightTwips);

// The design's fonts; a host without the face gets DejaVu Sans, the face Qt
// would fall back to, or else whatever similar face Qt finds.
QFont verdanaFont(double points, bool bold = false);
// Gives the application's default font the face it falls back to, the same
// way, when its family is not installed ("Sans Serif" on a bare X server).
void useInstalledDefaultFamily();
QFont msSansSerifFont(double points, bool bold = false);

// Puts a control at its designed place, in twips from its parent's top left
// corner; every window places its controls through here.
void placeControl(QWidget *control, double left, double top, double width, double height);
// The same, and gives the control its design name.
void placeControl(QWidget *control, const char *name, int left, int top, int width, int height);

// Places a window centred over another, kept on the other's screen.
void placeCentredOver(QWidget &window, const QWidget &over);
