// The main menu and the set-up window on a real X screen: where the
// windows sit, where the ship panel's controls sit inside their tab, and
// screenshots of both (written to /tmp/kaperwind-menu-*.png to look at).
#include <gtest/gtest.h>
// FLTK's headers bring in Xlib macros: after GoogleTest.
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "files/ship_data.h"
#include "game/menu_loop.h"
#include "platform/screen/drawing.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

void passes(int count) {
  for (int i = 0; i < count; i++) runMenuPass();
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box control(int number) {
  Box b;
  EXPECT_TRUE(controlGeometry(number, b.x, b.y, b.w, b.h)) << "control " << number;
  return b;
}

Box window(int number) {
  Box b;
  EXPECT_TRUE(windowGeometry(number, b.x, b.y, b.w, b.h)) << "window " << number;
  return b;
}

// A window is painted only when the X server's expose for it has come
// back and been handled; on a loaded machine five passes may not see it.
void settle() {
  for (int i = 0; i < 3; i++) {
    passes(2);
    XSync(fl_display, False);
  }
}

// The whole X screen as a PNG, once every window is painted; true when
// the file was written.
bool screenshot(const std::string& name) {
  settle();
  std::string file = "/tmp/kaperwind-menu-" + name + ".png";
  std::remove(file.c_str());
  std::string command = "import -window root " + file + " 2>/dev/null";
  return std::system(command.c_str()) == 0 && !readFile(file).empty();
}

// One pixel of a screenshot as 0xRRGGBB, -1 when it cannot be read.
int screenshotPixel(const std::string& name, int x, int y) {
  std::string command = "convert /tmp/kaperwind-menu-" + name + ".png -format " +
                        "'%[fx:round(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                        "}.r)] %[fx:round(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                        "}.g)] %[fx:round(255*p{" + std::to_string(x) + "," + std::to_string(y) +
                        "}.b)]' info: 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  int r = -1, g = -1, b = -1;
  int read = std::fscanf(pipe, "%d %d %d", &r, &g, &b);
  pclose(pipe);
  return read == 3 ? (r << 16) | (g << 8) | b : -1;
}

class MenuScreen : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    resetGameState();
    networkAvailable = 1;
    prepareMenuFolder();
    startMenu();
    passes(5);
  }
  void TearDown() override { closeAllWindows(); }
};

TEST_F(MenuScreen, MainWindowIsCentredOnTheScreen) {
  Box main = window(0);
  EXPECT_EQ(main.w, 405);
  EXPECT_EQ(main.h, 180);
  EXPECT_NEAR(main.x + main.w / 2, desktopWidth() / 2, 1);
  EXPECT_NEAR(main.y + main.h / 2, desktopHeight() / 2, 1);
  ASSERT_TRUE(screenshot("main"));
  // The picture fills the left, the black page lies right of the buttons.
  EXPECT_NE(screenshotPixel("main", main.x + 125, main.y + 90), 0xC0C0C0);
  EXPECT_EQ(screenshotPixel("main", main.x + 402, main.y + 90), 0x000000);
  EXPECT_EQ(screenshotPixel("main", main.x + 300, main.y + 36), 0x000000);  // between two buttons
  simulateUserEvent(5);
  passes(5);
  EXPECT_TRUE(screenshot("quick-game"));
}

TEST_F(MenuScreen, SetupWindowIsCentredOnTheMenuAndItsPanelKeepsItsLayout) {
  simulateUserEvent(9);
  passes(5);
  ASSERT_TRUE(windowExists(1));
  Box main = window(0);
  Box setup = window(1);
  EXPECT_EQ(setup.w, 521);
  EXPECT_EQ(setup.h, 330);
  EXPECT_NEAR(setup.x + setup.w / 2, main.x + main.w / 2, 1);
  EXPECT_NEAR(setup.y + setup.h / 2, main.y + main.h / 2, 1);

  // Positions inside the tab, taken from the panel's frame at (3, 3).
  Box frame = control(18);
  EXPECT_EQ(frame.w, 495);
  EXPECT_EQ(frame.h, 200);
  struct Expected {
    int number, x, y, w, h;
  };
  const Expected table[] = {{19, 8, 18, 150, 177},  {20, 163, 18, 150, 150}, {21, 323, 18, 90, 15},
                            {29, 323, 178, 90, 15}, {30, 423, 18, 70, 15},   {33, 423, 138, 70, 15},
                            {34, 423, 78, 70, 15},  {38, 423, 178, 70, 15}};
  for (const Expected& e : table) {
    Box b = control(e.number);
    EXPECT_EQ(b.x - frame.x, e.x - 3) << "control " << e.number;
    EXPECT_EQ(b.y - frame.y, e.y - 3) << "control " << e.number;
    EXPECT_EQ(b.w, e.w) << "control " << e.number;
    EXPECT_EQ(b.h, e.h) << "control " << e.number;
  }
  ASSERT_TRUE(screenshot("setup"));
  // The first class's picture, on its sea-blue ground, inside image box 20.
  Box picture = control(20);
  EXPECT_EQ(screenshotPixel("setup", setup.x + picture.x + 4, setup.y + picture.y + 4), 0x0177FE);

  setState(61, 2);
  simulateUserEvent(61);
  passes(5);
  ASSERT_EQ(countItems(64), 2);
  setState(64, 1);
  passes(5);
  Box frame2 = control(39);
  Box list2 = control(40);
  EXPECT_EQ(list2.x - frame2.x, 5);
  EXPECT_EQ(list2.y - frame2.y, 15);
  EXPECT_TRUE(screenshot("setup-player2"));
}

