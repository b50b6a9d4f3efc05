// Menu windows, controls, events, timers and message boxes on real FLTK
// windows (run under Xvfb with a 1680 x 1050 screen).
#include <gtest/gtest.h>
// FLTK's headers bring in Xlib macros: after GoogleTest.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Tabs.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <SDL.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/screen/drawing.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"
#include "tests/shown_box.h"
#include "tests/support.h"

namespace {

// The manual clock makes timers move only with advanceManualClock. SetUp drains events left over
// from earlier tests; TearDown closes every window and clears the scripted answers.
class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    useManualClock(true);
    while (pollEvent() != eventNone) {
    }
  }
  void TearDown() override {
    closeAllWindows();
    scriptMessageBoxes({});
    useManualClock(false);
  }
};

// One control of a menu as the game creates it. x and y are relative to the enclosing container,
// so a button at (4,144) inside the container at (250,0) is expected at (254,144) in the window.
struct Row {
  int number;
  char kind;  // b button, l label, c container, i image box, e end of container
  int x, y, w, h;
  const char* text;
  int windowX, windowY;  // expected position in the window
};

// The main menu: a picture and three pages on top of each other.
const std::vector<Row> mainMenu = {
    {0, 'i', 0, 0, 250, 181, "", 0, 0},
    {6, 'c', 250, 0, 155, 180, "", 250, 0},
    {1, 'b', 4, 144, 145, 30, "Beenden", 254, 144},
    {2, 'b', 4, 109, 145, 30, "Einstellungen", 254, 109},
    {3, 'b', 4, 74, 145, 30, "Schiff-Editor", 254, 74},
    {4, 'b', 4, 39, 145, 30, " Lan Game", 254, 39},
    {5, 'b', 4, 4, 145, 30, "Schnelles Spiel", 254, 4},
    {-1, 'e', 0, 0, 0, 0, "", 0, 0},
    {7, 'c', 250, 0, 155, 180, "", 250, 0},
    {8, 'l', 4, 4, 145, 15, "Schnelles Spiel", 254, 4},
    {9, 'b', 4, 24, 145, 30, "Deathmatch", 254, 24},
    {10, 'b', 4, 59, 145, 30, "Überlebenskampf", 254, 59},
    {11, 'b', 4, 94, 145, 30, "Überlebenskampf Highscores", 254, 94},
    {12, 'b', 4, 144, 145, 30, "Zurück", 254, 144},
    {-1, 'e', 0, 0, 0, 0, "", 0, 0},
};

// Opens window 0 centred and creates the rows in order. Each control between a 'c' row and the
// next 'e' row goes into that container. Page 7 is then hidden, leaving page 6 in view, and the
// pages are blackened with white text on label 8.
void buildMainMenu() {
  ASSERT_NE(openWindow(0, 0, 0, 405, 180, "Kaperwind 2 - Build 18", windowCloseBox | windowCentred,
                       noOwner),
            0);
  for (const Row& row : mainMenu) {
    switch (row.kind) {
      case 'i': imageBox(row.number, row.x, row.y, row.w, row.h, -1); break;
      case 'c': container(row.number, row.x, row.y, row.w, row.h); break;
      case 'b': button(row.number, row.x, row.y, row.w, row.h, row.text); break;
      case 'l': label(row.number, row.x, row.y, row.w, row.h, row.text, labelCentred); break;
      case 'e': endContainer(); break;
    }
  }
  hide(7, 1);
  for (int page : {6, 7, 8}) setColour(page, colourBack, 0x000000);
  setColour(8, colourFront, 0xFFFFFF);
}

Fl_Double_Window* fltkWindow(int number) { return menuWindowWidget(number); }

// Fl::check handles pending events and Fl::flush draws, so the windows are mapped and painted
// before any click is sent to them.
void showNow() {
  Fl::check();
  Fl::flush();
}

// A press and release of the left mouse button at a point of a window.
void clickAt(int window, int x, int y) { clickInWindow(fltkWindow(window), x, y); }

// Clicks the centre of the control in its own window; control 5 at (254,4), 145 x 30, is clicked
// at (326,19).
void clickControl(int control) {
  int x, y, w, h;
  ASSERT_TRUE(controlGeometry(control, x, y, w, h));
  auto found = controlRegistry.find(control);
  clickAt(found->second.window, x + w / 2, y + h / 2);
}

