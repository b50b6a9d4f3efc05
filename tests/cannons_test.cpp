// Broadsides, cannonball flight and the hit test, with the real generated
// ball and circle pictures on a headless match screen.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/assets.h"
#include "game/embedded.h"
#include "platform/screen/screen.h"
#include "platform/sound/sound.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "sim/cannons.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// All fields not set here stay zero. Schusstempo becomes a side's cooldown after it fires; the
// default 10 gives the cooldown of 10 checked below.
ShipClass makeClass(float schaden, int reichweite, float schusstempo = 10) {
  ShipClass c{};
  c.name = "Fregatte";
  c.Health = 100;
  c.Kanonenanzahl = 10;
  c.Schusstempo = schusstempo;
  c.Schaden = schaden;
  c.Reichweite = reichweite;
  return c;
}

// Heading 90 puts the bow to the right. Each side has 5 balls loaded, and a sinkCounter of 100
// keeps the ship afloat during the upkeep.
Ship shipAt(double x, double y, int classIndex) {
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

class CannonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Sprites and sounds are set up once for the whole program; each test then gets fresh state
    // and a new window.
    static bool started = [] {
      initSprites();
      initTransformableSprites();
      initSound();  // the dummy audio driver
      loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize);
      loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize);
      return true;
    }();
    (void)started;
    resetGameState();
    // The fixed seed makes each ball's random place along the hull the same on every run.
    seedRandom(11);
    ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
    ASSERT_NE(openGameScreen(5, 1680, 1050), 0);
    // The Schaden values 10, 7 and 3 are all different, so the damage a ship takes shows which
    // class fired the ball.
    shipClasses = {makeClass(10, 700), makeClass(7, 700), makeClass(3, 700)};
    ships.clear();
  }
  void TearDown() override { closeWindow(5); }

  void loadPictures() {
    loadMatchGraphics();
    // The hit test depends on these pictures, so a test stops at once if either one failed to
    // load.
    ASSERT_NE(shotPicture, 0);
    ASSERT_NE(circlePicture, 0);
  }
  // A ball whose picture is centred on ship j's centre.
  Shot ballOn(int j, int owner) {
    Shot s{};
    // The +75 is the centre of the ship's picture; subtracting half the ball picture's size puts
    // the ball picture's centre there.
    s.x = s.startX = ships[j].x + 75 - spriteWidth(shotPicture) / 2;
    s.y = s.startY = ships[j].y + 75 - spriteHeight(shotPicture) / 2;
    s.speed = 7;
    s.heading = 90;
    s.owner = static_cast<int8_t>(owner);
    return s;
  }
};

TEST_F(CannonsTest, LoadedCountRoundsHalfToEvenBeforeFiring) {
  struct Case {
    float loaded;
    bool fires;
  } cases[] = {{0.5f, false}, {0.6f, true}, {1.5f, true}, {0.4f, false}, {-0.4f, false}, {2.5f, true}};
  for (const Case& c : cases) {
    ships = {shipAt(300, 300, 0)};
    shots.clear();
    ships[0].loadedLeft = c.loaded;
    fireCannon(0, 1);
    EXPECT_EQ(shots.size(), c.fires ? 1u : 0u) << c.loaded;
    // A shot takes 1 from the unrounded value, so 0.6 becomes -0.4. The cooldown becomes the
    // class's Schusstempo of 10.
    EXPECT_FLOAT_EQ(ships[0].loadedLeft, c.fires ? c.loaded - 1 : c.loaded) << c.loaded;
    EXPECT_FLOAT_EQ(ships[0].cooldownLeft, c.fires ? 10 : 0) << c.loaded;
  }
}