// The text of a control as FLTK lays it out: wrapped to wrapWidth when it
// is above 0, otherwise on one line.
Box textExtent(int number, int wrapWidth) {
  Box b;
  Fl_Widget* widget = controlWidget(number);
  EXPECT_NE(widget, nullptr) << "control " << number;
  if (!widget || !widget->label()) return b;
  fl_font(widget->labelfont(), widget->labelsize());
  b.w = wrapWidth;
  fl_measure(widget->label(), b.w, b.h, 0);
  return b;
}

std::vector<int> numbers(std::initializer_list<std::pair<int, int>> ranges) {
  std::vector<int> all;
  for (auto r : ranges)
    for (int n = r.first; n <= r.second; n++) all.push_back(n);
  return all;
}

// Every label, titled frame and button of the menu, set-up (two players),
// enemy configuration (five enemies), editor and settings windows shows
// its whole text inside its control.
TEST_F(MenuScreen, EveryTextFitsItsControl) {
  for (int button : {9, 61, 70, 3, 2}) {
    if (button == 61) setState(61, 2);
    if (button == 70) setState(66, 5);
    simulateUserEvent(button);
    passes(5);
  }
  ASSERT_TRUE(windowExists(1) && windowExists(2) && windowExists(3) && windowExists(4));
  ASSERT_EQ(countItems(64), 2);
  // Labels draw from their left edge, one line.
  for (int n : numbers({{8, 8}, {14, 14}, {21, 29}, {42, 50}, {78, 82}, {94, 95}, {109, 117}})) {
    Box c = control(n), t = textExtent(n, 0);
    EXPECT_LE(t.w, c.w) << "label " << n << " \"" << getText(n) << "\"";
    EXPECT_LE(t.h, c.h + 2) << "label " << n;
  }
  // A frame's title sits 8 pixels in from its left edge.
  for (int n : {18, 39, 60, 62, 65, 88, 92, 106}) {
    Box c = control(n), t = textExtent(n, 0);
    EXPECT_LE(t.w + 16, c.w) << "frame " << n << " \"" << getText(n) << "\"";
  }
  // A button may wrap its text, but every line stays inside its border.
  for (int n : numbers({{1, 5}, {9, 12}, {15, 17}, {68, 72}, {90, 91}, {127, 127}, {129, 129}})) {
    Box c = control(n), t = textExtent(n, c.w - 6);
    EXPECT_LE(t.w, c.w - 6) << "button " << n << " \"" << getText(n) << "\"";
    EXPECT_LE(t.h, c.h - 2) << "button " << n << " \"" << getText(n) << "\"";
  }
}

// Each dialog is centred on its owner: the main window, or for the enemy
// configuration the set-up window.
TEST_F(MenuScreen, DialogsAreCentredOnTheirOwners) {
  struct Dialog {
    int button, window, owner;
    const char* shot;
  };
  const Dialog dialogs[] = {{3, 2, 0, "editor"}, {2, 4, 0, "settings"}, {9, 1, 0, "setup-again"},
                            {70, 3, 1, "enemies"}};
  for (const Dialog& d : dialogs) {
    simulateUserEvent(d.button);
    passes(5);
    ASSERT_TRUE(windowExists(d.window)) << d.shot;
    Box owner = window(d.owner);
    Box dialog = window(d.window);
    EXPECT_NEAR(dialog.x + dialog.w / 2, owner.x + owner.w / 2, 1) << d.shot;
    EXPECT_NEAR(dialog.y + dialog.h / 2, owner.y + owner.h / 2, 1) << d.shot;
    EXPECT_TRUE(screenshot(d.shot));
  }
}

}  // namespace
