// The menus on the desktops players have: two monitors side by side, a
// desktop scaled by Xft.dpi or KAPERWIND_SCALE, absurd values of either,
// and X errors on the menus' display. On an Xvfb of the test's own
// (3840 x 1080, RandR monitors LEFT and RIGHT), so that its monitors and
// resources touch no other test; driven through the real menu loop.
#include <gtest/gtest.h>
// FLTK's and Xlib's headers bring in macros: after GoogleTest.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/menu_loop.h"
#include "platform/screen/drawing.h"
#include "platform/windows/desktop.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"
#include "state/state.h"
#include "tests/shown_box.h"
#include "tests/support.h"

namespace {

// --- The rule, for every kind of value a player or a desktop may set ---

struct ScaleCase {
  const char* setting;  // KAPERWIND_SCALE, null: unset
  const char* xftDpi;   // null: no Xft.dpi
  int monitorW, monitorH;
  double scale;
  int state;
};

TEST(MenuScaleRule, QuarterStepsFromOneToFourThatFitTheMonitor) {
  const ScaleCase cases[] = {
      // The desktop's factor, in quarter steps.
      {nullptr, nullptr, 3840, 2160, 1, settingUnset},
      {nullptr, "96", 3840, 2160, 1, settingUnset},
      {nullptr, "192", 3840, 2160, 2, settingUnset},
      {nullptr, "120", 3840, 2160, 1.25, settingUnset},
      {nullptr, "144.0", 3840, 2160, 1.5, settingUnset},
      {nullptr, "110", 3840, 2160, 1.25, settingUnset},
      {nullptr, "100", 3840, 2160, 1, settingUnset},
      {nullptr, "72", 3840, 2160, 1, settingUnset},
      {nullptr, "288", 3840, 2160, 3, settingUnset},
      {nullptr, " 192 ", 3840, 2160, 2, settingUnset},
      // Absurd desktops.
      {nullptr, "0", 3840, 2160, 1, settingUnset},
      {nullptr, "-96", 3840, 2160, 1, settingUnset},
      {nullptr, "nan", 3840, 2160, 1, settingUnset},
      {nullptr, "inf", 3840, 2160, 4, settingUnset},
      {nullptr, "-inf", 3840, 2160, 1, settingUnset},
      {nullptr, "1e300", 3840, 2160, 4, settingUnset},
      {nullptr, "1e400", 3840, 2160, 4, settingUnset},
      {nullptr, "2147483647", 3840, 2160, 4, settingUnset},
      {nullptr, "abc", 3840, 2160, 1, settingUnset},
      {nullptr, "192dpi", 3840, 2160, 1, settingUnset},
      {nullptr, "", 3840, 2160, 1, settingUnset},
      // The player's own setting wins, clamped to 1 to 4.
      {"2", "96", 3840, 2160, 2, settingUsed},
      {"1", "192", 3840, 2160, 1, settingUsed},
      {"1.5", nullptr, 3840, 2160, 1.5, settingUsed},
      {"1,5", nullptr, 3840, 2160, 1.5, settingUsed},
      {" 1.75\n", nullptr, 3840, 2160, 1.75, settingUsed},
      {"1.1", nullptr, 3840, 2160, 1, settingUsed},
      {"1.125", nullptr, 3840, 2160, 1.25, settingUsed},
      {"0", "192", 3840, 2160, 1, settingUsed},
      {"-3", "192", 3840, 2160, 1, settingUsed},
      {"1e300", nullptr, 3840, 2160, 4, settingUsed},
      {"-1e300", "192", 3840, 2160, 1, settingUsed},
      {"inf", nullptr, 3840, 2160, 4, settingUsed},
      {"-2147483648", "192", 3840, 2160, 1, settingUsed},
      // A setting that is no number leaves the desktop's factor.
      {"nan", "192", 3840, 2160, 2, settingNotANumber},
      {"abc", "192", 3840, 2160, 2, settingNotANumber},
      {"2x", nullptr, 3840, 2160, 1, settingNotANumber},
      {"  ", "144", 3840, 2160, 1.5, settingNotANumber},
      {"", "192", 3840, 2160, 2, settingUnset},
      // Never larger than lets a 580 x 330 window fit on the monitor.
      {"4", nullptr, 1920, 1080, 2.5, settingUsed},
      {nullptr, "192", 1920, 1080, 2, settingUnset},
      {nullptr, "384", 2560, 1440, 3.5, settingUnset},
      {"4", nullptr, 1280, 720, 1.75, settingUsed},
      {"4", nullptr, 640, 480, 1, settingUsed},
      {"4", nullptr, 320, 200, 1, settingUsed},
      {"4", nullptr, 0, 0, 4, settingUsed},
      {"4", nullptr, -5, 1080, 4, settingUsed},
      {"4", nullptr, 2147483647, 2147483647, 4, settingUsed},
  };
  for (const ScaleCase& c : cases) {
    SCOPED_TRACE(std::string("KAPERWIND_SCALE ") + (c.setting ? c.setting : "unset") + ", Xft.dpi " +
                 (c.xftDpi ? c.xftDpi : "unset") + ", monitor " + std::to_string(c.monitorW) +
                 " x " + std::to_string(c.monitorH));
    int state = -1;
    EXPECT_EQ(menuScaleFor(c.setting, c.xftDpi, c.monitorW, c.monitorH, &state), c.scale);
    EXPECT_EQ(state, c.state);
  }
}

// --- A desktop of the test's own ---

constexpr int screenW = 3840, screenH = 1080;

Display* helper = nullptr;  // keeps the server from resetting, writes its resources
std::vector<std::string> otherErrors;  // errors the handler before ours saw

int recordOtherError(Display*, XErrorEvent* event) {
  otherErrors.push_back(std::to_string(event->error_code));
  return 0;
}

void run(const std::string& command) { ASSERT_EQ(std::system(command.c_str()), 0) << command; }

// The primary monitor left or right; the other beside it.
void useMonitors(bool primaryLeft) {
  // Either may be missing: its removal fails, and that is fine.
  if (std::system("xrandr --delmonitor LEFT >/dev/null 2>&1; xrandr --delmonitor RIGHT >/dev/null 2>&1")) {
  }
  run(std::string("xrandr --setmonitor ") + (primaryLeft ? "'*LEFT'" : "LEFT") +
      " 1920/508x1080/286+0+0 none");
  run(std::string("xrandr --setmonitor ") + (primaryLeft ? "RIGHT" : "'*RIGHT'") +
      " 1920/508x1080/286+1920+0 none");
}

// The root window's resources as xrdb leaves them; empty: none.
void useResources(const std::string& resources) {
  Window root = DefaultRootWindow(helper);
  if (resources.empty())
    XDeleteProperty(helper, root, XA_RESOURCE_MANAGER);
  else
    XChangeProperty(helper, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
  XSync(helper, False);
}

void useSetting(const char* setting) {
  if (setting)
    setenv("KAPERWIND_SCALE", setting, 1);
  else
    unsetenv("KAPERWIND_SCALE");
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box onScreen(Fl_Widget* widget) { return {widget->x(), widget->y(), widget->w(), widget->h()}; }

Box inUnits(int control) {
  Box b;
  EXPECT_TRUE(controlGeometry(control, b.x, b.y, b.w, b.h)) << "control " << control;
  return b;
}

void passes(int count = 3) {
  for (int i = 0; i < count; i++) runMenuPass();
}

// Standard error into a file while it lives; what was written.
class StandardError {
 public:
  explicit StandardError(const std::string& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(2);
    int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    close(fd);
  }
  std::string text() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, 2);
      close(saved_);
      saved_ = -1;
    }
    return readFile(file_);
  }
  ~StandardError() { text(); }