TEST_F(CannonsTest, SideFiresOneBallOutOfThatSide) {
  loadPictures();
  soundAvailable = 1;
  int sounds = soundPlayCount(shotSound);
  ships = {shipAt(300, 400, 0)};  // heading 90: bow to the right
  fireCannon(0, 1);
  fireCannon(0, 1);  // cooling down
  ASSERT_EQ(shots.size(), 1u);
  const Shot& left = shots[0];
  EXPECT_DOUBLE_EQ(left.heading, 0);  // 90 - 90: straight up
  EXPECT_DOUBLE_EQ(left.speed, 7);
  EXPECT_EQ(left.owner, 0);
  EXPECT_GE(left.x, 300 + 75 - 50);  // somewhere along the hull
  EXPECT_LE(left.x, 300 + 75 + 50);
  // Only x is spread along the hull. y lies exactly on the centre line for a ship with heading 90.
  EXPECT_NEAR(left.y, 400 + 75, 1e-3);
  EXPECT_EQ(left.startX, left.x);
  EXPECT_EQ(soundPlayCount(shotSound), sounds + 1);
  EXPECT_FLOAT_EQ(ships[0].loadedLeft, 4);
  EXPECT_FLOAT_EQ(ships[0].loadedRight, 5);

  soundAvailable = 0;
  // The right side keeps its own cooldown, so it fires in the same frame as the left. With
  // soundAvailable at 0 it still fires, but plays no sound.
  fireCannon(0, 2);
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_DOUBLE_EQ(shots[1].heading, 180);  // 90 + 90: straight down
  EXPECT_EQ(soundPlayCount(shotSound), sounds + 1);  // silent without sound
}

TEST_F(CannonsTest, CooldownOfFractionalSchusstempoEndsBelowZeroAndFiresAgain) {
  struct Case {
    float schusstempo;
    int framesBetweenShots;
  } cases[] = {{3, 3}, {2.5f, 3}, {0.4f, 1}};
  for (const Case& c : cases) {
    shipClasses[0].Schusstempo = c.schusstempo;
    ships = {shipAt(300, 300, 0)};
    shots.clear();
    std::vector<int> fired;
    for (int frame = 0; frame < 12; frame++) {
      // The control step: count down while above 0, then the held key fires.
      if (ships[0].cooldownLeft > 0) ships[0].cooldownLeft -= 1;
      size_t before = shots.size();
      fireCannon(0, 1);
      if (shots.size() > before) fired.push_back(frame);
    }
    ASSERT_GE(fired.size(), 3u) << c.schusstempo;
    EXPECT_EQ(fired[1] - fired[0], c.framesBetweenShots) << c.schusstempo;
    EXPECT_EQ(fired[2] - fired[1], c.framesBetweenShots) << c.schusstempo;
  }
}

TEST_F(CannonsTest, BallSplashesOnceBeyondItsOwnersRange) {
  struct Case {
    int range;
    int splashFrame;
  } cases[] = {{700, 101}, {0, 1}, {7, 2}};
  for (const Case& c : cases) {
    shipClasses[1].Reichweite = c.range;
    ships = {shipAt(100, 100, 0), shipAt(100, 300, 1)};
    shots.clear();
    waterEffects.clear();
    Shot s{};
    s.x = s.startX = 200.25;
    s.y = s.startY = 520;
    s.speed = 7;
    s.heading = 90;
    s.owner = 1;
    shots.push_back(s);
    int frame = 0;
    while (!shots.empty() && frame < 400) {
      frame++;
      updateCannonballs();
    }
    EXPECT_EQ(frame, c.splashFrame) << c.range;
    ASSERT_EQ(waterEffects.size(), 1u) << c.range;
    double endX = 200.25 + 7.0 * c.splashFrame;
    // The splash is placed at the ball's position minus 12, rounded half to even: y is 520 − 12 =
    // 508.
    EXPECT_EQ(waterEffects[0].x, roundEven(endX - 12)) << c.range;
    EXPECT_EQ(waterEffects[0].y, 508) << c.range;
    EXPECT_EQ(waterEffects[0].life, 80);
  }
}

TEST_F(CannonsTest, BallLeavingTheBandVanishesWithoutSplash) {
  ships = {shipAt(100, 100, 0)};
  shipClasses[0].Reichweite = 100000;
  struct Case {
    double x, y, heading;
  } cases[] = {{1875, 500, 90}, {-195, 500, 270}, {800, -195, 0}, {800, 1245, 180}};
  for (const Case& c : cases) {
    shots.clear();
    Shot s{};
    s.x = s.startX = c.x;
    s.y = s.startY = c.y;
    s.speed = 7;
    s.heading = c.heading;
    shots.push_back(s);
    updateCannonballs();  // still inside: drawn and moved out
    EXPECT_EQ(shots.size(), 1u);
    updateCannonballs();
    EXPECT_TRUE(shots.empty());
  }
  EXPECT_TRUE(waterEffects.empty());
}

