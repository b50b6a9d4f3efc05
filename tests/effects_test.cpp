// Wake bubbles, the fading of splashes and hit effects, and the drawing
// pass that burns sinking ships down, on a headless match screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/assets.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "sim/cannons.h"
#include "sim/effects.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Builds an afloat ship. One drawing pass leaves sinkCounter 100 unchanged while health is 100,
// but counts it down to 99 when health is 0.
Ship shipAt(double x, double y) {
  Ship s{};
  s.x = x;
  s.y = y;
  s.heading = 90;
  s.health = 100;
  s.sinkCounter = 100;
  return s;
}

// The current frame, read back once.
struct Frame {
  std::string rgb;
  int w = 0, h = 0;
  Frame() { readScreenPixels(rgb, w, h); }
  // Returns -1 outside the frame. In changedPixels an off-screen pixel therefore counts as
  // changed, and in the two-ship comparison it differs from any on-screen pixel.
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    // Each pixel is three bytes, row after row. With w 1680, pixel (2, 1) starts at byte (1 * 1680
    // + 2) * 3 = 5046. The bytes are read unsigned so values above 127 pack into 0xRRGGBB without
    // sign bits.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgb[(y * w + x) * 3]);
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

// Pixels of a box that differ from sea blue.
int changedPixels(int x0, int y0, int x1, int y1) {
  Frame f;
  int count = 0;
  for (int y = y0; y < y1; y++)
    for (int x = x0; x < x1; x++)
      if (f.at(x, y) != seaBlue) count++;
  return count;
}

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The sprite tables are filled once per test process, because the lambda runs only on the
    // first SetUp.
    static bool started = [] {
      initSprites();
      initTransformableSprites();
      return true;
    }();
    (void)started;
    // Each test starts from fresh state and seed 5, so random wake positions repeat between runs.
    // Window 5 is closed in TearDown so the next SetUp can open it again.
    resetGameState();
    seedRandom(5);
    ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
    ASSERT_NE(openGameScreen(5, 1680, 1050), 0);
    // This is the only class, at index 0. Ships built from Ship{} use it, and any other classIndex
    // names no class.
    ShipClass c{};
    c.name = "Fregatte";
    c.Health = 100;
    c.Kanonenanzahl = 10;
    shipClasses = {c};
    ships.clear();
  }
  void TearDown() override { closeWindow(5); }
};

TEST_F(EffectsTest, EffectLifetimesAndFirstOpacity) {
  loadMatchGraphics();
  // Water effects lose 1 life per pass and hit effects lose 4, and a pass that leaves life at 4 or
  // less removes the effect. Water born at 80 records 79 down to 4, which is 76 passes; a hit born
  // at 160 records 156, 152 … 4, which is 39 passes.
  struct Case {
    bool water;
    int born, draws, first;
  } cases[] = {{true, 80, 76, 79}, {true, 100, 96, 99}, {false, 160, 39, 156}};
  for (const Case& c : cases) {
    // list refers to one of the two global lists; clearing both leaves only the effect under test
    // to draw.
    std::vector<Effect>& list = c.water ? waterEffects : hitEffects;
    waterEffects.clear();
    hitEffects.clear();
    list = {Effect{300, 300, c.born}};
    std::vector<int> drawn;  // life right after each draw
    int step = c.water ? 1 : 4;
    for (int frame = 0; frame < 300 && !list.empty(); frame++) {
      int before = list[0].life;
      drawShipsAndEffects();
      drawn.push_back(before - step);  // every pass with life > 0 draws once
      // The last pass removes the effect, so its life is compared only while it is still listed.
      if (!list.empty()) {
        EXPECT_EQ(list[0].life, before - step);
      }
    }
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(static_cast<int>(drawn.size()), c.draws) << c.born;
    EXPECT_EQ(drawn.front(), c.first) << c.born;
    EXPECT_EQ(drawn.back(), 4) << c.born;
  }
}

TEST_F(EffectsTest, EffectsWithoutLifeAreRemovedUndrawn) {
  // Water lives 0 and -3 drop to -1 and -4 and go, while 6 becomes 5 and stays. Hit life 8 becomes
  // 4 and goes, while 9 becomes 5 and stays.
  waterEffects = {Effect{10, 10, 0}, Effect{20, 20, 6}, Effect{30, 30, -3}};
  hitEffects = {Effect{10, 10, 8}, Effect{20, 20, 9}};
  drawShipsAndEffects();
  ASSERT_EQ(waterEffects.size(), 1u);
  EXPECT_EQ(waterEffects[0].life, 5);
  ASSERT_EQ(hitEffects.size(), 1u);
  EXPECT_EQ(hitEffects[0].life, 5);
}

// The cases show the wake thresholds: speed 0.05 spawns nothing while 0.06 does, and sinkCounter 2
// still spawns while 1 and 0 do not.
TEST_F(EffectsTest, WakeOnlyBehindMovingAfloatShips) {
  struct Case {
    double speed;
    int sinkCounter;
    bool wake;
  } cases[] = {{0.05, 100, false}, {0.06, 100, true}, {-0.01, 100, false},
               {3, 2, true},       {3, 1, false},     {3, 0, false}};
  for (const Case& c : cases) {
    waterEffects.clear();
    ships = {shipAt(400, 300)};
    ships[0].speed = c.speed;
    ships[0].sinkCounter = c.sinkCounter;
    spawnWake(0);
    EXPECT_EQ(waterEffects.size(), c.wake ? 1u : 0u) << c.speed << " " << c.sinkCounter;
  }
  spawnWake(5);  // no such ship
  EXPECT_EQ(waterEffects.size(), 0u);
}