 private:
  std::string file_;
  int saved_ = -1;
};

class ScaledMenus : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (helper) return;
    ASSERT_TRUE(startOwnDisplay(std::to_string(screenW) + "x" + std::to_string(screenH), false));
    helper = XOpenDisplay(nullptr);
    ASSERT_NE(helper, nullptr);
    // A handler of the program's own, set before the menus' display opens.
    XSetErrorHandler(recordOtherError);
    useMonitors(false);
    ASSERT_TRUE(ensureFltkDisplay());
  }

  TempDir dir;
  void SetUp() override {
    resetGameState();
    networkAvailable = 1;
    prepareMenuFolder();
    scriptMessageBoxes({});
    useMonitors(false);
    useDesktop(nullptr, "Xft.dpi:\t192\n");
  }
  void TearDown() override {
    closeAllWindows();
    useSetting(nullptr);
  }

  static void useDesktop(const char* setting, const std::string& resources) {
    useSetting(setting);
    useResources(resources);
    applyMenuScale();
  }

  // The menu, and every dialog open: set-up with two players, five
  // enemies configured, editor, settings.
  static void openEveryWindow() {
    startMenu();
    passes();
    for (int button : {5, 9, 61, 70, 3, 2}) {
      if (button == 61) setState(61, 2);
      if (button == 70) setState(66, 5);
      simulateUserEvent(button);
      passes();
    }
  }
};

