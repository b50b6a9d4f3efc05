// The head-up display on a headless match screen: labels and bars read
// back as pixels, the outcome of a match and the survival respawn.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/hud.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "sim/cannons.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// The colour of the result and counter texts in the references below.
constexpr int darkGrey = 0x2C2C36;

// Reads back the screen when constructed. at returns -1 outside the picture, so boxes that reach
// past an edge compare equal there instead of reading out of bounds.
struct Frame {
  std::string rgb;
  int w = 0, h = 0;
  Frame() { readScreenPixels(rgb, w, h); }
  int at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return -1;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgb[(y * w + x) * 3]);
    return p[0] << 16 | p[1] << 8 | p[2];
  }
  // Pixels of a box that differ between two frames.
  int differences(const Frame& other, int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (at(x, y) != other.at(x, y)) count++;
    return count;
  }
  // A pixel outside the picture reads -1 and so counts as not sea.
  int notSea(int x0, int y0, int x1, int y1) const {
    int count = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
        if (at(x, y) != seaBlue) count++;
    return count;
  }
};

// First column and length of the run of a colour within a row.
struct ColourRun {
  int first = -1, length = 0;
};
// Counts every pixel of the colour in [x0, x1), not only a connected run. A gap inside a bar would
// still add to the length.
ColourRun runOf(const Frame& f, int row, int x0, int x1, int rgb) {
  ColourRun r;
  for (int x = x0; x < x1; x++)
    if (f.at(x, row) == rgb) {
      if (r.first < 0) r.first = x;
      r.length++;
    }
  return r;
}

ShipClass makeClass(float health, float cannons) {
  ShipClass c{};
  c.name = "Fregatte";
  c.Health = health;
  c.Kanonenanzahl = cannons;
  return c;
}

// A floating ship facing 90 with health 100 and 5 cannons loaded per side, which is full for the
// first class (health 100, 10 cannons). Its sinkCounter is 100; the outcome tests use 0 to mean
// the ship is gone.
Ship shipAt(double x, double y, int classIndex = 0) {
  Ship s{};
  s.x = x;
  s.y = y;
  s.heading = 90;
  s.health = 100;
  s.sinkCounter = 100;
  s.classIndex = classIndex;
  s.loadedLeft = s.loadedRight = 5;
  return s;
}

// The HUD alone on a plain sea, read back.
Frame hudFrame() {
  clearScreen(seaBlue);
  drawHud();
  return Frame();
}

struct Text {
  int x, y;
  std::string text;
  int font, rgb;
};
// Reference text drawn with the same calls and a transparent background. A font of 0 keeps the
// font currently set.
Frame textFrame(const std::vector<Text>& texts) {
  clearScreen(seaBlue);
  beginDrawing();
  setTextTransparent(1);
  for (const Text& t : texts) {
    if (t.font != 0) setFont(t.font);
    drawText(t.x, t.y, t.text, t.rgb);
  }
  endDrawing();
  return Frame();
}

class HudTest : public ::testing::Test {
 protected:
  // The sprites are set up once per process through the static initialiser. Every test gets its
  // own 1680x1050 window 5 and three classes with health 100, 150 and 200.
  void SetUp() override {
    static bool started = [] {
      initSprites();
      initTransformableSprites();
      return true;
    }();
    (void)started;
    resetGameState();
    seedRandom(3);
    ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
    ASSERT_NE(openGameScreen(5, 1680, 1050), 0);
    fontSmall = loadFont(1, "Arial", 12, 0);
    fontLarge = loadFont(2, "Arial", 50, 0);
    shipClasses = {makeClass(100, 10), makeClass(150, 12), makeClass(200, 14)};
    gameMode = 1;
    difficulty = 2;
    localPlayers = 1;
  }
  void TearDown() override {
    if (windowExists(5)) closeWindow(5);
  }
  // Does the label row over ship i read exactly this text?
  bool labelReads(int i, const std::string& text) {
    Frame hud = hudFrame();
    int x = roundEven(ships[i].x + 37), y = roundEven(ships[i].y - 33);
    Frame ref = textFrame({{x, y, text, 0, 0xFFFFFF}});
    return hud.differences(ref, 0, y, 1680, roundEven(ships[i].y - 18)) == 0;
  }
};

// Computer ships are numbered from 1 after the local players. Difficulty 2 reads Mittel and 3
// reads Schwer, while an unknown 7 leaves the name after the dash empty.
TEST_F(HudTest, LabelsNameThePlayersAndTheComputerShips) {
  ships = {shipAt(200, 200), shipAt(800, 500)};
  EXPECT_TRUE(labelReads(0, "Spieler 1"));
  EXPECT_TRUE(labelReads(1, "CPU 1 - Mittel"));
  EXPECT_FALSE(labelReads(1, "CPU 2 - Mittel"));  // the comparison does tell them apart
  difficulty = 7;
  EXPECT_TRUE(labelReads(1, "CPU 1 - "));
  difficulty = 3;
  localPlayers = 2;
  ships = {shipAt(200, 200), shipAt(800, 500), shipAt(400, 800)};
  EXPECT_TRUE(labelReads(1, "Spieler 2"));
  EXPECT_TRUE(labelReads(2, "CPU 1 - Schwer"));
}

