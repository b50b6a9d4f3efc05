// What a player without a GPU sees: our own 1680 x 1050 frame in a window
// of each desktop size, on an Xvfb without GLX of the test's own. The frame
// keeps its shape: it fills the largest area of its shape that fits,
// centred, and the rest of the window is black. The window is read back
// from the X server. From twice the frame's size up the area is a whole
// multiple and every frame pixel must show as an exact n x n square; below
// that, sampled back at the centre of every frame pixel it must be as close
// to the frame as what SDL's stretch in our process shows, and each of its
// pixels must be the frame's smooth (bilinear) stretch up to rounding, so
// that no coarser filter or shifted picture passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

constexpr int frameW = 1680, frameH = 1050;

// Where the frame must stand in the window, and at what whole multiple
// (0: smoothly stretched).
struct Area {
  int x, y, w, h, multiple;
};

struct Shot {
  std::vector<unsigned> frame, shown;
  int w = 0, h = 0;  // of the window
  bool byServer = false;
  Area area{};
};

Shot* taking = nullptr;

// The present hook: both pictures of the frame just presented.
void takeShot() {
  if (!taking || !taking->shown.empty()) return;
  std::string rgb;
  int w = 0, h = 0;
  if (!readScreenPixels(rgb, w, h) || w != frameW || h != frameH) return;
  taking->frame.resize(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < taking->frame.size(); i++)
    taking->frame[i] = static_cast<unsigned char>(rgb[i * 3]) << 16 |
                       static_cast<unsigned char>(rgb[i * 3 + 1]) << 8 |
                       static_cast<unsigned char>(rgb[i * 3 + 2]);
  taking->byServer = serverStretching() == 1;
  readShownWindow(taking->shown, taking->w, taking->h);
}

int channel(unsigned pixel, int c) { return (pixel >> (16 - 8 * c)) & 255; }

unsigned shownPixel(const Shot& s, int x, int y) { return s.shown[static_cast<size_t>(y) * s.w + x]; }

// The window bilinearly at the place where the centre of frame pixel
// (x, y) was stretched to.
int shownChannel(const Shot& s, int x, int y, int c) {
  const Area& a = s.area;
  double wx = a.x + std::clamp((x + 0.5) * a.w / frameW - 0.5, 0.0, a.w - 1.0);
  double wy = a.y + std::clamp((y + 0.5) * a.h / frameH - 0.5, 0.0, a.h - 1.0);
  int x0 = static_cast<int>(wx), y0 = static_cast<int>(wy);
  int x1 = std::min(x0 + 1, a.x + a.w - 1), y1 = std::min(y0 + 1, a.y + a.h - 1);
  double fx = wx - x0, fy = wy - y0;
  auto at = [&](int px, int py) { return channel(shownPixel(s, px, py), c); };
  double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
  double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
  return static_cast<int>(top * (1 - fy) + bottom * fy + 0.5);
}

// The frame stretched exactly (bilinear in floating point, the border
// pixels repeated outwards) at the centre of window pixel (x, y) of the
// area.
int stretchedChannel(const Shot& s, int x, int y, int c) {
  const Area& a = s.area;
  double fx = std::clamp((x - a.x + 0.5) * frameW / a.w - 0.5, 0.0, frameW - 1.0);
  double fy = std::clamp((y - a.y + 0.5) * frameH / a.h - 0.5, 0.0, frameH - 1.0);
  int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
  int x1 = std::min(x0 + 1, frameW - 1), y1 = std::min(y0 + 1, frameH - 1);
  double ex = fx - x0, ey = fy - y0;
  auto at = [&](int px, int py) { return channel(s.frame[static_cast<size_t>(py) * frameW + px], c); };
  double top = at(x0, y0) * (1 - ex) + at(x1, y0) * ex;
  double bottom = at(x0, y1) * (1 - ex) + at(x1, y1) * ex;
  return static_cast<int>(top * (1 - ey) + bottom * ey + 0.5);
}