TEST_F(CannonsTest, ComputerBallPassesThroughComputerShipAndHitsTheNextTarget) {
  loadPictures();
  localPlayers = 1;
  ships = {shipAt(200, 400, 0), shipAt(100, 100, 1), shipAt(1000, 400, 2)};
  // A ball of computer ship 1 on computer ship 2.
  shots = {ballOn(2, 1)};
  // With one local player, ships 1 and 2 are both computer ships, so ship 1's ball passes over
  // ship 2 and stays in the list.
  resolveHits();
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FLOAT_EQ(ships[2].health, 100);
  EXPECT_TRUE(hitEffects.empty());

  // Two players: a ball of player 1 flies through player 0 onto the enemy.
  localPlayers = 2;
  ships[0].x = ships[2].x;
  ships[0].y = ships[2].y;
  shots = {ballOn(2, 1)};
  resolveHits();
  EXPECT_TRUE(shots.empty());
  EXPECT_FLOAT_EQ(ships[0].health, 100);
  // The 7 is class 1's Schaden, taken from the owner of the ball and not from the ship that was
  // hit.
  EXPECT_FLOAT_EQ(ships[2].health, 100 - 7);
  EXPECT_EQ(hitEffects.size(), 1u);
}

TEST_F(CannonsTest, InAnAllHumanTableEveryShipHitsEveryOther) {
  loadPictures();
  localPlayers = 1;
  // With netRole 2, every ship counts as human, so each ship's balls can hit every other ship.
  netRole = 2;  // a LAN client: server player, client player, ...
  ships = {shipAt(100, 100, 0), shipAt(500, 100, 1), shipAt(900, 100, 2)};
  for (int owner = 0; owner < 3; owner++)
    for (int target = 0; target < 3; target++) {
      if (owner == target) continue;
      for (Ship& s : ships) s.health = 100;
      shots = {ballOn(target, owner)};
      resolveHits();
      EXPECT_TRUE(shots.empty()) << owner << " on " << target;
      EXPECT_FLOAT_EQ(ships[target].health, 100 - shipClasses[owner].Schaden) << owner << " on " << target;
    }
}

TEST_F(CannonsTest, TwoBallsInOneFrameCostBothOwnersDamage) {
  loadPictures();
  localPlayers = 2;
  soundAvailable = 1;
  int sounds = soundPlayCount(hitSound);
  ships = {shipAt(100, 100, 0), shipAt(400, 100, 1), shipAt(800, 500, 2)};
  Shot a = ballOn(2, 0), b = ballOn(2, 1);
  b.x += 4;
  shots = {a, b};
  resolveHits();
  EXPECT_TRUE(shots.empty());
  // Each ball costs its owner's damage: 10 + 7 = 17, leaving 83. Each ball also makes its own
  // effect and plays its own hit sound.
  EXPECT_FLOAT_EQ(ships[2].health, 100 - 10 - 7);
  ASSERT_EQ(hitEffects.size(), 2u);
  EXPECT_EQ(hitEffects[0].x, roundEven(a.x));
  EXPECT_EQ(hitEffects[1].x, roundEven(b.x));
  EXPECT_EQ(hitEffects[1].y, roundEven(b.y));
  EXPECT_EQ(hitEffects[0].life, 160);
  EXPECT_EQ(soundPlayCount(hitSound), sounds + 2);
}

TEST_F(CannonsTest, OwnShipAndSunkShipAreNeverHitButASinkingShipIs) {
  loadPictures();
  localPlayers = 2;  // all human: every other ship counts
  ships = {shipAt(500, 500, 0), shipAt(100, 100, 1)};
  shots = {ballOn(0, 0)};
  resolveHits();
  EXPECT_EQ(shots.size(), 1u);
  EXPECT_FLOAT_EQ(ships[0].health, 100);

  // A ship marked as sunk is never hit. A ship at Health 0 that is still burning can be hit, and
  // its health is not clamped at 0: it goes down to -7.
  ships[0].sunk = 1;
  shots = {ballOn(0, 1)};
  resolveHits();
  EXPECT_EQ(shots.size(), 1u);

  ships[0].sunk = 0;
  ships[0].health = 0;
  ships[0].sinkCounter = 40;  // burning
  shots = {ballOn(0, 1)};
  resolveHits();
  EXPECT_TRUE(shots.empty());
  EXPECT_FLOAT_EQ(ships[0].health, -7);
}