// A key typed into the focused widget of a window.
void typeKey(int window, int key, const char* text) {
  // Sets FLTK's event globals by hand and dispatches FL_KEYBOARD to the window, which passes it to
  // the focused widget. An e_state of 0 means no modifier keys.
  Fl::e_keysym = key;
  Fl::e_text = const_cast<char*>(text);
  Fl::e_length = static_cast<int>(strlen(text));
  Fl::e_state = 0;
  Fl::handle(FL_KEYBOARD, fltkWindow(window));
}

struct Event {
  int kind, window, gadget, type, timer;
};

std::vector<Event> drainEvents() {
  std::vector<Event> events;
  // Collects events until pollEvent returns 0, recording each one's details while it is the
  // current event.
  while (int kind = pollEvent())
    events.push_back({kind, eventWindow(), eventGadget(), eventType(), eventTimerNumber()});
  return events;
}

// The colour at a point of a window as the screen shows it.
int screenColour(int window, int x, int y) {
  Fl_Double_Window* w = fltkWindow(window);
  // Wait until the server has mapped the window, then draw it afresh.
  XSync(fl_display, False);
  Fl::check();
  w->redraw();
  Fl::flush();
  XSync(fl_display, False);
  // make_current makes fl_read_image read from this window. With a null buffer FLTK allocates one,
  // which is freed with delete[].
  w->make_current();
  unsigned char* pixel = fl_read_image(nullptr, x, y, 1, 1);
  int rgb = (pixel[0] << 16) | (pixel[1] << 8) | pixel[2];
  delete[] pixel;
  return rgb;
}

TEST_F(WindowsTest, MainMenuIsCentredOnTheScreenWithItsPagesInPlace) {
  buildMainMenu();
  int x, y, w, h;
  ASSERT_TRUE(windowGeometry(0, x, y, w, h));
  EXPECT_EQ(desktopWidth(), 1680);
  EXPECT_EQ(desktopHeight(), 1050);
  // Centred on the 1680 x 1050 screen: x = 637, y = 435.
  EXPECT_EQ(x, (1680 - 405) / 2);
  EXPECT_EQ(y, (1050 - 180) / 2);
  EXPECT_EQ(w, 405);
  EXPECT_EQ(h, 180);
  EXPECT_EQ(windowTitle(0), "Kaperwind 2 - Build 18");
  for (const Row& row : mainMenu) {
    if (row.number < 0) continue;
    SCOPED_TRACE(row.number);
    ASSERT_TRUE(controlGeometry(row.number, x, y, w, h));
    EXPECT_EQ(x, row.windowX);
    EXPECT_EQ(y, row.windowY);
    EXPECT_EQ(w, row.w);
    EXPECT_EQ(h, row.h);
    Fl_Widget* widget = controlWidget(row.number);
    EXPECT_EQ(widget->x(), row.windowX);
    EXPECT_EQ(widget->y(), row.windowY);
    if (row.kind == 'b' || row.kind == 'l') {
      EXPECT_EQ(getText(row.number), row.text);
    }
  }
  // Buttons 1 to 5 belong to page 6, the label 8 to page 7.
  EXPECT_EQ(controlWidget(5)->parent(), controlWidget(6));
  EXPECT_EQ(controlWidget(8)->parent(), controlWidget(7));
  EXPECT_EQ(isHidden(7), 1);
  EXPECT_EQ(isHidden(6), 0);
  // visible_r also looks at the parents, so a button on the hidden page 7 counts as invisible.
  EXPECT_FALSE(controlWidget(9)->visible_r());
  hide(6, 1);
  hide(7, 0);
  EXPECT_TRUE(controlWidget(9)->visible_r());
  // Point (400,170) lies on page 7, which is now shown and black.
  EXPECT_EQ(screenColour(0, 400, 170), 0x000000);  // the black page
}

TEST_F(WindowsTest, ClicksAndUserEventsQueueControlEventsInOrder) {
  buildMainMenu();
  showNow();
  clickControl(5);
  simulateUserEvent(2);
  std::vector<Event> events = drainEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, eventControl);
  EXPECT_EQ(events[0].gadget, 5);
  EXPECT_EQ(events[0].window, 0);
  EXPECT_EQ(events[0].type, eventTypeClick);
  EXPECT_EQ(events[1].gadget, 2);
  // Once the queue is empty, waiting returns nothing rather than blocking, since the manual clock
  // does not move.
  EXPECT_EQ(waitEvent(2), eventNone);
  // A disabled button takes no clicks.
  disable(5, 1);
  EXPECT_EQ(isDisabled(5), 1);
  clickControl(5);
  EXPECT_TRUE(drainEvents().empty());
}

