#pragma once

#include <QFont>

class QDialog;
class QString;
class QWidget;

// The program's icon and the light grey window colour every window shares.
void applyProgramLook(QWidget &window);

// The look the program's fixed dialogs share: a single border with a close
// box only and a client area of the designed size in twips.
void applyFixedDialogLook(QDialog &dialog, const QString &caption, int clientWidthTwips, int clientHeightTwips);

// The design's fonts; a host without the face falls back to a similar one.
QFont verdanaFont(double points, bool bold = false);
QFont msSansSerifFont(double points, bool bold = false);

// Gives a control its design name and its designed place, in twips from its
// parent's top left corner.
void placeControl(QWidget *control, const char *name, int left, int top, int width, int height);

// Places a window centred over another, kept on the other's screen.
void placeCentredOver(QWidget &window, const QWidget &over);