// Window pixels further from the exact stretch than rounding explains (a
// 16.16 fixed-point step puts the last rows of a 4K window some 1/40 of a
// pixel off, up to 8 levels at a sharp edge): a coarser filter (nearest
// neighbour) or a shifted picture shows here.
long pixelsOffTheStretch(const Shot& s) {
  long off = 0;
  for (int y = s.area.y; y < s.area.y + s.area.h; y++)
    for (int x = s.area.x; x < s.area.x + s.area.w; x++)
      for (int c = 0; c < 3; c++)
        if (std::abs(stretchedChannel(s, x, y, c) - channel(shownPixel(s, x, y), c)) > 16) {
          off++;
          break;
        }
  return off;
}

struct Error {
  double mean = 0;  // of each pixel's largest channel difference
  long beyond = 0;  // pixels off by more than a quarter of the range
};

Error errorOf(const Shot& s) {
  Error e;
  for (int y = 0; y < frameH; y++)
    for (int x = 0; x < frameW; x++) {
      int most = 0;
      for (int c = 0; c < 3; c++)
        most = std::max(most, std::abs(shownChannel(s, x, y, c) -
                                       channel(s.frame[static_cast<size_t>(y) * frameW + x], c)));
      e.mean += most;
      if (most > 64) e.beyond++;
    }
  e.mean /= double(frameW) * frameH;
  return e;
}

// Sharp edges of every kind: ship pictures, upright and turned, texts
// large and small, thin lines and a checker of single pixels.
void drawTestPicture() {
  clearScreen(0x1E5A8C);
  const char* pictures[] = {"Data\\Brigg.bmp", "Data\\Fregatte.bmp", "Data\\Galeone.bmp",
                            "Data\\Linienschiff.bmp", "Data\\Explo1.bmp"};
  int x = 40;
  for (const char* file : pictures) {
    int sprite = loadSprite(spriteAuto, file, spritePlain);
    setTransparentColour(sprite, 0xFFFFFF);
    drawSpriteTransparent(sprite, x, 60);
    int turned = makeTransformable(loadSprite(spriteAuto, file, spriteForTransform));
    rotateTransformed(turned, 33, rotateSet);
    drawTransformed(turned, x, 500, 255);
    x += 300;
  }
  beginDrawing();
  setFont(loadFont(1, "Arial", 12, 0));
  drawText(40, 900, "Kaperwind: Schiffe versenken auf hoher See", 0xFFFFFF);
  setFont(loadFont(2, "Arial", 50, 0));
  drawText(40, 950, "Zum Hauptmenu?", 0xFFD700);
  for (int i = 0; i < 40; i++) fillBox(900 + i * 10, 850, 1, 150, 0xFFFFFF);
  for (int y = 850; y < 1000; y++)
    for (int x2 = 1350; x2 < 1650; x2 += 2) fillBox(x2 + (y & 1), y, 1, 1, 0x000000);
  endDrawing();
}

// A window of the size asked for, our frame in it, drawn and presented.
Shot presentAt(int w, int h, bool serverStretch) {
  Shot shot;
  useServerStretch(serverStretch ? 1 : 0);
  if (openWindow(matchWindow, 0, 0, w, h, "Kaperwind", windowBorderless | windowGame, noOwner) &&
      openGameScreen(matchWindow, frameW, frameH)) {
    clearScreen(0xFF00FF);  // a window that kept this frame fails the comparison
    presentFrame();
    taking = &shot;
    drawTestPicture();
    presentFrame();
    taking = nullptr;
  }
  closeWindow(matchWindow);
  useServerStretch(1);
  return shot;
}

class ShownWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { displayUp = startOwnDisplay("3840x2160", false); }
  static bool displayUp;
  void SetUp() override {
    ASSERT_TRUE(displayUp) << "Xvfb did not start";
    startMatchServices();
    // A grey desktop: a window part that nothing painted shows it, not black.
    ASSERT_EQ(std::system("xsetroot -solid '#808080'"), 0);
    useManualClock(true);
    setFramePacing(0);
    onFramePresented(takeShot);
  }
  void TearDown() override {
    onFramePresented(nullptr);
    taking = nullptr;
    useManualClock(false);
  }
};