TEST_F(WindowsTest, DialogIsCentredOnItsOwner) {
  buildMainMenu();
  ASSERT_NE(openWindow(4, 0, 0, 220, 220, "Einstellungen", windowCloseBox | windowCentred, 0), 0);
  int ox, oy, ow, oh, x, y, w, h;
  ASSERT_TRUE(windowGeometry(0, ox, oy, ow, oh));
  ASSERT_TRUE(windowGeometry(4, x, y, w, h));
  // Centred on its owner even when taller than it: x = ox + 92, y = oy - 20.
  EXPECT_EQ(x, ox + (405 - 220) / 2);
  EXPECT_EQ(y, oy + (180 - 220) / 2);
  EXPECT_EQ(windowTitle(4), "Einstellungen");
  // Without windowCentred the window stands where it was asked to.
  ASSERT_NE(openWindow(3, 100, 120, 120, 60, "Gegner Konfiguration", 0, 1), 0);
  ASSERT_TRUE(windowGeometry(3, x, y, w, h));
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 120);
}

Window transientFor(int number) {
  Window owner = 0;
  // Reads the X transient-for hint, giving 0 when the window has none.
  if (!XGetTransientForHint(fl_display, fl_xid(menuWindowWidget(number)), &owner)) return 0;
  return owner;
}

// The Motif hints of a window: functions and decorations, -1 without any.
std::pair<long, long> titleBarHints(int number) {
  Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::pair<long, long> hints{-1, -1};
  // The Motif hints are five values: flags, functions, decorations, input mode and status. Xlib
  // returns format-32 property data as an array of long.
  if (XGetWindowProperty(fl_display, fl_xid(menuWindowWidget(number)), motif, 0, 5, False, motif,
                         &type, &format, &count, &after, &data) == Success &&
      data && count == 5) {
    const long* values = reinterpret_cast<const long*>(data);
    hints = {values[1], values[2]};
  }
  if (data) XFree(data);
  return hints;
}

// A dialog is transient for the owner it names, even when another window
// was shown after the owner; no menu window offers minimise or maximise.
TEST_F(WindowsTest, OwnedWindowsStayAboveTheirOwner) {
  buildMainMenu();
  ASSERT_NE(openWindow(1, 0, 0, 521, 330, "Deathmatch", windowCloseBox | windowCentred, 0), 0);
  ASSERT_NE(openWindow(4, 0, 0, 220, 220, "Einstellungen", windowCloseBox | windowCentred, 0), 0);
  // Window 3 names window 1 as its owner, although window 4 was shown after it.
  ASSERT_NE(openWindow(3, 0, 0, 120, 60, "Gegner Konfiguration", windowCentred, 1), 0);
  EXPECT_EQ(transientFor(0), 0u);
  EXPECT_EQ(transientFor(1), fl_xid(menuWindowWidget(0)));
  EXPECT_EQ(transientFor(4), fl_xid(menuWindowWidget(0)));
  EXPECT_EQ(transientFor(3), fl_xid(menuWindowWidget(1)));
  // The standard Motif function bits.
  const long move = 4, minimise = 8, maximise = 16, close = 32;
  for (int window : {0, 1, 4, 3}) {
    long functions = titleBarHints(window).first;
    ASSERT_NE(functions, -1) << "window " << window;
    EXPECT_EQ(functions & (minimise | maximise), 0) << "window " << window;
    EXPECT_NE(functions & move, 0) << "window " << window;
    // Only window 3 was opened without windowCloseBox, so only it lacks the close function.
    EXPECT_EQ((functions & close) != 0, window != 3) << "window " << window;
  }
}

TEST_F(WindowsTest, ReplacingByNumberRemovesTheOldOnes) {
  buildMainMenu();
  Fl_Group* page = static_cast<Fl_Group*>(controlWidget(6));
  int children = page->children();
  // After buildMainMenu every container has ended, so the new button 3 goes onto the window and
  // the old one leaves page 6.
  button(3, 4, 74, 145, 30, "Neu");  // at the window level now
  EXPECT_EQ(page->children(), children - 1);
  EXPECT_EQ(controlWidget(3)->parent(), fltkWindow(0));
  EXPECT_EQ(getText(3), "Neu");
  // A container replaced takes its controls with it.
  endContainer();
  // Replacing container 6 deletes the buttons 1, 2, 4 and 5 it held.
  container(6, 250, 0, 155, 180);
  EXPECT_EQ(controlExists(1), 0);
  EXPECT_EQ(controlExists(5), 0);
  EXPECT_EQ(controlExists(6), 1);
  // Opening window 0 again closes the old one with all its controls.
  simulateUserEvent(9);
  buildMainMenu();
  EXPECT_EQ(controlExists(1), 1);
  closeWindow(0);
  EXPECT_EQ(windowExists(0), 0);
  for (const Row& row : mainMenu)
    if (row.number >= 0) {
      EXPECT_EQ(controlExists(row.number), 0) << row.number;
    }
  EXPECT_TRUE(drainEvents().empty());
  // With no window open, controls have nowhere to go.
  button(50, 0, 0, 10, 10, "x");
  EXPECT_EQ(controlExists(50), 0);
}

