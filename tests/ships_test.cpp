// Ship set-up, the players' controls, motion and the field wrap, driven
// through real SDL key events and a virtual joystick under the dummy
// video driver.
#include <SDL.h>
#include <gtest/gtest.h>

#include <initializer_list>

#include "platform/input/input.h"
#include "sim/controls.h"
#include "sim/ships.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Builds one class with round numbers that the expected values below are worked from: acceleration
// 0.05, Topspeed 3, a reload step of 0.02 per frame, a turn of 2 degrees per frame, and health 100
// with 10 cannons, which gives 5 loaded per side.
ShipClass makeClass(float health = 100, float cannons = 10) {
  ShipClass c;
  c.name = "Test";
  c.Beschleunigung = 0.05f;
  c.Topspeed = 3;
  c.Health = health;
  c.Schusstempo = 10;
  c.Kanonenanzahl = cannons;
  c.Nachladezeit = 0.02f;
  c.Schaden = 10;
  c.Manövrierbarkeit = 2;
  c.Reichweite = 700;
  return c;
}

// pushKey queues SDL key events; applyControls sees them as held or released keys.
void holdKeys(std::initializer_list<int> codes) {
  for (int code : codes) pushKey(code, true);
}
void releaseKeys(std::initializer_list<int> codes) {
  for (int code : codes) pushKey(code, false);
}

// SDL is started with video and joysticks each time. Stale key events are flushed and the keyboard
// state is cleared, so no key held in an earlier test carries over. One class is placed at index 0
// for every ship to use.
class Ships : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK), 0) << SDL_GetError();
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP);  // keys left over from another test
    resetKeyboard();
    shipClasses.push_back(makeClass());
  }
  // Keys held during the test are cleared so that they do not leak into the next one.
  void TearDown() override { resetKeyboard(); }

  // One keyboard player with key set 1 in a Deathmatch against `enemies`.
  void startDeathmatch(int enemies = 1) {
    gameMode = 1;
    localPlayers = 1;
    p1Device = 1;
    p1KeySet = 1;
    ships.assign(1 + enemies, Ship{});
    prepareShips();
  }
};

// From 2.99, which is below Topspeed, W adds 0.05 and gives 3.04. While the speed is at or above
// 3, only the drag of 0.003 acts. After 13 frames the speed is 3.001, and after 14 it is 2.998.
TEST_F(Ships, HeldForwardOvershootsTopspeedThenDragsBackBelowIt) {
  startDeathmatch();
  ships[0].speed = 2.99;
  holdKeys({scanCode::w});
  applyControls();
  EXPECT_NEAR(ships[0].speed, 3.04, 1e-6);
  int dragFrames = 0;
  while (ships[0].speed >= 3 && dragFrames < 100) {
    applyControls();
    dragFrames++;
  }
  EXPECT_EQ(dragFrames, 14);
  EXPECT_NEAR(ships[0].speed, 3.04 - 14 * 0.003, 1e-6);
  applyControls();  // below Topspeed again: it accelerates once more
  EXPECT_NEAR(ships[0].speed, 3.04 - 14 * 0.003 + 0.05, 1e-6);
  // 135 is ship 0's Deathmatch start heading; driving straight leaves it unchanged.
  EXPECT_EQ(ships[0].heading, 135);
}

TEST_F(Ships, TurnsOnlyAboveTheSpeedThreshold) {
  struct Case {
    double speed;
    int key;
    double heading;
  };
  // Drag acts before the turn: 0.2 becomes 0.197 and does not turn.
  const Case cases[] = {{0, scanCode::a, 100},     {0, scanCode::d, 100},
                        {0.2, scanCode::a, 100},   {0.25, scanCode::a, 98},
                        {0.25, scanCode::d, 102},  {2, scanCode::a, 98}};
  for (const Case& c : cases) {
    startDeathmatch();
    resetKeyboard();
    ships[0].heading = 100;
    ships[0].speed = c.speed;
    holdKeys({c.key});
    applyControls();
    EXPECT_EQ(ships[0].heading, c.heading) << "speed " << c.speed << " key " << c.key;
    releaseKeys({c.key});
  }
}

// Braking drops 0.015 below zero within two frames, but not past -0.01. After that, holding the
// brake leaves the speed fixed, and moveShip carries the ship slowly back along -x from heading
// 90.
TEST_F(Ships, BrakingEndsJustBelowZeroAndStaysThere) {
  startDeathmatch();
  ships[0].heading = 90;
  ships[0].speed = 0.015;
  holdKeys({scanCode::s});
  applyControls();
  applyControls();
  double stopped = ships[0].speed;
  EXPECT_LT(stopped, 0);
  EXPECT_GT(stopped, -0.01);
  double x = ships[0].x;
  for (int frame = 0; frame < 20; frame++) {
    applyControls();
    moveShip(0);
  }
  EXPECT_EQ(ships[0].speed, stopped);
  EXPECT_LT(ships[0].x, x);  // creeping backwards
}

