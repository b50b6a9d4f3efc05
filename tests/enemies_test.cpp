// The computer pilots, the bearing they steer by, and the edge spawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/util/util.h"
#include "sim/enemies.h"
#include "sim/ships.h"
#include "state/state.h"

namespace {

// The tests' numbers come from these values. Speed rises 0.05 per frame up to 3, headings move 2
// per frame with the default turnRate, and the 12 cannons set the loaded levels at which a side is
// held and released.
ShipClass makeClass(float turnRate = 2, float cannons = 12) {
  ShipClass c;
  c.name = "Test";
  c.Beschleunigung = 0.05f;
  c.Topspeed = 3;
  c.Health = 100;
  c.Schusstempo = 10;
  c.Kanonenanzahl = cannons;
  c.Nachladezeit = 0.02f;
  c.Schaden = 10;
  c.Manövrierbarkeit = turnRate;
  c.Reichweite = 700;
  return c;
}

// Six loaded per side is well above the level at which a free side becomes held.
Ship afloat(double x, double y, double heading) {
  Ship ship{};
  ship.x = x;
  ship.y = y;
  ship.heading = heading;
  ship.health = 100;
  ship.sinkCounter = 100;
  ship.loadedLeft = ship.loadedRight = 6;
  return ship;
}

class Enemies : public ::testing::Test {
 protected:
  // Class 0 is the only class. One local player makes ship 0 the player's, so it is not piloted,
  // and difficulty 2 is the level the medium weave case uses.
  void SetUp() override {
    resetGameState();
    shipClasses.push_back(makeClass());
    localPlayers = 1;
    difficulty = 2;
  }
};

// The bearing runs from the second point to the first, with y growing downward. Straight up is 360
// rather than 0, up-right 45 degrees stays 360 + 45 = 405, and equal points give NaN.
TEST(Bearing, PointsTheWayToTheTargetUnreduced) {
  resetGameState();
  struct Case {
    int x1, y1, x2, y2;
    float bearing;
  };
  const Case cases[] = {
      {110, 50, 10, 50, 90},    // right
      {10, 150, 10, 50, 180},   // below
      {-90, 50, 10, 50, 270},   // left
      {10, -50, 10, 50, 360},   // above
      {110, -50, 10, 50, 405},  // up and to the right: above 360
      {110, 150, 10, 50, 135},  // down and to the right
  };
  for (const Case& c : cases)
    EXPECT_NEAR(bearingTo(c.x1, c.y1, c.x2, c.y2), c.bearing, 1e-3)
        << c.x1 << "," << c.y1 << " from " << c.x2 << "," << c.y2;
  EXPECT_TRUE(std::isnan(bearingTo(7, 7, 7, 7)));
}

TEST_F(Enemies, OnePlayerIsTheTargetOfEveryShipEvenWhenSunk) {
  ships = {afloat(500, 500, 90), afloat(800, 500, 90), afloat(500, 100, 90)};
  ships[0].health = 0;
  ships[0].sunk = 1;
  ships[0].sinkCounter = 0;
  // Ship 1 at x 800 sees the sunk player at x 500 to its left, bearing 270; ship 2 at y 100 sees
  // it below, bearing 180.
  steerEnemies();
  EXPECT_NEAR(ships[1].targetBearing, 270, 1e-3);
  EXPECT_NEAR(ships[2].targetBearing, 180, 1e-3);
  EXPECT_EQ(ships[0].heading, 90);  // the player's ship is not piloted
}

TEST_F(Enemies, TwoPlayersNearerOneIsTargetAndATieGoesToShipOne) {
  localPlayers = 2;
  ships = {afloat(100, 500, 0), afloat(900, 500, 0), afloat(500, 500, 90)};
  // Both players are 400 from ship 2 and the tie picks ship 1; moving ship 0 one pixel nearer
  // switches the target.
  steerEnemies();
  EXPECT_NEAR(ships[2].targetBearing, 90, 1e-3);  // tie: ship 1, to the right
  ships[0].x = 101;                                 // 399 away now
  steerEnemies();
  EXPECT_NEAR(ships[2].targetBearing, 270, 1e-3);
}

TEST_F(Enemies, LanServerLeavesTheRemotePlayerToTheNetwork) {
  // With netRole 1, ship 1 keeps its heading and speed, while ship 2 turns and gains 0.05 speed
  // from 0.
  netRole = 1;
  ships = {afloat(100, 500, 0), afloat(900, 500, 45), afloat(500, 300, 90)};
  steerEnemies();
  EXPECT_EQ(ships[1].heading, 45);
  EXPECT_EQ(ships[1].speed, 0);
  EXPECT_NE(ships[2].heading, 90);
  EXPECT_NEAR(ships[2].speed, 0.05, 1e-6);
}

TEST_F(Enemies, NearWithin699EngagesAt700Approaches) {
  // Heading 100 with the target at about 135: approaching turns towards
  // it (right), engaging at 88 degrees off turns left.
  struct Case {
    double targetX, targetY, heading;
  };
  // Nearness is judged on each axis: within 699 on both axes engages even at (699, 699), about 988
  // away, while 700 on either axis approaches.
  const Case cases[] = {{699, 699, 98}, {700, 699, 102}, {699, 700, 102}, {0, 699, 98}, {0, 700, 102}};
  for (const Case& c : cases) {
    ships = {afloat(c.targetX, c.targetY, 300), afloat(0, 0, 100)};
    steerEnemies();
    EXPECT_EQ(ships[1].heading, c.heading) << c.targetX << "," << c.targetY;
  }
}

// Run the pilot on a ship that stays in place next to a target sailing
// the same course; the ship weaves about its broadside heading.
struct Weave {
  // Both start beyond any heading, so the first sample sets them.
  double lowest = 1e9, highest = -1e9;
  int leftRequests = 0;
};

Weave weaveBeside(int level, double targetSpeed) {
  difficulty = level;
  ships = {afloat(400, 300, 200), afloat(100, 300, 200)};
  ships[0].speed = targetSpeed;
  ships[1].loadedLeft = 1e6f;  // never held
  shipClasses[0].Topspeed = 0;  // keep the ship in place
  Weave weave;
  // The target copies the pilot's heading each frame so the two sail parallel; the first 20 frames
  // let the heading settle before sampling.
  for (int frame = 0; frame < 60; frame++) {
    steerEnemies();
    ships[0].heading = ships[1].heading;  // parallel courses
    if (frame < 20) continue;
    weave.lowest = std::min(weave.lowest, ships[1].heading);
    weave.highest = std::max(weave.highest, ships[1].heading);
    weave.leftRequests += ships[1].wantFireLeft;
  }
  return weave;
}

TEST_F(Enemies, SchwerSteersOutsideTheFireWindowBesideAFastTarget) {
  // Target to the right (bearing 90), speed 4: 4 * 6 + 90 = 114 off it.
  Weave hard = weaveBeside(3, 4);
  // Each pair of bounds is the offset heading ± 2: 90 + 114 = 204 here, and 90 + 96 = 186 and 90 +
  // 88 = 178 below.
  EXPECT_GE(hard.lowest, 202);
  EXPECT_LE(hard.highest, 206);
  EXPECT_EQ(hard.leftRequests, 0);
  // A slow target (speed 1): 96 off it, inside the window, and it fires.
  Weave slow = weaveBeside(3, 1);
  EXPECT_GE(slow.lowest, 184);
  EXPECT_LE(slow.highest, 188);
  EXPECT_GT(slow.leftRequests, 0);
  // "Mittel" steers 88 off it whatever the target's speed.
  Weave medium = weaveBeside(2, 4);
  EXPECT_GE(medium.lowest, 176);
  EXPECT_LE(medium.highest, 180);
  EXPECT_GT(medium.leftRequests, 0);
}

TEST_F(Enemies, ShipOnItsTargetsPixelTurnsLeftAndDoesNotFire) {
  // The ships are under a pixel apart, and the bearing is NaN as for equal points. The pilot then
  // turns left by 2 and clears both requests.
  ships = {afloat(300.4, 200, 0), afloat(299.6, 200.2, 120)};
  ships[1].wantFireLeft = ships[1].wantFireRight = 1;
  steerEnemies();
  EXPECT_TRUE(std::isnan(ships[1].targetBearing));
  EXPECT_EQ(ships[1].heading, 118);
  EXPECT_EQ(ships[1].wantFireLeft, 0);
  EXPECT_EQ(ships[1].wantFireRight, 0);
}

TEST_F(Enemies, EmptiedSideHoldsUntilAThirdIsLoaded) {
  // 12 cannons: a side is released above 2 loaded.
  struct Case {
    float loaded;
    int8_t holdBefore, holdAfter;
  };
  // A free side becomes held at 0.9 loaded but not at 1.5. A held side stays held at 2.0 and is
  // released at 2.1 and 5.0. Only a side free at the start of the frame raises a request, even in
  // the frame its hold begins.
  const Case cases[] = {{0.9f, 0, 1}, {0.9f, 1, 1}, {1.5f, 1, 1}, {2.0f, 1, 1},
                        {2.1f, 1, 0}, {1.5f, 0, 0}, {5.0f, 1, 0}};
  for (const Case& c : cases) {
    // Target straight below, ship heading 270: its left side bears.
    ships = {afloat(300, 500, 0), afloat(300, 300, 270)};
    ships[1].loadedLeft = c.loaded;
    ships[1].holdLeft = c.holdBefore;
    steerEnemies();
    EXPECT_EQ(ships[1].holdLeft, c.holdAfter) << "loaded " << c.loaded;
    EXPECT_EQ(ships[1].wantFireLeft, c.holdBefore ? 0 : 1) << "loaded " << c.loaded;
  }
}

TEST_F(Enemies, HoldSetInOneFrameSilencesTheNextRequest) {
  // The request is decided before the hold is updated, so a new hold silences requests only from
  // the next frame on.
  ships = {afloat(300, 500, 0), afloat(300, 300, 270)};
  ships[1].loadedLeft = 0.5f;
  steerEnemies();
  EXPECT_EQ(ships[1].holdLeft, 1);
  EXPECT_EQ(ships[1].wantFireLeft, 1);  // raised before the hold was set
  steerEnemies();
  EXPECT_EQ(ships[1].wantFireLeft, 0);
}

TEST_F(Enemies, SinkingShipDropsItsRequestsAndDrifts) {
  ships = {afloat(300, 500, 0), afloat(300, 300, 270)};
  // Health 0 stops the pilot: both requests are cleared, and heading and speed stay as they were,
  // so the ship drifts.
  ships[1].health = 0;
  ships[1].speed = 1.5;
  ships[1].wantFireLeft = ships[1].wantFireRight = 1;
  steerEnemies();
  EXPECT_EQ(ships[1].wantFireLeft, 0);
  EXPECT_EQ(ships[1].wantFireRight, 0);
  EXPECT_EQ(ships[1].heading, 270);
  EXPECT_EQ(ships[1].speed, 1.5);
}

// Health 0.5 is above 0: the pilot keeps steering the burning or sunk
// ship and keeps asking it to fire.
TEST_F(Enemies, ShipWithHalfAHitPointIsStillPilotedAfterItSank) {
  ships = {afloat(300, 500, 0), afloat(300, 300, 270)};  // target straight below
  ships[1].health = 0.5f;
  ships[1].sinkCounter = 0;
  ships[1].sunk = 1;
  ships[1].speed = 1.5;
  steerEnemies();
  // 1.5 + 0.05 = 1.55, so the sunk ship still accelerates as if afloat.
  EXPECT_FLOAT_EQ(ships[1].speed, 1.55);
  EXPECT_EQ(ships[1].heading, 268) << "weaving for its broadside, the target on its left";
  EXPECT_EQ(ships[1].wantFireLeft, 1);
  EXPECT_EQ(ships[1].wantFireRight, 0);
}

TEST_F(Enemies, AcceleratesToTopspeedWithoutDrag) {
  // Ship 1 is far from its target and keeps accelerating. Reaching 3 at 0.05 per frame takes 60 of
  // the 200 frames, and the bound 3.05 allows at most one step past Topspeed.
  ships = {afloat(300, 500, 0), afloat(1500, 300, 270)};
  for (int frame = 0; frame < 200; frame++) steerEnemies();
  EXPECT_GE(ships[1].speed, 3);
  EXPECT_LT(ships[1].speed, 3.05);
}

TEST_F(Enemies, FarTargetUpAndRightLeavesTheShipWeavingAboutNorth) {
  // The target lies up and to the right, so its bearing is above 360, as in the 405 case. After 40
  // frames to settle, the heading must stay within 5 degrees of north.
  ships = {afloat(800, 100, 0), afloat(0, 1000, 10)};
  shipClasses[0].Topspeed = 0;  // stays far
  for (int frame = 0; frame < 40; frame++) {
    steerEnemies();
    moveShip(1);
  }
  for (int frame = 0; frame < 40; frame++) {
    steerEnemies();
    moveShip(1);
    EXPECT_TRUE(ships[1].heading >= 355 || ships[1].heading <= 5) << ships[1].heading;
  }
}

TEST_F(Enemies, ShipWithUnknownClassIsSkipped) {
  ships = {afloat(300, 500, 0), afloat(300, 300, 270), afloat(300, 100, 270)};
  // Classes 3 and -2 lie outside the one-class table, so such ships keep their heading and speed.
  ships[1].classIndex = 3;
  ships[2].classIndex = -2;
  steerEnemies();
  EXPECT_EQ(ships[1].heading, 270);
  EXPECT_EQ(ships[2].heading, 270);
  EXPECT_EQ(ships[1].speed, 0);
}

TEST_F(Enemies, SpawnBeyondAnEdgeFromTheRandomDraws) {
  shipClasses.push_back(makeClass(3));
  shipClasses.push_back(makeClass(4));
  ships.assign(2, Ship{});
  ships[1].heading = 77;
  ships[1].health = 55;
  int edgesSeen[4] = {0, 0, 0, 0};  // top, bottom, left, right
  // Each seed is used twice: here to predict the spawn, then again before spawnAtEdge. spawnAtEdge
  // must take the same draws in order: a side, then x and y, then a class. randomInt(n) gives 0 to
  // n inclusive, so x runs from -75 to 1605 and an edge lies at -400 or 1850 - 400 = 1450.
  for (uint32_t seed = 1; seed <= 64; seed++) {
    seedRandom(seed);
    double x, y;
    if (randomInt(1) == 0) {
      x = randomInt(1680) - 75;
      y = randomInt(1) * 1850 - 400;
    } else {
      x = randomInt(1) * 2280 - 400;
      y = randomInt(1050) - 75;
    }
    int classIndex = randomInt(2);
    seedRandom(seed);
    spawnAtEdge(1);
    ASSERT_EQ(ships[1].x, x) << "seed " << seed;
    ASSERT_EQ(ships[1].y, y) << "seed " << seed;
    ASSERT_EQ(ships[1].classIndex, classIndex) << "seed " << seed;
    EXPECT_EQ(ships[1].heading, 77);
    EXPECT_EQ(ships[1].health, 55);
    if (y == -400) edgesSeen[0]++;
    else if (y == 1450) edgesSeen[1]++;
    else if (x == -400) edgesSeen[2]++;
    else if (x == 1880) edgesSeen[3]++;
    else ADD_FAILURE() << "not beyond an edge: " << x << "," << y;
    if (y == -400 || y == 1450) {
      EXPECT_GE(x, -75);
      EXPECT_LE(x, 1605);
    } else {
      EXPECT_GE(y, -75);
      EXPECT_LE(y, 975);
    }
  }
  for (int edge = 0; edge < 4; edge++) EXPECT_GT(edgesSeen[edge], 0) << "edge " << edge;
}

TEST_F(Enemies, SpawnedShipEntersFromTheOppositeEdge) {
  // Each place beyond an edge moves to the far side's entry line at the ends of the spawn ranges:
  // y -400 to 975, y 1450 to -75, x -400 to 1605 and x 1880 to -75.
  const double cases[][4] = {{300, -400, 300, 975}, {300, 1450, 300, -75},
                             {-400, 500, 1605, 500}, {1880, 500, -75, 500}};
  ships.assign(1, Ship{});
  for (const auto& c : cases) {
    ships[0].x = c[0];
    ships[0].y = c[1];
    wrapShip(0);
    EXPECT_EQ(ships[0].x, c[2]);
    EXPECT_EQ(ships[0].y, c[3]);
  }
}

TEST_F(Enemies, SpawnChoosesEveryClassAlike) {
  shipClasses.push_back(makeClass(3));
  shipClasses.push_back(makeClass(4));
  ships.assign(2, Ship{});
  seedRandom(12345);
  int counts[3] = {0, 0, 0};
  // 3000 spawns over three classes average 1000 each, and 850 to 1150 bounds the random spread.
  for (int spawn = 0; spawn < 3000; spawn++) {
    spawnAtEdge(1);
    ASSERT_GE(ships[1].classIndex, 0);
    ASSERT_LT(ships[1].classIndex, 3);
    counts[ships[1].classIndex]++;
  }
  for (int count : counts) {
    EXPECT_GT(count, 850);
    EXPECT_LT(count, 1150);
  }
}

TEST_F(Enemies, SpawnWithoutClassesLeavesTheShipAsItIs) {
  shipClasses.clear();
  ships.assign(2, Ship{});
  ships[1].x = 12;
  ships[1].y = 34;
  ships[1].classIndex = 3;
  // With no classes, ship 1 keeps its place and class. Index 5, past the two-ship list, changes
  // nothing.
  spawnAtEdge(1);
  spawnAtEdge(5);  // beyond the table
  EXPECT_EQ(ships[1].x, 12);
  EXPECT_EQ(ships[1].y, 34);
  EXPECT_EQ(ships[1].classIndex, 3);
}

}  // namespace
