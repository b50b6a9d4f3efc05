// The GPU drawing path against our own frame. Almost every player draws
// through SDL's GPU renderer, every other screen test through our own
// frame; here one fixed match scene is drawn by the real frame loop both
// ways, on an Xvfb display of the test's own whose OpenGL is Mesa's CPU
// rasterizer (kept on purpose for the GPU run), and the two pictures must
// agree up to the filtering and rounding the two renderers differ by.
// On a mismatch both pictures and their difference are written to
// /tmp/kaperwind-gpu-*.bmp.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "files/ship_data.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// --- Pictures ---------------------------------------------------------

struct Picture {
  std::string rgb;
  int w = 0, h = 0;
  int channel(int x, int y, int c) const {
    return static_cast<unsigned char>(rgb[(static_cast<size_t>(y) * w + x) * 3 + c]);
  }
};

Picture readPicture() {
  Picture p;
  readScreenPixels(p.rgb, p.w, p.h);
  return p;
}

void savePicture(const Picture& p, const std::string& name) {
  std::string bytes = p.rgb;
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(&bytes[0], p.w, p.h, 24, p.w * 3,
                                                       SDL_PIXELFORMAT_RGB24);
  if (!s) return;
  SDL_SaveBMP(s, ("/tmp/kaperwind-gpu-" + name + ".bmp").c_str());
  SDL_FreeSurface(s);
}

// --- The scene --------------------------------------------------------

// Two pictures of one frame: the match as presented, then the waiting
// screen a LAN server without its client lays over it.
struct Scene {
  std::string path;
  Picture match, waiting;
};

Scene* filling = nullptr;

// The present hook: the first frame is the match; on the second (the
// first of the waiting screen) Escape is let go, and the scripted Yes ends
// the wait after one more.
void takePicture() {
  if (framesPresented() == 1) filling->match = readPicture();
  if (framesPresented() == 2) pushKey(scanCode::escape, false);
}

struct Placed {
  double x, y, heading;
  float health;
};

// Ships turned to several angles, one of them burning; wakes and splashes
// on the sea and under a ship, some overlapping; hit effects over ships
// and over the sea at several opacities; cannonballs in flight.
void setUpScene() {
  const Placed placed[] = {{100, 150, 0, 1e6},   {420, 120, 37, 1e6},  {760, 160, 90, 60},
                           {1100, 140, 200, 1e6}, {1400, 180, 359, 30}, {300, 650, 120, 0}};
  for (size_t i = 0; i < ships.size(); i++) {
    Ship& s = ships[i];
    s.x = placed[i].x;
    s.y = placed[i].y;
    s.heading = placed[i].heading;
    s.speed = 0;
    s.health = std::min(placed[i].health, shipClasses[s.classIndex].Health);
  }
  waterEffects.clear();
  const int wakes[][3] = {{200, 500, 200}, {215, 510, 160}, {230, 520, 100}, {600, 520, 60},
                          {900, 500, 30},  {470, 190, 200}, {1200, 700, 180}, {1210, 705, 180},
                          {163, 300, 120}, {820, 330, 200}, {1510, 120, 90}};
  for (const auto& w : wakes) waterEffects.push_back(Effect{w[0], w[1], w[2]});
  hitEffects.clear();
  const int hits[][3] = {{160, 200, 259}, {170, 250, 140}, {480, 170, 200}, {500, 210, 90},
                         {800, 220, 120}, {840, 215, 259}, {1160, 190, 60}, {1170, 240, 220},
                         {1460, 230, 180}, {1460, 280, 30}, {350, 700, 259}, {1000, 800, 100},
                         {1300, 850, 40}};
  for (const auto& h : hits) hitEffects.push_back(Effect{h[0], h[1], h[2]});
  shots.clear();
  for (int i = 0; i < 6; i++) {
    double x = 500 + 120 * i, y = 420 + 15 * i;
    shots.push_back(Shot{x, y, x, y, 7, 30.0 * i, 0, static_cast<int8_t>(i % 2)});
  }
}