// A press and release of the left mouse button at a point of the screen
// inside a menu window, routed by FLTK as the X server's would be.
void clickOnScreen(int window, int x, int y) {
  Fl_Double_Window* w = menuWindowWidget(window);
  clickInWindow(w, x - w->x(), y - w->y());
}

// A click in the middle of a control's place on the screen.
void clickControlOnScreen(int control) {
  Fl_Widget* widget = controlWidget(control);
  Fl_Double_Window* window = menuWindowWidget(controlRegistry[control].window);
  clickOnScreen(controlRegistry[control].window, window->x() + widget->x() + widget->w() / 2,
                window->y() + widget->y() + widget->h() / 2);
}

// The control that click reaches (its event is taken, not dispatched).
int controlClickedAt(int control) {
  while (pollEvent() != eventNone) {
  }
  clickControlOnScreen(control);
  int kind = pollEvent();
  return kind == eventControl ? eventGadget() : -1;
}

TEST_F(ScaledMenus, AtXftDpi192EveryControlIsTwiceAsLargeAndTheGameSeesItsOwnUnits) {
  ASSERT_EQ(menuScale(), 2);
  openEveryWindow();
  for (int window : {0, 1, 2, 3, 4}) ASSERT_TRUE(windowExists(window)) << window;
  // The game's numbers are the layout's own: window 0 is 405 x 180, the
  // buttons of its pages where the layout puts them.
  int x, y, w, h;
  ASSERT_TRUE(windowGeometry(0, x, y, w, h));
  EXPECT_EQ(w, 405);
  EXPECT_EQ(h, 180);
  Box button1 = inUnits(1);
  EXPECT_EQ(button1.x, 254);
  EXPECT_EQ(button1.y, 144);
  EXPECT_EQ(button1.w, 145);
  EXPECT_EQ(button1.h, 30);
  // On the screen every window and every control is twice that.
  const int sizes[][3] = {{0, 405, 180}, {1, 521, 330}, {2, 510, 250}, {3, 120, 160}, {4, 220, 220}};
  for (const auto& s : sizes) {
    Fl_Double_Window* window = menuWindowWidget(s[0]);
    EXPECT_EQ(window->w(), 2 * s[1]) << "window " << s[0];
    EXPECT_EQ(window->h(), 2 * s[2]) << "window " << s[0];
  }
  int checked = 0;
  for (auto& entry : controlRegistry) {
    Box units = inUnits(entry.first), shown = onScreen(entry.second.widget);
    EXPECT_EQ(shown.x, 2 * units.x) << "control " << entry.first;
    EXPECT_EQ(shown.y, 2 * units.y) << "control " << entry.first;
    EXPECT_EQ(shown.w, 2 * units.w) << "control " << entry.first;
    EXPECT_EQ(shown.h, 2 * units.h) << "control " << entry.first;
    checked++;
  }
  EXPECT_GT(checked, 100);
  // Texts at twice the size: the dialog font, and the count fields' 12 points.
  EXPECT_EQ(controlWidget(1)->labelsize(), 22);
  EXPECT_EQ(controlWidget(21)->labelsize(), 22);
  EXPECT_EQ(static_cast<SpinBox*>(controlWidget(61))->shown->labelsize(), 32);
}