TEST_F(HudTest, OnALanServerTheRemotePlayerIsSpieler2AndCpuNumbersCountOn) {
  // On a LAN server the ship after the single local player is the remote Spieler 2, so the first
  // computer ship is already "CPU 2". Difficulty 1 reads Leicht.
  netRole = 1;
  difficulty = 1;
  ships = {shipAt(200, 200), shipAt(800, 400), shipAt(400, 600)};
  EXPECT_TRUE(labelReads(0, "Spieler 1"));
  EXPECT_TRUE(labelReads(1, "Spieler 2"));
  EXPECT_TRUE(labelReads(2, "CPU 2 - Leicht"));
}

// For a ship at (300, 500), the green health bar lies on row 489 from x 338, 73 pixels when full.
// The cannon bars lie on row 504, the left from 338 and the right from 376, each 35 when full.
// Half health gives 73 * 0.5 = 36.5, drawn as 36, and 2.5 of 5 cannons gives 17.5, drawn as 18. A
// partly loaded left side starts further right, at 356.
TEST_F(HudTest, BarWidthsFollowHealthAndLoadedCannons) {
  struct Case {
    float health, left, right;
    int greenFirst, green, leftFirst, left_, rightFirst, right_;
  } cases[] = {
      {100, 5, 5, 338, 73, 338, 35, 376, 35},    // full: bars end at x+73 and x+111
      {50, 0, 2.5f, 338, 36, -1, 0, 376, 18},    // 36.5 and 17.5 round to even
      {-20, 2.5f, 0, -1, 0, 356, 18, -1, 0},     // below zero health: empty bar
      {10, -0.4f, -0.3f, 338, 7, -1, 0, -1, 0},  // over-fired sides show empty
  };
  for (const Case& c : cases) {
    ships = {shipAt(300, 500)};
    ships[0].health = c.health;
    ships[0].loadedLeft = c.left;
    ships[0].loadedRight = c.right;
    Frame f = hudFrame();
    ColourRun green = runOf(f, 500 - 11, 250, 450, 0x00FF00);
    EXPECT_EQ(green.first, c.greenFirst) << c.health;
    EXPECT_EQ(green.length, c.green) << c.health;
    ColourRun left = runOf(f, 504, 250, 375, 0xFF0000);
    EXPECT_EQ(left.first, c.leftFirst) << c.left;
    EXPECT_EQ(left.length, c.left_) << c.left;
    ColourRun right = runOf(f, 504, 375, 450, 0xFF0000);
    EXPECT_EQ(right.first, c.rightFirst) << c.right;
    EXPECT_EQ(right.length, c.right_) << c.right;
    EXPECT_EQ(f.at(337, 489), 0xFFFFFF);  // the frames stay
    EXPECT_EQ(f.at(411, 504), 0xFFFFFF);
  }
}

TEST_F(HudTest, ZeroHealthOrCannonsInTheClassDrawEmptyBars) {
  // A class with zero health and zero cannons gives empty bars without failing, and the white
  // frame is still drawn.
  shipClasses = {makeClass(0, 0)};
  ships = {shipAt(300, 500)};
  Frame f = hudFrame();
  EXPECT_EQ(runOf(f, 489, 250, 450, 0x00FF00).length, 0);
  EXPECT_EQ(runOf(f, 504, 250, 450, 0xFF0000).length, 0);
  EXPECT_EQ(f.at(337, 489), 0xFFFFFF);
  ships[0].classIndex = 5;  // no such class: nothing to show, nothing breaks
  f = hudFrame();
  EXPECT_EQ(f.notSea(250, 400, 500, 560), 0);
}

TEST_F(HudTest, SunkShipHasNoLabelOrBarsButABurningOneKeepsThem) {
  // A burning ship (health 0, sinkCounter 40) still has something drawn around it but no green in
  // its health bar. Once it is marked sunk with a sinkCounter of 0, nothing is drawn there at all.
  gameMode = 0;  // no result text in the middle
  ships = {shipAt(300, 500), shipAt(900, 500)};
  ships[1].health = 0;
  ships[1].sinkCounter = 40;
  Frame f = hudFrame();
  EXPECT_GT(f.notSea(900, 440, 1050, 520), 0);
  EXPECT_EQ(runOf(f, 489, 850, 1050, 0x00FF00).length, 0);
  ships[1].sunk = 1;
  ships[1].sinkCounter = 0;
  f = hudFrame();
  EXPECT_EQ(f.notSea(850, 400, 1100, 560), 0);
}

