// Windows, controls, events, timers and message boxes. Menu windows are
// FLTK windows with controls at absolute positions; a window opened with
// windowGame is the SDL match window (borderless, for the sprite screen).
// Every event of both reaches the game through one queue: waitEvent and
// pollEvent. Menu windows, their controls and fonts are given in units of
// a 96 dpi screen and drawn larger on a scaled desktop (Xft.dpi / 96, or
// KAPERWIND_SCALE); the game only ever sees its own units.
#pragma once
#include <string>
#include <vector>

#include "platform/events/events.h"

// openWindow flags.
constexpr int windowCloseBox = 1;     // title bar with a close box
constexpr int windowCentred = 2;      // centred on the owner (or the primary monitor)
constexpr int windowBorderless = 4;
constexpr int windowGame = 8;         // the SDL match window
constexpr int noOwner = -1;

// Opening under a number in use closes the old window first. x, y are
// ignored with windowCentred. 0 on failure.
int openWindow(int number, int x, int y, int w, int h, const std::string& title, int flags,
               int owner);
void closeWindow(int number);
int windowExists(int number);
std::string windowTitle(int number);
int desktopWidth();
int desktopHeight();
// Place and size of the primary monitor (RandR's primary, else the first
// the X server lists; SDL's first display off X11). False without a screen.
bool primaryMonitor(int& x, int& y, int& w, int& h);
// 0 when SDL's video found no screen and fell back to its offscreen
// stand-in unasked, or when the menu's display cannot be opened, so that
// nothing the game opens could ever be seen.
int screenFound();
void closeAllWindows();

// Events (their kinds and types: events.h). waitEvent waits up to
// timeoutMs for one event and returns its kind (eventNone when none
// came); pollEvent does not wait.
int waitEvent(int timeoutMs);
int pollEvent();
int eventWindow();
int eventGadget();
int eventType();
int eventTimerNumber();

// Window timers by number; a timer of a closed window stops.
void addWindowTimer(int window, int timer, int periodMs);
void removeWindowTimer(int window, int timer);

// Controls. Numbers are unique across all windows; creating a control
// under a number in use removes the old one. Controls go into the window
// opened last, or into the container or tab opened last.
void button(int number, int x, int y, int w, int h, const std::string& text);
constexpr int labelCentred = 1;
void label(int number, int x, int y, int w, int h, const std::string& text, int flags = 0);
void frame(int number, int x, int y, int w, int h, const std::string& title);  // titled frame
void container(int number, int x, int y, int w, int h);  // following controls go inside
void panel(int number, int x, int y, int w, int h);      // tab panel; addItem adds a tab
void endContainer();  // back to the window level
void listView(int number, int x, int y, int w, int h);   // list, single selection
void comboBox(int number, int x, int y, int w, int h);   // drop-down list, not typeable
void spinField(int number, int x, int y, int w, int h, int minimum, int maximum);  // not typeable
void optionButton(int number, int x, int y, int w, int h, const std::string& text);  // consecutive ones form a group
void textField(int number, int x, int y, int w, int h, const std::string& text);
void trackBar(int number, int x, int y, int w, int h, int minimum, int maximum);
constexpr int imageBorderSunken = 1;
void imageBox(int number, int x, int y, int w, int h, int image, int flags = 0);  // image -1: none
constexpr int separatorSunken = 0;
constexpr int separatorThin = 1;
void separator(int number, int x, int y, int w, int h, int flags = separatorSunken);
// Column list with its first column; more columns with addColumn.
void columnList(int number, int x, int y, int w, int h, const std::string& title, int width);
void addColumn(int number, int position, const std::string& title, int width);

// Items: to a list or drop-down list a text; to a column list a row whose
// cells are separated by '\n'; to a tab panel a new tab, into which the
// following controls go (until endContainer).
void addItem(int number, const std::string& text);
void clearItems(int number);  // a tab panel loses its tabs with their controls
int countItems(int number);
// Text of one cell of a column list (row and column from 0), or of an
// item of a list or drop-down list (column 0); empty when there is none.
std::string itemText(int number, int row, int column);

// State: selection of a list, drop-down list or tab panel (-1: none),
// value of a spin field or track bar, 1/0 of an option button, image
// number shown by an image box.
void setState(int number, int value);
int getState(int number);
void setText(int number, const std::string& text);
std::string getText(int number);
constexpr int attributeMinimum = 1;
constexpr int attributeMaximum = 2;
void setAttribute(int number, int attribute, int value);
void hide(int number, int hidden);
void disable(int number, int disabled);
int isDisabled(int number);
int isHidden(int number);
constexpr int colourBack = 1;
constexpr int colourFront = 2;
void setColour(int number, int which, int rgb);
void setControlFont(int number, int font);  // font number of loadFont
int controlExists(int number);
int imageHandle(int image);  // what an image box takes to show image
bool controlGeometry(int number, int& x, int& y, int& w, int& h);  // in its window
// Client area on the screen: a menu window's in the game's units, the
// match window's in pixels.
bool windowGeometry(int number, int& x, int& y, int& w, int& h);

// Message boxes, in the middle of the primary monitor (over the match: of
// the match window). Returns messageYes for Yes or OK, messageNo otherwise.
constexpr int messageOk = 0;
constexpr int messageYesNo = 1;
constexpr int messageIconQuestion = 2;
constexpr int messageIconError = 4;
constexpr int messageYes = 1;
constexpr int messageNo = 0;
int messageBox(const std::string& title, const std::string& text, int flags);

// For tests: scripted message box answers (each box takes the next one
// and is logged instead of shown); a manual clock for the window timers;
// a user action on a control (its callback runs as for a click or edit);
// a close request for a window.
void scriptMessageBoxes(const std::vector<int>& answers);
const std::vector<std::string>& messageBoxLog();
void useManualClock(bool on);
void advanceManualClock(int ms);
void simulateUserEvent(int control);
void simulateCloseRequest(int window);