TEST_F(ScaledMenus, AtXftDpi192ClicksOnTheScreenReachTheControlsUnderThem) {
  startMenu();
  passes();
  for (int button : {5, 4, 3, 2, 1}) EXPECT_EQ(controlClickedAt(button), button);
  clickControlOnScreen(5);
  passes();
  ASSERT_EQ(isHidden(7), 0);
  EXPECT_EQ(controlClickedAt(9), 9);
  clickControlOnScreen(9);
  passes();
  ASSERT_TRUE(windowExists(1));
  for (int button : {68, 69, 70}) EXPECT_EQ(controlClickedAt(button), button);
  // The spin field's upper arrow, in the top right corner of its field.
  auto* spin = static_cast<SpinBox*>(controlWidget(61));
  Fl_Double_Window* setup = menuWindowWidget(1);
  clickOnScreen(1, setup->x() + spin->up->x() + spin->up->w() / 2,
                setup->y() + spin->up->y() + spin->up->h() / 2);
  EXPECT_EQ(pollEvent(), eventControl);
  EXPECT_EQ(eventGadget(), 61);
  EXPECT_EQ(eventType(), eventTypeChange);
  EXPECT_EQ(getState(61), 2);
  EXPECT_EQ(spin->up->w(), 2 * 16);
}

TEST_F(ScaledMenus, ThePictureIsScaledOnceAndSmoothly) {
  startMenu();
  passes();
  int w = 0, h = 0;
  const unsigned* source = imagePixels(0, w, h);
  ASSERT_NE(source, nullptr);
  ASSERT_EQ(w, 250);
  ASSERT_EQ(h, 181);
  Fl_RGB_Image* picture = controlRegistry[0].picture;
  ASSERT_NE(picture, nullptr);
  ASSERT_EQ(picture->w(), 500);
  ASSERT_EQ(picture->h(), 362);
  ASSERT_EQ(picture->d(), 3);
  const unsigned char* shown = reinterpret_cast<const unsigned char*>(picture->data()[0]);
  int line = picture->ld() ? picture->ld() : picture->w() * 3;
  // Every pixel near the source pixel it came from; neighbours blend
  // (a blocky copy would repeat every pixel twice in a row).
  long difference = 0, samples = 0, repeats = 0, pairs = 0;
  for (int y = 0; y < 362; y++) {
    for (int x = 0; x < 500; x++) {
      const unsigned char* p = shown + y * line + x * 3;
      unsigned s = source[(y / 2) * w + x / 2];
      int channels[3] = {int(s >> 16 & 255), int(s >> 8 & 255), int(s & 255)};
      for (int c = 0; c < 3; c++) difference += std::abs(p[c] - channels[c]);
      samples += 3;
      if (x % 2 == 0 && x + 1 < 500) {
        const unsigned char* next = p + 3;
        if (next[0] != p[0] || next[1] != p[1] || next[2] != p[2]) {
          pairs++;
        } else {
          repeats++;
          pairs++;
        }
      }
    }
  }
  // (FLTK maps the corners onto each other: a little shifted against x / 2.)
  EXPECT_LT(double(difference) / samples, 12.0);
  EXPECT_LT(double(repeats) / pairs, 0.5);
}

TEST_F(ScaledMenus, WindowsAreCentredOnThePrimaryMonitorAndDialogsOnTheirOwners) {
  struct Desktop {
    bool primaryLeft;
    const char* resources;
    int scale;
  };
  const Desktop desktops[] = {{false, "Xft.dpi:\t192\n", 2},
                              {true, "Xft.dpi:\t192\n", 2},
                              {false, "Xft.dpi:\t96\n", 1},
                              {true, "", 1}};
  for (const Desktop& d : desktops) {
    SCOPED_TRACE(std::string(d.primaryLeft ? "primary left, " : "primary right, ") + d.resources);
    closeAllWindows();
    useMonitors(d.primaryLeft);
    useDesktop(nullptr, d.resources);
    ASSERT_EQ(menuScale(), d.scale);
    startMenu();
    passes();
    Fl_Double_Window* main = menuWindowWidget(0);
    ASSERT_NE(main, nullptr);
    int monitorX = d.primaryLeft ? 0 : 1920;
    EXPECT_EQ(main->w(), 405 * d.scale);
    EXPECT_EQ(main->h(), 180 * d.scale);
    EXPECT_EQ(main->x(), monitorX + (1920 - 405 * d.scale) / 2);
    EXPECT_EQ(main->y(), (1080 - 180 * d.scale) / 2);
    for (int button : {9, 2}) {
      simulateUserEvent(button);
      passes();
    }
    for (int dialog : {1, 4}) {
      Fl_Double_Window* w = menuWindowWidget(dialog);
      ASSERT_NE(w, nullptr) << dialog;
      EXPECT_NEAR(w->x() + w->w() / 2, main->x() + main->w() / 2, 1) << dialog;
      EXPECT_NEAR(w->y() + w->h() / 2, main->y() + main->h() / 2, 1) << dialog;
    }
  }
}