TEST_F(Ships, HeadingIsResetNotReduced) {
  const double cases[][2] = {{360.4, 1}, {0.7, 360}, {360, 360}, {1, 1}, {361.9, 1}, {-5, 360}};
  for (const auto& c : cases) {
    ships[0] = Ship{};
    ships[0].heading = c[0];
    moveShip(0);
    EXPECT_EQ(ships[0].heading, c[1]) << "from " << c[0];
  }
}

// Heading 90 moves along +x and heading 180 along +y, each by the speed of 2.
TEST_F(Ships, MovesAlongItsHeading) {
  ships[0].x = 100;
  ships[0].y = 100;
  ships[0].speed = 2;
  ships[0].heading = 90;
  moveShip(0);
  EXPECT_NEAR(ships[0].x, 102, 1e-9);
  EXPECT_NEAR(ships[0].y, 100, 1e-9);
  ships[0].heading = 180;
  moveShip(0);
  EXPECT_NEAR(ships[0].x, 102, 1e-9);
  EXPECT_NEAR(ships[0].y, 102, 1e-9);
}

// The field spans -75..1605 in x and -75..975 in y. Leaving past one edge puts the ship on the
// opposite one, and a value exactly on an edge stays as it is.
TEST_F(Ships, WrapsOneAxisPerFrame) {
  // Off the bottom and the right at once: y first, x in the next frame.
  ships[0].x = 1700;
  ships[0].y = 980;
  wrapShip(0);
  EXPECT_EQ(ships[0].x, 1700);
  EXPECT_EQ(ships[0].y, -75);
  wrapShip(0);
  EXPECT_EQ(ships[0].x, -75);
  EXPECT_EQ(ships[0].y, -75);

  const double cases[][4] = {{500, -76, 500, 975},  {1606, 300, -75, 300},
                             {-76, 300, 1605, 300}, {1605, 975, 1605, 975},
                             {-75, -75, -75, -75}};
  for (const auto& c : cases) {
    ships[0].x = c[0];
    ships[0].y = c[1];
    wrapShip(0);
    EXPECT_EQ(ships[0].x, c[2]) << c[0] << "," << c[1];
    EXPECT_EQ(ships[0].y, c[3]) << c[0] << "," << c[1];
  }
}

// The first seven ships get the table's positions and headings. Every ship is then refitted:
// health 100, 5 loaded per side from 10 cannons, sinkCounter 100, speed 0, not sunk, and
// burnSprite copied from burnSpriteA (41).
TEST_F(Ships, DeathmatchStartPlacesAndFreshState) {
  const double places[7][3] = {{5, 5, 135},      {1525, 895, 315}, {5, 895, 45},
                               {1525, 5, 225},   {1525, 450, 270}, {5, 450, 90},
                               {765, 895, 0}};
  gameMode = 1;
  localPlayers = 1;
  ships.assign(8, Ship{});
  for (Ship& ship : ships) {
    ship.speed = 2;
    ship.health = 3;
    ship.sunk = 1;
    ship.sinkCounter = 0;
    ship.burnSpriteA = 41;
    ship.burnSprite = 42;
  }
  ships[7].x = 11;
  ships[7].y = 22;
  ships[7].heading = 33;
  prepareShips();
  for (int i = 0; i < 7; i++) {
    EXPECT_EQ(ships[i].x, places[i][0]) << "ship " << i;
    EXPECT_EQ(ships[i].y, places[i][1]) << "ship " << i;
    EXPECT_EQ(ships[i].heading, places[i][2]) << "ship " << i;
  }
  EXPECT_EQ(ships[7].x, 11);  // beyond the table: not placed
  EXPECT_EQ(ships[7].y, 22);
  EXPECT_EQ(ships[7].heading, 33);
  for (const Ship& ship : ships) {
    EXPECT_EQ(ship.health, 100);
    EXPECT_EQ(ship.loadedLeft, 5);
    EXPECT_EQ(ship.loadedRight, 5);
    EXPECT_EQ(ship.sinkCounter, 100);
    EXPECT_EQ(ship.speed, 0);
    EXPECT_EQ(ship.sunk, 0);
    EXPECT_EQ(ship.burnSprite, 41);
  }
}