// The first localPlayers ships are the players, and on a server the next ship is the remote
// player. A sinkCounter of 0 counts as gone. When every computer ship is gone and a player floats,
// the player wins; when every player is gone, the player loses; both at once give Double Kill. Two
// players with no computer ship get "Player n Wins!". matchOver is set exactly when a result is
// shown.
TEST_F(HudTest, DeathmatchOutcomes) {
  struct Case {
    int players, role;
    std::vector<int> sinkCounters;
    std::string result;
  } cases[] = {
      {2, 0, {100, 100}, ""},
      {2, 0, {100, 0}, "Player 1 Wins!"},
      {2, 0, {0, 100}, "Player 2 Wins!"},
      {2, 0, {0, 0}, "Double Kill!"},
      {1, 0, {100, 0, 50}, ""},  // the last enemy still burns
      {1, 0, {100, 0, 0}, "You Win!"},
      {1, 0, {0, 0, 50}, "You Lose!"},
      {1, 0, {0, 0, 0}, "Double Kill!"},
      {2, 0, {0, 100, 0}, "You Win!"},
      {2, 0, {0, 100, 100}, ""},
      {2, 0, {0, 0, 100}, "You Lose!"},
      {1, 1, {100, 0, 100}, ""},  // the remote player sank, the computer ship lives
      {1, 1, {100, 100, 0}, "You Win!"},
      {1, 0, {0}, ""},  // a table of one ship has no outcome
  };
  for (const Case& c : cases) {
    localPlayers = static_cast<int8_t>(c.players);
    netRole = static_cast<int8_t>(c.role);
    matchOver = 0;
    ships.clear();
    for (size_t i = 0; i < c.sinkCounters.size(); i++) {
      ships.push_back(shipAt(100 + 250.0 * i, 100));
      ships.back().sinkCounter = c.sinkCounters[i];
    }
    drawHud();
    EXPECT_EQ(lastHudResult(), c.result) << c.players << " " << c.sinkCounters.size();
    EXPECT_EQ(matchOver, c.result.empty() ? 0 : 1);
  }
  gameMode = 0;  // a LAN match without a local mode has no outcome
  matchOver = 0;
  drawHud();
  EXPECT_EQ(matchOver, 0);
}

// With both ships afloat the middle stays sea. The result is centred on (840, 525), half of
// 1680x1050, using half the large font's measured width and height.
TEST_F(HudTest, ResultIsDrawnCentredAndChosenAnewEachFrame) {
  ships = {shipAt(100, 100), shipAt(1400, 800)};
  Frame f = hudFrame();
  EXPECT_EQ(f.notSea(500, 400, 1180, 650), 0);
  ships[1].sinkCounter = 0;
  f = hudFrame();
  EXPECT_EQ(lastHudResult(), "You Win!");
  int w = 0, h = 0;
  beginDrawing();
  setFont(fontLarge);
  w = textWidth("You Win!");
  h = textHeight("You Win!");
  endDrawing();
  Frame ref = textFrame({{840 - w / 2, 525 - h / 2, "You Win!", fontLarge, darkGrey}});
  EXPECT_GT(ref.notSea(500, 400, 1180, 650), 0);
  EXPECT_EQ(f.differences(ref, 500, 400, 1180, 650), 0);
  // A last ball sinks the player: the result turns into a double kill.
  ships[0].sinkCounter = 0;
  // The result is chosen again on every frame, so a later loss of the player turns the win into
  // Double Kill.
  drawHud();
  EXPECT_EQ(lastHudResult(), "Double Kill!");
  EXPECT_EQ(matchOver, 1);
}