// What a box looked like when it was answered.
struct BoxSeen {
  ShownBox answer;
  Box window;
  int buttonLabelSize = 0;
};

BoxSeen* seeing = nullptr;

void noteAndAnswerBox(void*) {
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
    if (!window->modal() || !window->visible()) continue;
    seeing->window = {window->x(), window->y(), window->w(), window->h()};
    for (int i = 0; i < window->children(); i++)
      if (auto* button = dynamic_cast<Fl_Button*>(window->child(i)))
        seeing->buttonLabelSize = button->labelsize();
    answerShownBox(&seeing->answer);
    return;
  }
  Fl::repeat_timeout(0.02, noteAndAnswerBox);
}

BoxSeen showAndAnswer(const char* title, const char* text, int flags, const char* press) {
  BoxSeen seen;
  seen.answer.press = press;
  seeing = &seen;
  Fl::add_timeout(0.0, noteAndAnswerBox);
  int answer = messageBox(title, text, flags);
  Fl::remove_timeout(noteAndAnswerBox);
  seeing = nullptr;
  EXPECT_EQ(seen.answer.answered, 1) << text;
  EXPECT_EQ(answer, std::string(press) == "Nein" ? messageNo : messageYes) << text;
  return seen;
}

TEST_F(ScaledMenus, MessageBoxesStandOnThePrimaryMonitorAtTheMenusScale) {
  struct Case {
    const char* title;
    const char* text;
    int flags;
    const char* press;
  };
  const Case cases[] = {
      {"Fehler", "Konnte Server nicht finden", messageOk | messageIconError, "OK"},
      {"Kaperwind", "Zum Hauptmenu?", messageYesNo | messageIconQuestion, "Nein"},
      {"Kaperwind", "Neustart?", messageYesNo | messageIconQuestion, "Ja"},
  };
  for (bool overMatch : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.text) + (overMatch ? " over the match window" : ""));
      useDesktop(nullptr, "Xft.dpi:\t96\n");
      BoxSeen single = showAndAnswer(c.title, c.text, c.flags, c.press);
      useDesktop(nullptr, "Xft.dpi:\t192\n");
      // SDL's box over the match has one size: on a scaled desktop ours stands in.
      if (overMatch) {
        ASSERT_NE(openWindow(5, 0, 0, screenW, screenH, "Kaperwind", windowGame | windowBorderless,
                             noOwner),
                  0);
      }
      BoxSeen twice = showAndAnswer(c.title, c.text, c.flags, c.press);
      closeWindow(5);
      EXPECT_EQ(twice.answer.title, c.title);
      EXPECT_NE(twice.answer.texts.find(c.text), std::string::npos) << twice.answer.texts;
      EXPECT_EQ(twice.window.w, 2 * single.window.w);
      EXPECT_EQ(twice.window.h, 2 * single.window.h);
      EXPECT_EQ(twice.buttonLabelSize, 2 * single.buttonLabelSize);
      EXPECT_NEAR(twice.window.x + twice.window.w / 2, 2880, 1);
      EXPECT_NEAR(twice.window.y + twice.window.h / 2, 540, 1);
      EXPECT_NEAR(single.window.x + single.window.w / 2, 2880, 1);
    }
  }
}

