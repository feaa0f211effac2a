#pragma once

class QWidget;

// F1 in every window: shows the users guide beside the program in the
// desktop's program for web pages. When it cannot be shown, a message over
// the window says why and gives the guide's full path to open by hand.
void showUsersGuide(QWidget *window);

// Gives a window without a Help menu the F1 key that shows the guide.
void addUsersGuideKey(QWidget &window);