// One frame of the real loop through the path the flag asks for.
Scene drawScene(bool keepGpu) {
  Scene scene;
  filling = &scene;
  resetGameState();
  readShipClasses();
  ships.assign(6, Ship{});
  for (size_t i = 0; i < ships.size(); i++)
    ships[i].classIndex = static_cast<int>(i % shipClasses.size());
  gameMode = 1;
  localPlayers = 1;
  netRole = 1;  // a server: its waiting screen follows the frame
  difficulty = 2;
  fontSmall = loadFont(1, "Arial", 12, 0);
  fontLarge = loadFont(2, "Arial", 50, 0);
  fontHuge = loadFont(3, "Arial", 100, fontHighQuality);
  keepCpuGlRenderer(keepGpu ? 1 : 0);
  openMatch();
  scene.path = screenDrawingPath();
  setUpScene();
  seedRandom(11);
  scriptMessageBoxes({messageYes});
  pushKey(scanCode::escape, true);
  onFramePresented(takePicture);
  bool goesOn = playMatchFrame();
  onFramePresented(nullptr);
  EXPECT_FALSE(goesOn) << "the waiting screen was left by Escape";
  scene.waiting = readPicture();
  closeMatch();
  keepCpuGlRenderer(0);
  return scene;
}

// --- Comparing --------------------------------------------------------

// Seen between SDL's OpenGL renderer on llvmpipe and our own frame: channel
// differences of up to 6 from rounding over some 29 000 pixels, and a dozen
// pixels along one edge of a turned picture that the two sample apart.
constexpr int roundingLimit = 8;
constexpr long edgePixelsAllowed = 100;

struct Difference {
  int largest = 0;  // largest channel difference of any pixel
  long beyond = 0;  // pixels differing by more than the rounding limit
  int firstX = -1, firstY = -1;
};

Difference compare(const Picture& a, const Picture& b, Picture& diff) {
  Difference d;
  diff = a;
  for (int y = 0; y < a.h; y++)
    for (int x = 0; x < a.w; x++) {
      int most = 0;
      for (int c = 0; c < 3; c++) most = std::max(most, std::abs(a.channel(x, y, c) - b.channel(x, y, c)));
      for (int c = 0; c < 3; c++)
        diff.rgb[(static_cast<size_t>(y) * a.w + x) * 3 + c] = static_cast<char>(std::min(255, most * 4));
      d.largest = std::max(d.largest, most);
      if (most <= roundingLimit) continue;
      if (d.beyond++ == 0) d.firstX = x, d.firstY = y;
    }
  return d;
}

class GpuPictureTest : public ::testing::Test {
 protected:
  // Large enough for a 4K match window (whole multiples from 2x up).
  static void SetUpTestSuite() { displayUp = startOwnDisplay("3840x2160", true); }
  static bool displayUp;
  void SetUp() override {
    ASSERT_TRUE(displayUp) << "Xvfb did not start";
    startMatchServices();
    useManualClock(true);
  }
  void TearDown() override { useManualClock(false); }
};

bool GpuPictureTest::displayUp = false;

TEST_F(GpuPictureTest, GpuRendererDrawsTheSceneAsOurOwnFrameDoes) {
  Scene gpu = drawScene(true);
  if (gpu.path.rfind("GPU renderer", 0) != 0)
    GTEST_SKIP() << "no GL renderer can be made here (" << gpu.path << ")";
  Scene own = drawScene(false);
  EXPECT_EQ(own.path, "own frame") << "OpenGL on " << lastGlRenderer() << " is left for our own frame";
  ASSERT_EQ(gpu.match.w, 1680);
  ASSERT_EQ(own.match.w, 1680);
  for (auto [name, gpuPicture, ownPicture] : {std::tuple{"match", &gpu.match, &own.match},
                                                std::tuple{"waiting", &gpu.waiting, &own.waiting}}) {
    ASSERT_EQ(gpuPicture->rgb.size(), ownPicture->rgb.size()) << name;
    Picture diff;
    Difference d = compare(*gpuPicture, *ownPicture, diff);
    EXPECT_LE(d.beyond, edgePixelsAllowed)
        << name << ": " << d.beyond << " pixels differ by more than " << roundingLimit
        << " (largest " << d.largest << ", first at " << d.firstX << "," << d.firstY
        << "); pictures in /tmp/kaperwind-gpu-" << name << "-*.bmp";
    if (d.beyond <= edgePixelsAllowed) continue;
    savePicture(*gpuPicture, std::string(name) + "-gpu");
    savePicture(*ownPicture, std::string(name) + "-own");
    savePicture(diff, std::string(name) + "-diff");
  }
}