// Eight rounds with seed 3 draw several random respawns. Each sunk enemy in slot 1 gets a class
// from the three, full health and half its class's cannons per side. Its counter rises by one and
// a countdown of 3 starts, but its heading and burn sprite are kept. It then waits at x -400 or
// 1880, or at y -400 or 1450.
TEST_F(HudTest, SurvivalSendsInTheNextEnemyFromBeyondAnEdge) {
  gameMode = 2;
  enemyCounter = 4;
  for (int round = 0; round < 8; round++) {
    ships = {shipAt(800, 500), shipAt(300, 300, 0)};
    Ship& enemy = ships[1];
    enemy.health = -3;
    enemy.sinkCounter = 0;
    enemy.sunk = 1;
    enemy.heading = 123;
    enemy.speed = 2.5;
    enemy.burnSpriteA = 77;
    enemy.burnSprite = 78;
    countdown = 0;
    int before = enemyCounter;
    drawHud();
    EXPECT_EQ(enemyCounter, before + 1);
    EXPECT_EQ(countdown, 3);
    EXPECT_EQ(matchOver, 0);
    ASSERT_GE(enemy.classIndex, 0);
    ASSERT_LT(enemy.classIndex, 3);
    const ShipClass& cls = shipClasses[enemy.classIndex];
    EXPECT_FLOAT_EQ(enemy.health, cls.Health);
    EXPECT_FLOAT_EQ(enemy.loadedLeft, cls.Kanonenanzahl / 2);
    EXPECT_FLOAT_EQ(enemy.loadedRight, cls.Kanonenanzahl / 2);
    EXPECT_EQ(enemy.sinkCounter, 100);
    EXPECT_EQ(enemy.sunk, 0);
    EXPECT_EQ(enemy.speed, 0);
    EXPECT_EQ(enemy.heading, 123);
    EXPECT_EQ(enemy.burnSprite, 77);
    // Beyond an edge now, at the opposite edge after the next upkeep.
    double x = enemy.x, y = enemy.y;
    bool beyond = x == -400 || x == 1880 || y == -400 || y == 1450;
    EXPECT_TRUE(beyond) << x << "," << y;
    // The next upkeep moves the waiting enemy in from the opposite side: -400 to 975 or 1605, and
    // 1450 or 1880 to -75.
    resolveHits();
    if (y == -400) { EXPECT_EQ(enemy.y, 975); }
    if (y == 1450) { EXPECT_EQ(enemy.y, -75); }
    if (x == -400) { EXPECT_EQ(enemy.x, 1605); }
    if (x == 1880) { EXPECT_EQ(enemy.x, -75); }
    // Present again: no second respawn in the next frame.
    drawHud();
    EXPECT_EQ(enemyCounter, before + 1);
  }
}

TEST_F(HudTest, SurvivalCounterInTheCornerReadsTheNewCount) {
  gameMode = 2;
  enemyCounter = 6;
  ships = {shipAt(800, 500), shipAt(900, 300)};
  ships[1].sinkCounter = 0;
  drawHud();  // respawn: counter 7, enemy beyond the edge
  // With the player's label hidden and the new enemy beyond the edge, the corner counter is the
  // only thing drawn, so the whole screen can be compared.
  ships[0].sunk = 1;  // hide the player's label for the comparison
  Frame hud = hudFrame();
  Frame ref = textFrame({{0, 0, "Enemy Counter: 7", fontSmall, darkGrey}});
  EXPECT_GT(ref.notSea(0, 0, 300, 40), 0);
  EXPECT_EQ(hud.differences(ref, 0, 0, 1680, 1050), 0);
}

TEST_F(HudTest, SurvivalKilledShowsTheCountUnderTheResult) {
  gameMode = 2;
  enemyCounter = 12;
  ships = {shipAt(800, 500), shipAt(-400, 300)};  // enemy present, out of sight
  ships[0].sinkCounter = 0;
  ships[0].sunk = 1;
  Frame hud = hudFrame();
  EXPECT_EQ(matchOver, 1);
  EXPECT_EQ(lastHudResult(), "You were killed!");
  beginDrawing();
  setFont(fontLarge);
  std::string result = "You were killed!", counter = "Enemy Counter: 12";
  int rw = textWidth(result), rh = textHeight(result);
  int cw = textWidth(counter), ch = textHeight(counter);
  endDrawing();
  // The corner counter, the count in the large font just below the middle, and the result just
  // above it. The player's loss does not raise the count.
  Frame ref = textFrame({{0, 0, counter, fontSmall, darkGrey},
                         {840 - cw / 2, 525 + ch / 2, counter, fontLarge, darkGrey},
                         {840 - rw / 2, 525 - rh / 2, result, fontLarge, darkGrey}});
  EXPECT_EQ(hud.differences(ref, 0, 0, 1680, 1050), 0);
  EXPECT_EQ(enemyCounter, 12);
}

TEST_F(HudTest, NoScreenMeansNoOutcomeAndNoRespawn) {
  gameMode = 2;
  enemyCounter = 2;
  ships = {shipAt(800, 500), shipAt(300, 300)};
  ships[0].sinkCounter = 0;
  ships[1].sinkCounter = 0;
  // Without the match window drawHud changes no outcome, counter or countdown.
  closeWindow(5);
  drawHud();
  EXPECT_EQ(enemyCounter, 2);
  EXPECT_EQ(matchOver, 0);
  EXPECT_EQ(countdown, 0);
}

TEST_F(HudTest, SurvivalWithoutAnEnemySlotDoesNotCount) {
  gameMode = 2;
  // A survival match with only the player's ship has no enemy slot to refill, so the counter stays
  // at 0.
  ships = {shipAt(800, 500)};
  drawHud();
  EXPECT_EQ(enemyCounter, 0);
  EXPECT_EQ(matchOver, 0);
}

}  // namespace
