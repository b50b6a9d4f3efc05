// Shared by the platform's window files only: the desktop the menus stand
// on. Its primary monitor, the factor by which the menus are drawn larger
// on a scaled desktop, and what happens to X errors on the menus' display.
#pragma once

typedef struct _XDisplay Display;

// monitor.cpp: the primary monitor in the X server's RandR monitor list
// (RandR's primary, else the first listed); false without RandR 1.5.
bool randrPrimaryMonitor(Display* display, int& x, int& y, int& w, int& h);

// menu_scale.cpp. The game lays the menus out in units of a 96 dpi
// screen; they are drawn menuScale() times as large: Xft.dpi / 96, or
// KAPERWIND_SCALE where set, in quarter steps from 1 to 4, and no larger
// than lets a menu window of the game fit on the monitor.
double menuScale();
// The scale for those settings (either may be null) and monitor size (0
// when unknown); stateOfSetting tells whether KAPERWIND_SCALE was used.
constexpr int settingUnset = 0, settingUsed = 1, settingNotANumber = 2;
double menuScaleFor(const char* setting, const char* xftDpi, int monitorW, int monitorH,
                    int* stateOfSetting = nullptr);
// Reads the scale afresh for the display: the environment, the root
// window's resources and the size of the primary monitor (0 when unknown);
// once when the menus' display opens, by tests again after changing them.
void readMenuScale(Display* display, int monitorW, int monitorH);
// Game units to screen pixels and back (exact for values that came from
// menuPixels). Edges rather than sizes are scaled, so controls that meet
// in the game's layout still meet on the screen.
int menuPixels(int units);
int menuUnits(int pixels);

// x_errors.cpp: an X error on the menus' display is written to standard
// error in one line and the game goes on; errors of other connections go
// to the handler that was there before, unless that is Xlib's own (which
// would end the game). A lost connection to the X server ends the game
// with one line. Process-wide; done once.
void watchXErrors(Display* menuDisplay);