// Whatever a player writes into KAPERWIND_SCALE, or a desktop into
// Xft.dpi, the menus open at a scale from 1 to what fits the primary
// monitor (1920 x 1080 here: 2.5), and work.
TEST_F(ScaledMenus, ExtremeSettingsThroughTheMenuLoop) {
  struct Setting {
    std::string setting, xftDpi;
  };
  std::vector<Setting> settings;
  for (const ExtremeValue& e : extremeValues) {
    settings.push_back({e.text, "192"});
    settings.push_back({"", e.text});
  }
  for (const char* text : {"0", "-1", "abc", "  ", "1,5", "2x", "-0", "0x10", "1e-300"}) {
    settings.push_back({text, "192"});
    settings.push_back({"", text});
  }
  settings.push_back({"", std::string(100000, '9')});
  settings.push_back({std::string(100000, '9'), "96"});
  for (const Setting& s : settings) {
    SCOPED_TRACE("KAPERWIND_SCALE \"" + s.setting.substr(0, 20) + "\", Xft.dpi \"" +
                 s.xftDpi.substr(0, 20) + "\"");
    closeAllWindows();
    {
      StandardError errors(dir.file("stderr.txt"));
      useDesktop(s.setting.c_str(), "Xft.dpi:\t" + s.xftDpi + "\n");
    }
    double scale = menuScale();
    EXPECT_GE(scale, 1);
    EXPECT_LE(scale, 2.5);
    EXPECT_EQ(scale * 4, std::floor(scale * 4));
    openEveryWindow();
    for (int window : {0, 1, 2, 3, 4}) ASSERT_TRUE(windowExists(window)) << window;
    EXPECT_EQ(menuWindowWidget(0)->w(), static_cast<int>(std::lround(405 * scale)));
    int x, y, w, h;
    ASSERT_TRUE(windowGeometry(1, x, y, w, h));
    EXPECT_EQ(w, 521);
    EXPECT_EQ(h, 330);
    EXPECT_EQ(controlClickedAt(69), 69);
  }
}

// A window manager that died leaves _NET_SUPPORTING_WM_CHECK on the root
// window, naming a window that is gone: FLTK reads there when a click
// gives a window the focus (once a run), and we read it here as well.
// Every failing read is one line on standard error, and the menu goes on.
TEST_F(ScaledMenus, AnXErrorOnTheMenusDisplayIsOneLineAndTheMenuGoesOn) {
  startMenu();
  passes();
  Window gone = XCreateSimpleWindow(helper, DefaultRootWindow(helper), 0, 0, 10, 10, 0, 0, 0);
  XDestroyWindow(helper, gone);
  Atom check = XInternAtom(helper, "_NET_SUPPORTING_WM_CHECK", False);
  XChangeProperty(helper, DefaultRootWindow(helper), check, XA_WINDOW, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&gone), 1);
  XSync(helper, False);
  otherErrors.clear();
  std::string written;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  {
    StandardError errors(dir.file("stderr.txt"));
    clickControlOnScreen(5);
    passes();
    XGetWindowProperty(fl_display, gone, check, 0, 1, False, XA_WINDOW, &type, &format, &count,
                       &after, &data);
    if (data) XFree(data);
    data = nullptr;
    XSync(fl_display, False);
    written = errors.text();
  }
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = written.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(written.substr(start, end - start));
  EXPECT_GE(lines.size(), 1u) << written;
  EXPECT_LE(lines.size(), 2u) << written;
  for (const std::string& line : lines) {
    EXPECT_NE(line.find("X error BadWindow"), std::string::npos) << line;
    EXPECT_NE(line.find("X_GetProperty"), std::string::npos) << line;
  }
  EXPECT_TRUE(otherErrors.empty());
  // The click was taken, and the menu goes on.
  EXPECT_EQ(isHidden(7), 0);
  EXPECT_EQ(controlClickedAt(9), 9);
  // An error on another connection goes to the handler that was there
  // before, not to standard error.
  {
    StandardError errors(dir.file("stderr.txt"));
    XGetWindowProperty(helper, gone, check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                       &data);
    if (data) XFree(data);
    XSync(helper, False);
    written = errors.text();
  }
  EXPECT_EQ(otherErrors.size(), 1u);
  EXPECT_EQ(written, "");
  XDeleteProperty(helper, DefaultRootWindow(helper), check);
  XSync(helper, False);
}

}  // namespace