// gameMode is left as resetGameState set it. No ship is moved, yet speed and health are still
// refitted.
TEST_F(Ships, WithoutAGameModeNobodyIsPlacedButAllAreRefitted) {
  localPlayers = 1;
  ships.assign(2, Ship{});
  ships[1].x = 300;
  ships[1].y = 400;
  ships[1].heading = 50;
  ships[1].speed = 2;
  prepareShips();
  EXPECT_EQ(ships[0].x, 0);
  EXPECT_EQ(ships[1].x, 300);
  EXPECT_EQ(ships[1].y, 400);
  EXPECT_EQ(ships[1].heading, 50);
  EXPECT_EQ(ships[1].speed, 0);
  EXPECT_EQ(ships[1].health, 100);
}

// Survival enemies spawn on one of four lines outside the field: above, below, left of or right of
// it.
bool beyondAnEdge(const Ship& ship) {
  return ship.y == -400 || ship.y == 1450 || ship.x == -400 || ship.x == 1880;
}

// A lone player starts in the middle facing 0. Two players start 75 to either side, facing 270 and
// 90. The enemy may get either class, so its health and load are checked against whichever class
// it drew, with loadedLeft being half that class's cannons.
TEST_F(Ships, SurvivalPlacesPlayersInTheMiddleAndTheEnemyAtAnEdge) {
  shipClasses.push_back(makeClass(250, 20));  // the enemy may draw either
  gameMode = 2;
  localPlayers = 1;
  ships.assign(2, Ship{});
  prepareShips();
  EXPECT_EQ(ships[0].x, 765);
  EXPECT_EQ(ships[0].y, 450);
  EXPECT_EQ(ships[0].heading, 0);
  EXPECT_TRUE(beyondAnEdge(ships[1])) << ships[1].x << "," << ships[1].y;
  // Health and cannons come from the class the spawn has just drawn.
  const ShipClass& enemyClass = shipClasses[ships[1].classIndex];
  EXPECT_EQ(ships[1].health, enemyClass.Health);
  EXPECT_EQ(ships[1].loadedLeft, enemyClass.Kanonenanzahl / 2);

  localPlayers = 2;
  ships.assign(3, Ship{});
  prepareShips();
  EXPECT_EQ(ships[0].x, 690);
  EXPECT_EQ(ships[0].y, 450);
  EXPECT_EQ(ships[0].heading, 270);
  EXPECT_EQ(ships[1].x, 840);
  EXPECT_EQ(ships[1].y, 450);
  EXPECT_EQ(ships[1].heading, 90);
  EXPECT_TRUE(beyondAnEdge(ships[2])) << ships[2].x << "," << ships[2].y;
}

struct KeySet {
  int forward, brake, left, right, fireLeft, fireRight;
};

KeySet keysOf(const Ship& ship) {
  return {ship.keyForward, ship.keyBrake, ship.keyLeft,
          ship.keyRight,   ship.keyFireLeft, ship.keyFireRight};
}

void expectKeys(const Ship& ship, const KeySet& want, const char* what) {
  KeySet got = keysOf(ship);
  EXPECT_EQ(got.forward, want.forward) << what;
  EXPECT_EQ(got.brake, want.brake) << what;
  EXPECT_EQ(got.left, want.left) << what;
  EXPECT_EQ(got.right, want.right) << what;
  EXPECT_EQ(got.fireLeft, want.fireLeft) << what;
  EXPECT_EQ(got.fireRight, want.fireRight) << what;
}

const KeySet wsad = {17, 31, 30, 32, 47, 48};
const KeySet arrows = {200, 208, 203, 205, 79, 80};

// controlKind 1 means keyboard, 2 means joystick and 0 means a computer ship; only keyboard ships
// get key codes. p2Joystick 3 gives joystickIndex 2, so the setting counts from 1.
TEST_F(Ships, KeySetsAndJoystickBindings) {
  gameMode = 1;
  localPlayers = 2;
  p1Device = 1;
  p1KeySet = 1;
  p2Device = 1;
  p2KeySet = 2;
  ships.assign(3, Ship{});
  prepareShips();
  EXPECT_EQ(ships[0].controlKind, 1);
  expectKeys(ships[0], wsad, "key set 1");
  EXPECT_EQ(ships[1].controlKind, 1);
  expectKeys(ships[1], arrows, "key set 2");
  EXPECT_EQ(ships[2].controlKind, 0);
  expectKeys(ships[2], {0, 0, 0, 0, 0, 0}, "computer ship");

  p1KeySet = 7;  // anything but 1 means the arrows
  p2Device = 2;
  p2Joystick = 3;
  ships.assign(3, Ship{});
  prepareShips();
  expectKeys(ships[0], arrows, "key set 7");
  EXPECT_EQ(ships[1].controlKind, 2);
  EXPECT_EQ(ships[1].joystickIndex, 2);
  expectKeys(ships[1], {0, 0, 0, 0, 0, 0}, "joystick ship");

  // One player: ship 1 is a computer ship and gets nothing.
  localPlayers = 1;
  ships.assign(2, Ship{});
  prepareShips();
  EXPECT_EQ(ships[1].controlKind, 0);
}