bool ShownWindowTest::displayUp = false;

// Every window pixel outside the area black; the area holds the frame (a
// magenta frame presented before the test picture would show).
void expectBlackAround(const Shot& s, const std::string& name) {
  const Area& a = s.area;
  long lit = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++) {
      bool inside = x >= a.x && x < a.x + a.w && y >= a.y && y < a.y + a.h;
      if (inside || shownPixel(s, x, y) == 0) continue;
      if (lit++ == 0) firstX = x, firstY = y;
    }
  EXPECT_EQ(lit, 0) << name << ": pixels around the frame not black, the first at " << firstX << ","
                    << firstY;
}

// A whole multiple: window pixel (x, y) of the area is exactly frame
// pixel ((x - ax) / n, (y - ay) / n).
void expectWholePixels(const Shot& s, const std::string& name) {
  const Area& a = s.area;
  ASSERT_EQ(a.w, frameW * a.multiple) << name;
  long off = 0;
  int firstX = -1, firstY = -1;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      unsigned want = s.frame[static_cast<size_t>(y / a.multiple) * frameW + x / a.multiple];
      if (shownPixel(s, a.x + x, a.y + y) == want) continue;
      if (off++ == 0) firstX = x, firstY = y;
    }
  EXPECT_EQ(off, 0) << name << ": window pixels that are not their frame pixel's " << a.multiple
                    << " x " << a.multiple << " square, the first at " << firstX << "," << firstY
                    << " of the area";
}

void expectSmoothStretch(const Shot& server, const Shot& sdl, const std::string& size) {
  Error byServer = errorOf(server), bySdl = errorOf(sdl);
  EXPECT_LT(byServer.mean, 6.0) << size;
  EXPECT_LE(byServer.mean, bySdl.mean + 0.5) << size << " (SDL's stretch: " << bySdl.mean << ")";
  EXPECT_LE(byServer.beyond, bySdl.beyond + 500) << size << ": pixels far off";
  EXPECT_LE(pixelsOffTheStretch(server), long(server.shown.size()) / 10000)
      << size << ": not the smooth stretch of the frame";
}

// The frame in its area, black around, by the X server and by SDL in our
// process alike.
void expectShownInArea(Shot& server, Shot& sdl, const Area& area, const std::string& size) {
  ASSERT_TRUE(server.byServer) << size << ": the X server did not present our frame";
  ASSERT_FALSE(sdl.byServer) << size;
  ASSERT_FALSE(server.shown.empty() || sdl.shown.empty()) << size << ": the window could not be read";
  server.area = sdl.area = area;
  for (Shot* s : {&server, &sdl}) {
    std::string name = size + (s == &server ? " (X server)" : " (SDL)");
    expectBlackAround(*s, name);
    if (area.multiple >= 2) expectWholePixels(*s, name);
  }
  if (area.multiple < 2) expectSmoothStretch(server, sdl, size);
}

TEST_F(ShownWindowTest, EveryDesktopSizeShowsTheFrameInItsShape) {
  struct Case {
    int w, h;
    Area area;
  };
  const Case cases[] = {
      {1680, 1050, {0, 0, 1680, 1050, 0}},    // 16:10, the frame's size: as it is
      {1920, 1200, {0, 0, 1920, 1200, 0}},    // 16:10: the whole window
      {1920, 1080, {96, 0, 1728, 1080, 0}},   // 16:9: bars left and right
      {2560, 1080, {416, 0, 1728, 1080, 0}},  // 21:9
      {1680, 1260, {0, 105, 1680, 1050, 0}},  // 4:3, the frame's width: bars above and below
      {2560, 1440, {128, 0, 2304, 1440, 0}},
      {3360, 2100, {0, 0, 3360, 2100, 2}},    // twice the frame: 2 x 2 squares
      {3840, 2160, {240, 30, 3360, 2100, 2}},
  };
  for (const Case& c : cases) {
    std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
    Shot sdl = presentAt(c.w, c.h, false), server = presentAt(c.w, c.h, true);
    ASSERT_EQ(server.w, c.w) << name;
    ASSERT_EQ(server.h, c.h) << name;
    expectShownInArea(server, sdl, c.area, name);
  }
}

