#pragma once

#include "ui/controls/ProgramIconPixels.h"

#include <QFont>
#include <QIcon>

class QDialog;
class QString;
class QWidget;

// The program icon for windows, from the pre-rendered images compiled in:
// nothing is read or decoded, so no image reader plugin is loaded for it.
QIcon programIcon();
// The vector program icon, for drawing it at any size.
QIcon vectorProgramIcon();

// The program's icon and the light grey window colour every window shares.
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
