// Shared by the files of the menu windows only: the registries of windows
// and controls behind the numbers the game chooses.
#pragma once
#include <SDL.h>

#include <map>
#include <string>
#include <vector>

#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Repeat_Button.H>

class Fl_Double_Window;
class Fl_RGB_Image;
class Fl_Tabs;

enum ControlKind {
  kindButton, kindLabel, kindFrame, kindContainer, kindPanel, kindList, kindCombo,
  kindSpin, kindOption, kindText, kindTrack, kindImage, kindSeparator, kindColumns
};

struct MenuWindow {
  Fl_Double_Window* fl = nullptr;  // menu window; none for the match window
  std::string title;
  int flags = 0;
};

struct Control {
  int kind = kindButton;
  int window = -1;
  Fl_Widget* widget = nullptr;       // the outermost widget, removed with the control
  Fl_Widget* eventWidget = nullptr;  // the widget whose callback reports the control
  int x = 0, y = 0, w = 0, h = 0;    // in the window (parent offset included), game units
  std::string text;
  std::vector<std::string> items;                // list and drop-down entries
  std::vector<std::vector<std::string>> rows;    // column list cells
  std::vector<std::string> columnTitles;
  std::vector<int> columnWidths;                 // screen pixels, 0-terminated for Fl_Browser
  int optionGroup = 0;
  int image = -1;
  unsigned shownVersion = 0;
  bool imageLoaded = false;
  std::vector<unsigned char> rgb;
  Fl_RGB_Image* picture = nullptr;
};

extern std::map<int, MenuWindow> windowRegistry;  // windows_controls.cpp
extern std::map<int, Control> controlRegistry;

// open_windows.cpp
bool ensureFltkDisplay();  // opens the X display on first use; false without one
bool fltkDisplayOpen();
// Reads the menus' scale (desktop.h) afresh and sets FLTK's sizes by it;
// done when the display opens, by tests again after changing the desktop.
void applyMenuScale();
// The primary monitor of the menus' display, in screen pixels.
bool menuMonitor(int& x, int& y, int& w, int& h);
// windows_state.cpp
void setWindowTitle(int number, const std::string& title);
// A number between two arrow buttons; it cannot be typed into.
class SpinBox : public Fl_Group {
 public:
  Fl_Box* shown;
  Fl_Repeat_Button* up;
  Fl_Repeat_Button* down;
  int number = 0, minimum = 0, maximum = 0;
  SpinBox(int x, int y, int w, int h);
  void step(int delta);  // as a click on an arrow: reports a change
  void setValue(int value);
  void setRange(int low, int high);

 private:
  static void arrowCallback(Fl_Widget* arrow, void* data);
};

// A list with a row of column titles above it.
class ColumnView : public Fl_Group {
 public:
  static constexpr int headHeight = 20;  // in the game's units, as tabHeight
  Fl_Hold_Browser* rowsView;
  std::vector<Fl_Box*> heads;
  ColumnView(int x, int y, int w, int h);
  void setColumns(const std::vector<std::string>& titles, const std::vector<int>& widths);
};

constexpr int tabHeight = 24;

// windows_controls.cpp
void queueControlEvent(int control, int type);
std::string labelText(const std::string& text);
void selectWindowForControls(int window);
void addTab(Control& panel, const std::string& title);
void removeTabs(Fl_Tabs* tabs);
void showImage(Control& control);
void removeControl(int number);
void removeControlsOfWindow(int window);
void refreshImageBoxes();
void forgetParentsOfWindow(int window);
void optionClicked(int number);
// For tests: the widget of a control (nullptr when there is none).
Fl_Widget* controlWidget(int number);
Fl_Double_Window* menuWindowWidget(int number);