TEST_F(WindowsTest, SpinFieldChangesOnlyByItsArrowsWithinItsRange) {
  ASSERT_NE(openWindow(1, 0, 0, 521, 330, "Deathmatch", windowCloseBox, noOwner), 0);
  // The last two arguments are the range: 1 to 2 here, 1 to 5 for field 66.
  spinField(61, 10, 255, 80, 25, 1, 2);
  spinField(66, 105, 255, 80, 25, 1, 5);
  setState(66, 1);
  showNow();
  auto* spin = static_cast<SpinBox*>(controlWidget(61));
  EXPECT_EQ(getState(61), 1);
  // Typing into it does nothing.
  Fl::focus(spin);
  typeKey(1, '2', "2");
  EXPECT_EQ(getState(61), 1);
  EXPECT_TRUE(drainEvents().empty());
  // The up arrow raises the value once, then stops at the maximum.
  for (int click = 0; click < 3; ++click)
    clickAt(1, spin->up->x() + 2, spin->up->y() + 2);
  EXPECT_EQ(getState(61), 2);
  std::vector<Event> events = drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].gadget, 61);
  EXPECT_EQ(events[0].type, eventTypeChange);
  clickAt(1, spin->down->x() + 2, spin->down->y() + 2);
  clickAt(1, spin->down->x() + 2, spin->down->y() + 2);
  EXPECT_EQ(getState(61), 1);
  EXPECT_EQ(drainEvents().size(), 1u);
  // Minimum 0 lets the value reach 0; back to 1 it is clamped again.
  setAttribute(66, attributeMinimum, 0);
  setState(66, 0);
  EXPECT_EQ(getState(66), 0);
  setAttribute(66, attributeMinimum, 1);
  EXPECT_EQ(getState(66), 1);
  setState(66, 9);
  EXPECT_EQ(getState(66), 5);
  setAttribute(66, attributeMaximum, 3);
  EXPECT_EQ(getState(66), 3);
  EXPECT_EQ(getText(66), "3");
  // The shown label carries a leading space in front of the number.
  EXPECT_STREQ(static_cast<SpinBox*>(controlWidget(66))->shown->label(), " 3");
  EXPECT_TRUE(drainEvents().empty());
}

TEST_F(WindowsTest, ConsecutiveOptionButtonsFormOneGroup) {
  ASSERT_NE(openWindow(4, 0, 0, 220, 220, "Einstellungen", windowCloseBox, noOwner), 0);
  frame(92, 5, 65, 210, 120, "Steuerung");
  optionButton(96, 60, 80, 55, 20, "Tastatur");
  optionButton(97, 60, 100, 55, 20, "Joystick");
  // The combo box and the label between the two pairs break the run, so 96/97 and 98/99 form two
  // separate groups.
  comboBox(100, 120, 80, 85, 20);
  label(95, 10, 147, 50, 20, "Spieler 2:");
  optionButton(98, 60, 135, 55, 20, "Tastatur");
  optionButton(99, 60, 155, 55, 20, "Joystick");
  setState(96, 1);
  setState(98, 1);
  showNow();
  clickControl(97);
  EXPECT_EQ(getState(96), 0);
  EXPECT_EQ(getState(97), 1);
  EXPECT_EQ(getState(98), 1);
  EXPECT_EQ(getState(99), 0);
  // Clicking the selected one keeps it selected.
  clickControl(97);
  EXPECT_EQ(getState(97), 1);
  simulateUserEvent(99);
  EXPECT_EQ(getState(98), 0);
  EXPECT_EQ(getState(99), 1);
  EXPECT_EQ(getState(97), 1);
  std::vector<Event> events = drainEvents();
  // Two clicks on 97 and the user event on 99 make three events.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].gadget, 99);
  EXPECT_EQ(events[2].type, eventTypeClick);
}