TEST_F(Ships, LanClientSteersShipOneWithPlayerOneSettings) {
  gameMode = 1;
  netRole = 2;
  localPlayers = 0;
  p1Device = 1;
  p1KeySet = 1;
  p2Device = 1;
  p2KeySet = 2;
  ships.assign(3, Ship{});
  prepareShips();
  EXPECT_EQ(ships[0].controlKind, 0);  // the server's player
  expectKeys(ships[0], {0, 0, 0, 0, 0, 0}, "server's ship");
  EXPECT_EQ(ships[1].controlKind, 1);
  expectKeys(ships[1], wsad, "client's ship");

  // Ship 1 lies in both control ranges; it is served once per frame.
  ships[1].speed = 1;
  ships[1].loadedLeft = 1;
  ships[1].cooldownLeft = 5;
  holdKeys({scanCode::w});
  applyControls();
  EXPECT_NEAR(ships[1].speed, 1.05, 1e-6);
  EXPECT_EQ(ships[1].loadedLeft, 1 + 0.02f);
  EXPECT_EQ(ships[1].cooldownLeft, 4);
  // Ship 0 is served from the server's requests, also once.
  ships[0].loadedLeft = 1;
  ships[0].cooldownRight = 5;
  applyControls();
  // Ship 0 reloads by the fixed 0.12 step of a ship that is not steered locally.
  EXPECT_EQ(ships[0].loadedLeft, 1 + 0.12f);
  EXPECT_EQ(ships[0].cooldownRight, 4);
}

// localPlayers 2 would reach past the two ships in the table. The control loop stops at the end of
// the table, and nothing is added to it.
TEST_F(Ships, LanClientHumanRangeIsClippedToTheTable) {
  gameMode = 1;
  netRole = 2;
  localPlayers = 2;  // left over from a local match before the join
  p1Device = 1;
  p1KeySet = 1;
  ships.assign(2, Ship{});
  prepareShips();
  EXPECT_EQ(ships[1].controlKind, 1);
  expectKeys(ships[1], wsad, "client's ship");
  holdKeys({scanCode::w});
  applyControls();  // the human range 0..3 stops at ship 1
  EXPECT_NEAR(ships[1].speed, 0.05, 1e-6);
  EXPECT_EQ(ships.size(), 2u);
}

// Computer ships reload by a fixed 0.12 per frame instead of Nachladezeit, and stop somewhere in
// 5..5.12 with 10 cannons. A side that is already at 5 stays there, and cooldowns count down but
// not below 0.
TEST_F(Ships, ComputerShipsReloadAFixedStepUpToHalfPlusOne) {
  startDeathmatch();
  ships[0].loadedLeft = 4;
  ships[1].loadedLeft = 4;
  ships[1].loadedRight = 5;
  ships[1].cooldownLeft = 2;
  applyControls();
  EXPECT_EQ(ships[1].loadedLeft, 4 + 0.12f);
  EXPECT_EQ(ships[0].loadedLeft, 4 + 0.02f);  // a player's ship uses Nachladezeit
  EXPECT_EQ(ships[1].loadedRight, 5);          // already full
  for (int frame = 0; frame < 50; frame++) applyControls();
  EXPECT_GE(ships[1].loadedLeft, 5);
  EXPECT_LT(ships[1].loadedLeft, 5.12f);
  EXPECT_EQ(ships[1].cooldownLeft, 0);  // counted down, never below 0
}

// V is the left fire key and B the right one. While a fire key is held, that side does not reload
// and the other side does: 5 frames × 0.02 = 0.1.
TEST_F(Ships, HeldFireKeyStopsReloadingAndIsRecordedAsOrder) {
  startDeathmatch();
  ships[0].loadedLeft = 0;  // nothing to fire
  ships[0].loadedRight = 0;
  holdKeys({scanCode::v});
  for (int frame = 0; frame < 5; frame++) applyControls();
  EXPECT_EQ(ships[0].loadedLeft, 0);
  EXPECT_GT(ships[0].loadedRight, 0.09f);
  EXPECT_EQ(ships[0].wantFireLeft, 1);
  EXPECT_EQ(ships[0].wantFireRight, 0);
  releaseKeys({scanCode::v});
  holdKeys({scanCode::b});
  applyControls();
  EXPECT_EQ(ships[0].wantFireLeft, 0);
  EXPECT_EQ(ships[0].wantFireRight, 1);
  EXPECT_EQ(ships[0].loadedLeft, 0.02f);
}