TEST_F(CannonsTest, DamageOfASunkShooterStillCounts) {
  loadPictures();
  localPlayers = 1;
  // The shooter is class 2 with Schaden 3. Being sunk, with sinkCounter 0, does not cancel the
  // damage of a ball it already fired.
  ships = {shipAt(500, 500, 0), shipAt(100, 100, 2)};
  ships[1].sunk = 1;
  ships[1].sinkCounter = 0;
  shots = {ballOn(0, 1)};
  resolveHits();
  EXPECT_TRUE(shots.empty());
  EXPECT_FLOAT_EQ(ships[0].health, 100 - 3);
}

TEST_F(CannonsTest, BallOnlyHitsWhereTheCirclesLie) {
  loadPictures();
  localPlayers = 1;
  ships = {shipAt(500, 500, 0), shipAt(100, 100, 1)};
  ships[0].heading = 90;  // circles along a horizontal axis through the centre
  struct Case {
    double dx, dy;
    bool hit;
  } cases[] = {{0, 0, true}, {-45, 0, true}, {35, 0, true}, {0, 60, false}, {-100, 0, false}, {80, 0, false}};
  for (const Case& c : cases) {
    ships[0].health = 100;
    Shot s = ballOn(0, 1);
    s.x += c.dx;
    s.y += c.dy;
    shots = {s};
    resolveHits();
    EXPECT_EQ(shots.empty(), c.hit) << c.dx << "," << c.dy;
  }
}

TEST_F(CannonsTest, UpkeepPlacesCirclesWrapsMarksSunkAndTogglesBurning) {
  ships = {shipAt(500, 500, 0)};
  Ship& s = ships[0];
  s.heading = 90;
  s.burnSpriteA = 21;
  s.burnSpriteB = 22;
  s.burnSprite = 21;
  // The first upkeep places the three circles for heading 90. It also switches the burn sprite
  // from A to B and sets burnTimer to 5.
  resolveHits();
  EXPECT_NEAR(s.circle1X, -25, 1e-4);
  EXPECT_NEAR(s.circle1Y, -20, 1e-4);
  EXPECT_NEAR(s.circle2X, -65, 1e-4);
  EXPECT_NEAR(s.circle3X, 15, 1e-4);
  EXPECT_NEAR(s.circle3Y, -20, 1e-4);
  EXPECT_EQ(s.burnSprite, 22);
  EXPECT_EQ(s.burnTimer, 5);
  std::vector<int> shown;
  for (int i = 0; i < 12; i++) {
    resolveHits();
    shown.push_back(s.burnSprite);
  }
  // Each burning frame lasts 6 upkeeps.
  EXPECT_EQ(shown, (std::vector<int>{22, 22, 22, 22, 22, 21, 21, 21, 21, 21, 21, 22}));

  // A y far above the screen wraps to 975. A sinkCounter of 0 marks the ship as sunk in the same
  // upkeep.
  s.y = -400;
  s.sinkCounter = 0;
  resolveHits();
  EXPECT_EQ(s.y, 975);
  EXPECT_EQ(s.sunk, 1);
}

TEST_F(CannonsTest, MissingPicturesOrClassesNeverCrash) {
  localPlayers = 1;
  // Class 7 is past the end of the three classes, so fireCannon for that ship adds no shot.
  ships = {shipAt(500, 500, 0), shipAt(100, 100, 7)};  // class 7 does not exist
  fireCannon(1, 1);
  EXPECT_TRUE(shots.empty());
  fireCannon(0, 1);  // no flame sprite loaded
  ASSERT_EQ(shots.size(), 1u);
  Shot s{};
  s.x = 575;
  s.y = 575;
  s.speed = 7;
  s.owner = 1;
  shots.push_back(s);
  updateCannonballs();
  resolveHits();  // no ball or circle picture: nothing is hit
  // Both balls remain: the one fired and the one added. updateCannonballs removed neither, and
  // without pictures resolveHits hits nothing.
  EXPECT_EQ(shots.size(), 2u);
  EXPECT_FLOAT_EQ(ships[0].health, 100);
}

}  // namespace