TEST_F(WindowsTest, DropDownListKeepsItsItemsAsGiven) {
  ASSERT_NE(openWindow(4, 0, 0, 220, 220, "Einstellungen", windowCloseBox, noOwner), 0);
  comboBox(100, 120, 80, 85, 20);
  // Commas, slashes and ampersands are kept inside a single item rather than read as menu syntax.
  for (const char* item : {"W,S,A,D", "Pfeiltasten", "A/B & C"}) addItem(100, item);
  auto* choice = static_cast<Fl_Choice*>(controlWidget(100));
  EXPECT_EQ(choice->size(), 4);  // three entries and the end mark, no submenu
  EXPECT_EQ(countItems(100), 3);
  EXPECT_EQ(getState(100), -1);  // no selection until one is set
  setState(100, 2);
  EXPECT_EQ(getText(100), "A/B & C");
  EXPECT_EQ(itemText(100, 1, 0), "Pfeiltasten");
  // Indexes past the last item give an empty text.
  EXPECT_EQ(itemText(100, 3, 0), "");
  setState(100, -1);
  EXPECT_EQ(getState(100), -1);
  clearItems(100);
  EXPECT_EQ(countItems(100), 0);
}

TEST_F(WindowsTest, TabsHoldTheirControlsAndLoseThemWhenCleared) {
  ASSERT_NE(openWindow(1, 0, 0, 521, 330, "Deathmatch", windowCloseBox, noOwner), 0);
  panel(64, 5, 5, 510, 235);
  addItem(64, "Spieler 1");
  // A frame is not a container: listView 19 below is placed relative to the tab page, not the
  // frame.
  frame(18, 3, 3, 495, 200, "Schiffsauswahl");
  listView(19, 8, 18, 150, 177);
  endContainer();
  addItem(64, "Spieler 2");
  listView(40, 8, 18, 150, 177);
  endContainer();
  // After endContainer closes the second tab, the button goes onto the window.
  button(68, 370, 295, 145, 30, "Spiel Starten");
  EXPECT_EQ(countItems(64), 2);
  EXPECT_EQ(getState(64), 0);
  int x, y, w, h;
  ASSERT_TRUE(controlGeometry(19, x, y, w, h));
  EXPECT_EQ(x, 5 + 8);
  // Tab pages start below the tab titles, so tabHeight is added to the y offset.
  EXPECT_EQ(y, 5 + tabHeight + 18);
  ASSERT_TRUE(controlGeometry(68, x, y, w, h));
  EXPECT_EQ(x, 370);
  EXPECT_EQ(controlWidget(68)->parent(), fltkWindow(1));
  showNow();
  // A click on the second tab's title shows it.
  auto* tabs = static_cast<Fl_Tabs*>(controlWidget(64));
  int titleX = 5;
  while (titleX < 500 && tabs->which(titleX, 5 + 10) != tabs->child(1)) ++titleX;
  clickAt(1, titleX + 5, 5 + 10);
  EXPECT_EQ(getState(64), 1);
  EXPECT_TRUE(controlWidget(40)->visible_r());
  EXPECT_FALSE(controlWidget(19)->visible_r());
  std::vector<Event> events = drainEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().gadget, 64);
  setState(64, 0);
  EXPECT_EQ(getState(64), 0);
  // Clearing removes the tabs along with their controls, but button 68, on the window, remains.
  clearItems(64);
  EXPECT_EQ(countItems(64), 0);
  EXPECT_EQ(getState(64), -1);
  for (int control : {18, 19, 40}) EXPECT_EQ(controlExists(control), 0) << control;
  EXPECT_EQ(controlExists(68), 1);
  // The panel takes new tabs afterwards.
  addItem(64, "Spieler 1");
  listView(19, 8, 18, 150, 177);
  // The new list goes into the new tab's page, whose parent is the tab widget.
  EXPECT_EQ(controlWidget(19)->parent()->parent(), controlWidget(64));
}

TEST_F(WindowsTest, ListSelectionAndItems) {
  ASSERT_NE(openWindow(2, 0, 0, 510, 250, "Schiffseditor", windowCloseBox, noOwner), 0);
  listView(107, 10, 20, 150, 177);
  for (const char* name : {"Fregatte", "@Brigg", "Schoner"}) addItem(107, name);
  EXPECT_EQ(getState(107), -1);
  setState(107, 1);
  EXPECT_EQ(getState(107), 1);
  // The leading '@' is kept in the text as given.
  EXPECT_EQ(getText(107), "@Brigg");
  EXPECT_EQ(itemText(107, 2, 0), "Schoner");
  // A plain list has a single column, so column 1 is empty.
  EXPECT_EQ(itemText(107, 0, 1), "");
  showNow();
  // A click on the first line selects it and reports the list.
  int x, y, w, h;
  ASSERT_TRUE(controlGeometry(107, x, y, w, h));
  // Six pixels down from the list's top falls on the first line.
  clickAt(2, x + 20, y + 6);
  EXPECT_EQ(getState(107), 0);
  std::vector<Event> events = drainEvents();
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.back().gadget, 107);
}