// The real frame loop in a match on the 4K desktop, both ways: every frame
// pixel a 2 x 2 square, centred, black around.
TEST_F(ShownWindowTest, MatchFrameOnTheDesktopShowsTheFrame) {
  Shot shots[2];
  for (int byServer = 1; byServer >= 0; byServer--) {
    useServerStretch(byServer);
    resetGameState();
    setUpOneOnOne(1);
    openMatch();
    taking = &shots[byServer];
    EXPECT_TRUE(playMatchFrame());
    taking = nullptr;
    closeMatch();
  }
  useServerStretch(1);
  ASSERT_EQ(shots[1].w, 3840);
  expectShownInArea(shots[1], shots[0], {240, 30, 3360, 2100, 2}, "match on 3840x2160");
}

// Monitors set on the test's screen with xrandr (a leading '*' marks the
// primary one); each layout replaces the one before.
void setMonitors(const std::vector<std::string>& monitors) {
  // A monitor of no earlier layout is not there to remove: that is fine.
  for (const char* name : {"LEFT", "RIGHT", "MAIN", "SIDE"})
    if (std::system(("xrandr --delmonitor " + std::string(name) + " >/dev/null 2>&1").c_str())) {
    }
  for (const std::string& m : monitors)
    ASSERT_EQ(std::system(("xrandr --setmonitor " + m).c_str()), 0) << m;
}

// With several monitors the match covers the primary one alone, at its
// place (or the first listed where none is marked), and the frame keeps
// its shape there.
TEST_F(ShownWindowTest, MatchCoversThePrimaryMonitorAlone) {
  struct Layout {
    const char* name;
    std::vector<std::string> monitors;
    int x, y, w, h;
    Area area;  // in the window
  };
  const Layout layouts[] = {
      {"two side by side, the left one primary",
       {"'*LEFT' 1920/508x1080/286+0+0 none", "RIGHT 1920/508x1080/286+1920+0 none"},
       0, 0, 1920, 1080, {96, 0, 1728, 1080, 0}},
      {"two side by side, the right one primary",
       {"LEFT 1920/508x1080/286+0+0 none", "'*RIGHT' 1920/508x1080/286+1920+0 none"},
       1920, 0, 1920, 1080, {96, 0, 1728, 1080, 0}},
      {"a large primary and a small one beside it",
       {"'*MAIN' 2560/677x1440/381+0+0 none", "SIDE 1280/338x1024/270+2560+0 none"},
       0, 0, 2560, 1440, {128, 0, 2304, 1440, 0}},
      {"none marked: the first listed",
       {"SIDE 1280/338x1024/270+0+0 none", "MAIN 2560/677x1440/381+1280+0 none"},
       0, 0, 1280, 1024, {0, 112, 1280, 800, 0}},
  };
  for (const Layout& layout : layouts) {
    setMonitors(layout.monitors);
    resetGameState();
    setUpOneOnOne(1);
    Shot shot;
    openMatch();
    taking = &shot;
    EXPECT_TRUE(playMatchFrame());
    taking = nullptr;
    int x = -1, y = -1, w = 0, h = 0;
    EXPECT_TRUE(windowGeometry(matchWindow, x, y, w, h));
    closeMatch();
    EXPECT_EQ(x, layout.x) << layout.name;
    EXPECT_EQ(y, layout.y) << layout.name;
    EXPECT_EQ(w, layout.w) << layout.name;
    EXPECT_EQ(h, layout.h) << layout.name;
    ASSERT_EQ(shot.w, layout.w) << layout.name << ": the window as the X server has it";
    ASSERT_EQ(shot.h, layout.h) << layout.name;
    shot.area = layout.area;
    expectBlackAround(shot, layout.name);
    Error e = errorOf(shot);
    EXPECT_LT(e.mean, 6.0) << layout.name << ": the frame is not shown in its place";
  }
  setMonitors({});
}

}  // namespace