// The bounds place the centre at 463, 363, which is 63 right of and below x, y. Heading 90 gives
// 463 - 50 = 413 with y at 363 ± 12; heading 180 gives y 313 and heading 360 gives y 413. Forty
// draws cover the spread, and every new bubble has life 100.
TEST_F(EffectsTest, WakeBubbleLiesBehindTheCentreWithinTwelvePixels) {
  struct Case {
    double heading;
    int minX, maxX, minY, maxY;
  } cases[] = {
      {90, 413, 413, 351, 375},   // sailing right: 50 behind is to the left
      {180, 451, 475, 313, 313},  // sailing down: bubble above the centre
      {360, 451, 475, 413, 413},  // sailing up: bubble below
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 40; i++) {
      waterEffects.clear();
      ships = {shipAt(400, 300)};
      ships[0].heading = c.heading;
      ships[0].speed = 2;
      spawnWake(0);
      ASSERT_EQ(waterEffects.size(), 1u);
      const Effect& e = waterEffects[0];
      EXPECT_EQ(e.life, 100);
      EXPECT_GE(e.x, c.minX) << c.heading;
      EXPECT_LE(e.x, c.maxX) << c.heading;
      EXPECT_GE(e.y, c.minY) << c.heading;
      EXPECT_LE(e.y, c.maxY) << c.heading;
    }
  }
}

TEST_F(EffectsTest, SinkingShipBurnsHundredFramesThenIsSunkAtTheNextUpkeep) {
  ships = {shipAt(400, 300)};
  // Health 0.5 is enough for the drawing pass to count sinkCounter down one per frame, so the loop
  // ends after exactly 100 frames.
  ships[0].health = 0.5f;
  // Graphics are loaded after the ship list is set, because loading gives each listed ship its
  // sprite.
  loadMatchGraphics();
  ASSERT_NE(ships[0].shipSprite, 0);
  int frames = 0;
  while (ships[0].sinkCounter > 0 && frames < 200) {
    clearScreen(seaBlue);
    drawShipsAndEffects();
    frames++;
    // Still drawn in the frame in which the counter reaches 0.
    EXPECT_GT(changedPixels(400, 300, 550, 450), 0) << frames;
    if (ships[0].sinkCounter > 0) {
      // While the counter is above 0, resolveHits leaves the ship unsunk; only the call after it
      // reaches 0 sets sunk.
      resolveHits();
      EXPECT_EQ(ships[0].sunk, 0);
    }
  }
  EXPECT_EQ(frames, 100);
  EXPECT_EQ(ships[0].sunk, 0);
  resolveHits();
  EXPECT_EQ(ships[0].sunk, 1);
  clearScreen(seaBlue);
  drawShipsAndEffects();
  EXPECT_EQ(changedPixels(400, 300, 550, 450), 0);
  EXPECT_EQ(ships[0].sinkCounter, 0);
}

TEST_F(EffectsTest, HealthyShipIsDrawnButNotBurning) {
  ships = {shipAt(400, 300), shipAt(900, 300)};
  ships[1].health = 0;
  loadMatchGraphics();
  // Both ships get the same burn frame, so any difference can only come from drawing it on the
  // ship with health 0.
  for (Ship& s : ships) s.burnSprite = s.burnSpriteA;
  clearScreen(seaBlue);
  drawShipsAndEffects();
  EXPECT_EQ(ships[0].sinkCounter, 100);
  EXPECT_EQ(ships[1].sinkCounter, 99);
  EXPECT_GT(changedPixels(400, 300, 550, 450), 0);
  // The burning frame lies over the ship: the two ships look different.
  Frame f;
  int differ = 0;
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 150; x++)
      if (f.at(400 + x, 300 + y) != f.at(900 + x, 300 + y)) differ++;
  EXPECT_GT(differ, 0);
}

TEST_F(EffectsTest, WaterEffectsAddLightAndHitEffectsCoverTheSea) {
  loadMatchGraphics();
  ASSERT_NE(waterSprite1, 0);
  ASSERT_NE(debrisSprite1, 0);
  int ww = spriteWidth(waterPicture1), wh = spriteHeight(waterPicture1);
  clearScreen(seaBlue);
  waterEffects = {Effect{200, 200, 100}};
  drawShipsAndEffects();
  // Additive: no channel of the sea gets darker, and something brightens.
  Frame f;
  int brighter = 0, darker = 0;
  for (int y = 0; y < wh; y++)
    for (int x = 0; x < ww; x++) {
      int p = f.at(200 + x, 200 + y);
      // Each channel has its own lower bound. Additive drawing can only raise a channel, so a
      // channel below its bound counts as darker.
      if ((p >> 16) < 1 || (p >> 8 & 255) < 119 || (p & 255) < 254) darker++;
      if (p != seaBlue) brighter++;
    }
  EXPECT_EQ(darker, 0);
  EXPECT_GT(brighter, 0);
  waterEffects.clear();
  clearScreen(seaBlue);
  hitEffects = {Effect{600, 200, 160}};
  drawShipsAndEffects();
  int dw = spriteWidth(debrisPicture1), dh = spriteHeight(debrisPicture1);
  EXPECT_GT(changedPixels(600, 200, 600 + dw, 200 + dh), 0);
}

TEST_F(EffectsTest, ShipsWithoutPicturesOrClassStillSink) {
  ships = {shipAt(400, 300)};
  // Class 9 lies outside the one-class table, so no sprite is loaded; the pass still counts the
  // ship's sinkCounter down.
  ships[0].classIndex = 9;
  ships[0].health = 0;
  loadMatchGraphics();
  EXPECT_EQ(ships[0].shipSprite, 0);
  drawShipsAndEffects();
  EXPECT_EQ(ships[0].sinkCounter, 99);
}

}  // namespace