TEST_F(WindowsTest, ColumnListRowsAndCells) {
  ASSERT_NE(openWindow(7, 0, 0, 580, 300, "Überlebenskampf Highscores", windowCloseBox, noOwner),
            0);
  columnList(104, 5, 5, 570, 260, "Name", 100);
  addColumn(104, 1, "Schiff(e)", 150);
  addColumn(104, 2, "Anzahl Gegner", 100);
  addColumn(104, 3, "Schwierigkeit", 80);
  addColumn(104, 4, "Datum", 136);
  // Cells are separated by newlines, one for each of the five columns.
  addItem(104, "Jörg\nFregatte + Brigg\n12\nSchwer\n09/12/2026, 17:05:09");
  addItem(104, "Anna\nSchoner\n3\nEinfach\n01/01/2026, 00:00:00");
  EXPECT_EQ(countItems(104), 2);
  EXPECT_EQ(itemText(104, 0, 0), "Jörg");
  EXPECT_EQ(itemText(104, 0, 1), "Fregatte + Brigg");
  EXPECT_EQ(itemText(104, 1, 4), "01/01/2026, 00:00:00");
  // Texts are empty past the last column and past the last row.
  EXPECT_EQ(itemText(104, 1, 5), "");
  EXPECT_EQ(itemText(104, 2, 0), "");
  auto* view = static_cast<ColumnView*>(controlWidget(104));
  ASSERT_EQ(view->heads.size(), 5u);
  // Heads carry a leading space; head 1 starts at 5 plus the first column's width of 100.
  EXPECT_STREQ(view->heads[1]->label(), " Schiff(e)");
  EXPECT_EQ(view->heads[1]->x(), 5 + 100);
  EXPECT_EQ(view->heads[1]->w(), 150);
  EXPECT_EQ(getState(104), -1);
  setState(104, 1);
  // getText returns the whole row, newlines included.
  EXPECT_EQ(getText(104), "Anna\nSchoner\n3\nEinfach\n01/01/2026, 00:00:00");
  simulateUserEvent(104);
  std::vector<Event> events = drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].gadget, 104);
  EXPECT_EQ(events[0].window, 7);
  clearItems(104);
  EXPECT_EQ(countItems(104), 0);
}

TEST_F(WindowsTest, TextFieldReportsEveryEdit) {
  ASSERT_NE(openWindow(6, 0, 0, 150, 135, "Server Beitreten", windowCloseBox, noOwner), 0);
  frame(73, 5, 5, 140, 45, "Servername");
  textField(74, 15, 20, 120, 20, "");
  showNow();
  Fl::focus(controlWidget(74));
  typeKey(6, 'h', "h");
  // Each typed key reports a change event; 0xe4 arrives with its UTF-8 text.
  typeKey(6, 0xe4, "ä");
  EXPECT_EQ(getText(74), "hä");
  std::vector<Event> events = drainEvents();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].gadget, 74);
  EXPECT_EQ(events[1].type, eventTypeChange);
  // Set by the game, the text reports nothing.
  setText(74, "192.168.0.2");
  EXPECT_EQ(getText(74), "192.168.0.2");
  EXPECT_TRUE(drainEvents().empty());
  EXPECT_EQ(getText(73), "Servername");
}

TEST_F(WindowsTest, TextsColoursAndFonts) {
  ASSERT_NE(openWindow(4, 0, 0, 220, 220, "Einstellungen", windowCloseBox, noOwner), 0);
  frame(88, 5, 5, 210, 50, "Lautstärke");
  trackBar(89, 10, 20, 200, 25, 0, 100);
  label(94, 10, 93, 50, 20, "A & B");
  EXPECT_EQ(getText(88), "Lautstärke");
  EXPECT_EQ(getText(94), "A & B");
  // FLTK treats '&' in a label as a shortcut mark, so the stored label doubles it while getText
  // returns the text as given.
  EXPECT_STREQ(controlWidget(94)->label(), "A && B");
  setText(88, "Lautstärke 2");
  EXPECT_EQ(getText(88), "Lautstärke 2");
  // There is no control 4, so the text goes to window 4's title.
  setText(4, "Neuer Titel");  // no control 4: the window's title
  EXPECT_EQ(windowTitle(4), "Neuer Titel");
  EXPECT_EQ(getText(4), "Neuer Titel");
  setState(89, 55);
  EXPECT_EQ(getState(89), 55);
  setState(89, 150);
  // The track bar clamps 150 to its maximum of 100.
  EXPECT_EQ(getState(89), 100);
  setColour(94, colourBack, 0x102030);
  setColour(94, colourFront, 0xFFFFFF);
  EXPECT_EQ(controlWidget(94)->color(), fl_rgb_color(0x10, 0x20, 0x30));
  EXPECT_EQ(controlWidget(94)->labelcolor(), fl_rgb_color(255, 255, 255));
  // Point (58,110) lies inside label 94 (10..59, 93..112).
  EXPECT_EQ(screenColour(4, 58, 110), 0x102030);
  // A font of 12 points is 16 pixels on a 96 dpi screen.
  ASSERT_EQ(loadFont(1, "Arial", 12, 0), 1);
  setControlFont(94, 1);
  EXPECT_EQ(controlWidget(94)->labelsize(), 16);
  setControlFont(94, 77);  // no such font: unchanged
  EXPECT_EQ(controlWidget(94)->labelsize(), 16);
}

