// What a player without a GPU sees: our own 1680 x 1050 frame stretched
// over a window of each desktop size, on an Xvfb without GLX of the test's
// own. The window is read back from the X server; sampled back at the
// centre of every frame pixel it must be as close to the frame as what
// SDL's stretch in our process showed before the X server took over, and
// each of its pixels must be the frame's smooth (bilinear) stretch up to
// rounding, so that no coarser filter or shifted picture passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/match.h"
#include "state/state.h"
#include "platform/drawing.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/windows.h"
#include "tests/support.h"

namespace {

constexpr int frameW = 1680, frameH = 1050;

struct Shot {
  std::vector<unsigned> frame, shown;
  int w = 0, h = 0;  // of the window
  bool byServer = false;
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

// The window bilinearly at the place where the centre of frame pixel
// (x, y) was stretched to.
int shownChannel(const Shot& s, int x, int y, int c) {
  double wx = std::clamp((x + 0.5) * s.w / frameW - 0.5, 0.0, s.w - 1.0);
  double wy = std::clamp((y + 0.5) * s.h / frameH - 0.5, 0.0, s.h - 1.0);
  int x0 = static_cast<int>(wx), y0 = static_cast<int>(wy);
  int x1 = std::min(x0 + 1, s.w - 1), y1 = std::min(y0 + 1, s.h - 1);
  double fx = wx - x0, fy = wy - y0;
  auto at = [&](int px, int py) { return channel(s.shown[static_cast<size_t>(py) * s.w + px], c); };
  double top = at(x0, y0) * (1 - fx) + at(x1, y0) * fx;
  double bottom = at(x0, y1) * (1 - fx) + at(x1, y1) * fx;
  return static_cast<int>(top * (1 - fy) + bottom * fy + 0.5);
}

// The frame stretched exactly (bilinear in floating point, the border
// pixels repeated outwards) at the centre of window pixel (x, y).
int stretchedChannel(const Shot& s, int x, int y, int c) {
  double fx = std::clamp((x + 0.5) * frameW / s.w - 0.5, 0.0, frameW - 1.0);
  double fy = std::clamp((y + 0.5) * frameH / s.h - 0.5, 0.0, frameH - 1.0);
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
  for (int y = 0; y < s.h; y++)
    for (int x = 0; x < s.w; x++)
      for (int c = 0; c < 3; c++)
        if (std::abs(stretchedChannel(s, x, y, c) - channel(s.shown[static_cast<size_t>(y) * s.w + x], c)) > 16) {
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

void expectAsGoodAsSdl(const Shot& server, const Shot& sdl, const std::string& size) {
  ASSERT_TRUE(server.byServer) << size << ": the X server did not stretch our frame";
  ASSERT_FALSE(sdl.byServer) << size;
  ASSERT_FALSE(server.shown.empty() || sdl.shown.empty()) << size << ": the window could not be read";
  Error byServer = errorOf(server), bySdl = errorOf(sdl);
  EXPECT_LT(byServer.mean, 6.0) << size;
  EXPECT_LE(byServer.mean, bySdl.mean + 0.5) << size << " (SDL's stretch: " << bySdl.mean << ")";
  EXPECT_LE(byServer.beyond, bySdl.beyond + 500) << size << ": pixels far off";
  EXPECT_LE(pixelsOffTheStretch(server), long(server.shown.size()) / 10000)
      << size << ": not the smooth stretch of the frame";
}

TEST_F(ShownWindowTest, EveryDesktopSizeShowsTheFrameAsSdlsStretchDid) {
  struct Size {
    int w, h;
  };
  for (Size size : {Size{1680, 1050}, Size{1920, 1080}, Size{2560, 1440}, Size{3840, 2160}}) {
    std::string name = std::to_string(size.w) + "x" + std::to_string(size.h);
    Shot sdl = presentAt(size.w, size.h, false), server = presentAt(size.w, size.h, true);
    ASSERT_EQ(server.w, size.w) << name;
    ASSERT_EQ(server.h, size.h) << name;
    expectAsGoodAsSdl(server, sdl, name);
  }
}

// The real frame loop in a match on the 4K desktop, both ways.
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
  expectAsGoodAsSdl(shots[1], shots[0], "match on 3840x2160");
}

}  // namespace