// --- The frame's shape in the window -----------------------------------

// Single-pixel stripes and a checker on the sea: a smooth stretch blurs
// them, whole pixels keep them.
void drawSharpPicture() {
  clearScreen(seaBlue);
  beginDrawing();
  for (int i = 0; i < 40; i++) fillBox(100 + i * 10, 100, 1, 200, 0xFFFFFF);
  for (int y = 400; y < 600; y++)
    for (int x = 600; x < 900; x += 2) fillBox(x + (y & 1), y, 1, 1, 0x000000);
  endDrawing();
}

struct Window {
  std::vector<unsigned> pixels;
  int w = 0, h = 0;
  unsigned at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

// SDL's renderer shows the frame in its own shape too (its logical size):
// centred, black around, from twice its size up every frame pixel an
// n x n square. SDL rounds the stretched width in floats, so the area's
// edges may lie a pixel off.
TEST_F(GpuPictureTest, GpuRendererShowsTheFrameInItsShape) {
  struct Case {
    int w, h, x, y, areaW, areaH, multiple;
  };
  const Case cases[] = {{1680, 1050, 0, 0, 1680, 1050, 0},
                        {1920, 1080, 96, 0, 1728, 1080, 0},
                        {2560, 1080, 416, 0, 1728, 1080, 0},
                        {1680, 1260, 0, 105, 1680, 1050, 0},
                        {3840, 2160, 240, 30, 3360, 2100, 2}};
  keepCpuGlRenderer(1);
  for (const Case& c : cases) {
    std::string name = std::to_string(c.w) + "x" + std::to_string(c.h);
    ASSERT_TRUE(openWindow(matchWindow, 0, 0, c.w, c.h, "Kaperwind", windowBorderless | windowGame,
                           noOwner)) << name;
    ASSERT_TRUE(openGameScreen(matchWindow, 1680, 1050)) << name;
    if (screenDrawingPath().rfind("GPU renderer", 0) != 0) {
      closeWindow(matchWindow);
      keepCpuGlRenderer(0);
      GTEST_SKIP() << "no GL renderer can be made here (" << screenDrawingPath() << ")";
    }
    drawSharpPicture();
    presentFrame();
    Picture frame = readPicture();
    Window shown;
    ASSERT_TRUE(readShownWindow(shown.pixels, shown.w, shown.h)) << name;
    closeWindow(matchWindow);
    ASSERT_EQ(shown.w, c.w) << name;
    ASSERT_EQ(shown.h, c.h) << name;
    long lit = 0, notSea = 0, off = 0;
    for (int y = 0; y < c.h; y++)
      for (int x = 0; x < c.w; x++) {
        bool nearEdge = x >= c.x - 1 && x <= c.x + c.areaW && y >= c.y - 1 && y <= c.y + c.areaH;
        bool inside = x > c.x && x < c.x + c.areaW - 1 && y > c.y && y < c.y + c.areaH - 1;
        if (!nearEdge) lit += shown.at(x, y) != 0;
        if (inside && (x - c.x) * 1680 / c.areaW > 1000) notSea += shown.at(x, y) != unsigned(seaBlue);
        if (!inside || c.multiple < 2) continue;
        int fx = (x - c.x) / c.multiple, fy = (y - c.y) / c.multiple;
        unsigned want = static_cast<unsigned>(frame.channel(fx, fy, 0) << 16 | frame.channel(fx, fy, 1) << 8 |
                                              frame.channel(fx, fy, 2));
        off += shown.at(x, y) != want;
      }
    EXPECT_EQ(lit, 0) << name << ": pixels around the frame not black";
    EXPECT_EQ(notSea, 0) << name << ": the plain sea of the frame's right part is not sea blue";
    EXPECT_EQ(off, 0) << name << ": window pixels that are not their frame pixel's square";
  }
  keepCpuGlRenderer(0);
}

}  // namespace