TEST_F(WindowsTest, ImageBoxShowsTheImageAndFollowsItsChanges) {
  TempDir dir;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 20, 10, 24, SDL_PIXELFORMAT_RGB24);
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 200, 0, 0));
  // Red 200 is 0xC80000; the image is 20 x 10.
  SDL_SaveBMP(surface, "red.bmp");
  SDL_FreeSurface(surface);
  ASSERT_EQ(loadImage(3, "red.bmp"), 3);
  ASSERT_NE(openWindow(0, 0, 0, 100, 100, "Bild", windowCloseBox, noOwner), 0);
  imageBox(20, 10, 10, 50, 50, -1, imageBorderSunken);
  EXPECT_EQ(getState(20), -1);
  setState(20, imageHandle(3));
  // getState returns the image's number, not the handle it was set with.
  EXPECT_EQ(getState(20), 3);
  EXPECT_EQ(screenColour(0, 15, 15), 0xC80000);
  // The image sits at the box's top-left, so 30 rows down in the box lies below it.
  EXPECT_NE(screenColour(0, 15, 40), 0xC80000);  // below the 10 rows of the image
  // Drawing on the image shows at the next event pass.
  ASSERT_EQ(beginImageDrawing(3), 1);
  fillBox(0, 0, 20, 10, 0x0000FF);
  endDrawing();
  // The change reaches the screen only after an event pass.
  pollEvent();
  EXPECT_EQ(screenColour(0, 15, 15), 0x0000FF);
  setState(20, -1);
  EXPECT_NE(screenColour(0, 15, 15), 0x0000FF);
  freeImage(3);
}

TEST_F(WindowsTest, CloseBoxQueuesAnEventAndEscapeDoesNothing) {
  buildMainMenu();
  ASSERT_NE(openWindow(3, 0, 0, 120, 60, "Gegner Konfiguration", windowCentred, 0), 0);
  showNow();
  // The close box on window 0 queues an event but leaves the window shown.
  Fl::handle(FL_CLOSE, fltkWindow(0));
  typeKey(0, FL_Escape, "\033");
  Fl::handle(FL_CLOSE, fltkWindow(3));  // no close box: nothing
  std::vector<Event> events = drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, eventCloseWindow);
  EXPECT_EQ(events[0].window, 0);
  EXPECT_TRUE(fltkWindow(0)->shown());
  EXPECT_TRUE(fltkWindow(3)->shown());
  EXPECT_EQ(windowExists(0), 1);
  simulateCloseRequest(0);
  simulateCloseRequest(3);
  // Close requests for window 3, which has no close box, and for an unknown window 42 queue
  // nothing.
  simulateCloseRequest(42);
  events = drainEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, 0);
  // Events of a window closed before they were taken are dropped.
  simulateCloseRequest(0);
  simulateUserEvent(5);
  // Closing window 0 drops its close request and the user event still waiting in the queue.
  closeWindow(0);
  EXPECT_TRUE(drainEvents().empty());
}