// Once matchOver is set, no ship steers or reloads, including the computer ships.
TEST_F(Ships, NothingIsControlledOnceTheMatchIsOver) {
  startDeathmatch();
  ships[0].speed = 1;
  ships[0].loadedLeft = 1;
  ships[1].loadedLeft = 1;
  matchOver = 1;
  holdKeys({scanCode::w});
  applyControls();
  EXPECT_EQ(ships[0].speed, 1);
  EXPECT_EQ(ships[0].loadedLeft, 1);
  EXPECT_EQ(ships[1].loadedLeft, 1);
}

// A class index outside the table, here 5 or -1, makes the controls skip that ship without
// touching it.
TEST_F(Ships, ShipWithUnknownClassIsLeftAlone) {
  startDeathmatch(2);
  ships[1].classIndex = 5;
  ships[2].classIndex = -1;
  ships[1].loadedLeft = 1;
  prepareShips();
  applyControls();
  EXPECT_EQ(ships[1].loadedLeft, 1);
  EXPECT_EQ(ships[0].health, 100);
}

// A virtual joystick as the platform's joystick 0; not a game controller,
// so it is read by its raw numbers.
class JoystickShips : public Ships {
 protected:
  SDL_Joystick* stick = nullptr;
  void SetUp() override {
    Ships::SetUp();
    // Attaches a joystick with 2 axes, 6 buttons and no hats. initJoysticks runs after the attach
    // so that the game can see it. If the platform can't provide a virtual joystick, the test is
    // skipped.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 6, 0);
    if (device < 0) GTEST_SKIP() << "no virtual joystick: " << SDL_GetError();
    stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    initJoysticks();
    deviceIndex = device;
  }
  void TearDown() override {
    if (stick) SDL_JoystickClose(stick);
    if (deviceIndex >= 0) SDL_JoystickDetachVirtual(deviceIndex);
    Ships::TearDown();
  }
  // Sets axis 0 and the buttons. Buttons are numbered from 1 here but from 0 in SDL, and all of
  // them are released first so only the listed ones stay down.
  void set(int axisX, std::initializer_list<int> buttonsDown) {
    SDL_JoystickSetVirtualAxis(stick, 0, static_cast<Sint16>(axisX));
    for (int b = 0; b < 6; b++) SDL_JoystickSetVirtualButton(stick, b, 0);
    for (int b : buttonsDown) SDL_JoystickSetVirtualButton(stick, b - 1, 1);
  }
  int deviceIndex = -1;
};

// p1Joystick 1 maps to index 0. At 0.18 the stick cannot turn the ship, and button 2 raises the
// speed to 0.23. At 0.23 the next frame turns by +2. Stick left with button 1 turns by -2, and the
// speed drops by the drag of 0.003 and the brake of 0.01. Button 6 fires the right side, so only
// the left side reloads.
TEST_F(JoystickShips, StickTurnsButtonsDriveAndFire) {
  gameMode = 1;
  localPlayers = 1;
  p1Device = 2;
  p1Joystick = 1;
  ships.assign(2, Ship{});
  prepareShips();
  ASSERT_EQ(ships[0].controlKind, 2);
  ASSERT_EQ(ships[0].joystickIndex, 0);

  // Right on the stick, button 2 held: the turn is judged on the speed
  // before this frame's acceleration.
  ships[0].speed = 0.18;
  set(32767, {2});
  applyControls();
  EXPECT_EQ(ships[0].heading, 135);
  EXPECT_NEAR(ships[0].speed, 0.23, 1e-6);
  applyControls();
  EXPECT_EQ(ships[0].heading, 137);

  set(-32768, {1});
  double before = ships[0].speed;
  applyControls();
  EXPECT_EQ(ships[0].heading, 135);
  EXPECT_NEAR(ships[0].speed, before - 0.003 - 0.01, 1e-6);

  ships[0].loadedLeft = 0;
  ships[0].loadedRight = 0;
  set(0, {6});
  applyControls();
  EXPECT_EQ(ships[0].heading, 135);
  EXPECT_EQ(ships[0].wantFireLeft, 0);
  EXPECT_EQ(ships[0].wantFireRight, 1);
  EXPECT_EQ(ships[0].loadedLeft, 0.02f);
  EXPECT_EQ(ships[0].loadedRight, 0);
}

}  // namespace