TEST_F(WindowsTest, TimersTickWithTheManualClockAndStopWithTheirWindow) {
  buildMainMenu();
  addWindowTimer(0, 280, 1000);
  addWindowTimer(0, 7, 300);
  // Timer 7 is removed before it ever ticks.
  removeWindowTimer(0, 7);
  advanceManualClock(999);
  EXPECT_EQ(waitEvent(2), eventNone);
  advanceManualClock(1);
  ASSERT_EQ(waitEvent(2), eventTimer);
  EXPECT_EQ(eventTimerNumber(), 280);
  EXPECT_EQ(eventWindow(), 0);
  EXPECT_EQ(pollEvent(), eventNone);
  // A blocked loop gets one tick for the periods it missed.
  advanceManualClock(3500);
  EXPECT_EQ(pollEvent(), eventTimer);
  EXPECT_EQ(pollEvent(), eventNone);
  advanceManualClock(500);  // the next period ends 5000 ms after the start
  EXPECT_EQ(pollEvent(), eventTimer);
  // Adding under the same number replaces the timer.
  addWindowTimer(0, 280, 100);
  advanceManualClock(100);
  EXPECT_EQ(pollEvent(), eventTimer);
  EXPECT_EQ(pollEvent(), eventNone);
  closeWindow(0);
  advanceManualClock(10000);
  EXPECT_EQ(pollEvent(), eventNone);
  // A timer on a window that does not exist never ticks.
  addWindowTimer(0, 280, 100);  // no such window
  advanceManualClock(100);
  EXPECT_EQ(pollEvent(), eventNone);
}

TEST_F(WindowsTest, ScriptedMessageBoxesAnswerAndAreLogged) {
  // Scripted answers are used in order. The third one, 7, comes back from the OK box as messageNo.
  scriptMessageBoxes({messageYes, messageNo, 7});
  EXPECT_EQ(messageBox("Kaperwind", "Zum Hauptmenu?", messageYesNo | messageIconQuestion),
            messageYes);
  EXPECT_EQ(messageBox("Kaperwind", "Neustart?", messageYesNo | messageIconQuestion), messageNo);
  EXPECT_EQ(messageBox("Fehler", "Konnte Server nicht finden", messageOk | messageIconError),
            messageNo);
  const std::vector<std::string>& log = messageBoxLog();
  ASSERT_EQ(log.size(), 3u);
  // Each log entry is title|text.
  EXPECT_EQ(log[0], "Kaperwind|Zum Hauptmenu?");
  EXPECT_EQ(log[2], "Fehler|Konnte Server nicht finden");
}

// Answers the box that is open by pressing one of its buttons, and notes
// the box's title and texts.
struct BoxAnswer {
  std::string button;  // empty: the only button
  std::string title, texts;
  bool pressed = false;
};

// Walks the direct children of every FLTK window. Labels of non-buttons are gathered into texts,
// and the first visible button that matches (or any button when none is named) has its callback
// run. Labels that come after that button are not gathered. A window without a match clears texts;
// when nothing matches, the function runs again after 0.05 s.
void pressBoxButton(void* data) {
  auto* answer = static_cast<BoxAnswer*>(data);
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
    for (int i = 0; i < window->children(); ++i) {
      Fl_Widget* child = window->child(i);
      std::string label = child->label() ? child->label() : "";
      if (!dynamic_cast<Fl_Button*>(child)) {
        answer->texts += label;
        continue;
      }
      if (!child->visible() || (!answer->button.empty() && label != answer->button)) continue;
      answer->title = window->label() ? window->label() : "";
      answer->pressed = true;
      child->do_callback();
      return;
    }
    answer->texts.clear();
  }
  Fl::repeat_timeout(0.05, pressBoxButton, data);
}

TEST_F(WindowsTest, MatchQuestionsFallBackToOurOwnBoxWhenSdlCannotShowOne) {
  // The dummy video driver has no boxes, like an X server without core fonts.
  ASSERT_NE(openWindow(5, 0, 0, 640, 480, "Kaperwind", windowGame, noOwner), 0);
  struct Case {
    const char* text;
    int flags;
    const char* button;
    int answer;
  };
  const Case cases[] = {
      {"Zum Hauptmenu?", messageYesNo | messageIconQuestion, "Ja", messageYes},
      {"Neustart?", messageYesNo | messageIconQuestion, "Nein", messageNo},
      {"Konnte Server nicht finden", messageOk | messageIconError, "", messageYes},
  };
  for (const Case& c : cases) {
    BoxAnswer answer;
    answer.button = c.button;
    // Answered at once: the box must not cover the windows of other tests.
    Fl::add_timeout(0.0, pressBoxButton, &answer);
    EXPECT_EQ(messageBox("Kaperwind", c.text, c.flags), c.answer) << c.text;
    // Removes a repeat that is still armed, so it cannot press a button in a later case.
    Fl::remove_timeout(pressBoxButton, &answer);
    EXPECT_TRUE(answer.pressed) << c.text;
    EXPECT_EQ(answer.title, "Kaperwind");
    // The box's message must be among the texts gathered from its window.
    EXPECT_NE(answer.texts.find(c.text), std::string::npos) << answer.texts;
  }
}

}  // namespace
