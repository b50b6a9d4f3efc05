// Pads plugged into a running match and played through the real frame
// loop: a game controller is read by position whatever its raw order
// (SDL's own mappings, SDL_GAMECONTROLLERCONFIG, the player's
// gamecontrollerdb.txt), any other joystick by its raw numbers, and a pad
// that is unplugged and plugged in again is its player's again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"
#include "tests/virtual_pad.h"

namespace {

// SDL's standard order: A B X Y back guide start, the stick clicks, the
// shoulders, the D-pad as buttons; its own mapping knows it.
const PadKind standardPad = {
    "Standardpad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x2001, 0x0001, 6, 15, 0,
    {{'b', 0, 0}, {'b', 1, 0}, {'b', 2, 0}, {'b', 3, 0}, {'b', 9, 0}, {'b', 10, 0},
     {'b', 13, 0}, {'b', 14, 0}, {'a', 0, -32768}, {'a', 0, 32767}}};

// PlayStation order (square, cross, circle, triangle, L1, R1, ...) with
// the D-pad on a hat; mapped by the player's gamecontrollerdb.txt.
const PadKind fileMappedPad = {
    "Kreuzpad", SDL_JOYSTICK_TYPE_UNKNOWN, 0x2002, 0x0002, 4, 12, 1,
    {{'b', 1, 0}, {'b', 2, 0}, {'b', 0, 0}, {'b', 3, 0}, {'b', 4, 0}, {'b', 5, 0},
     {'h', 0, SDL_HAT_LEFT}, {'h', 0, SDL_HAT_RIGHT}, {'a', 0, -32768}, {'a', 0, 32767}}};
const char* const fileMapping =
    ",Kreuzpad,a:b1,b:b2,x:b0,y:b3,leftshoulder:b4,rightshoulder:b5,lefttrigger:b6,"
    "righttrigger:b7,back:b8,start:b9,leftstick:b10,rightstick:b11,dpup:h0.1,dpright:h0.2,"
    "dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,rightx:a2,righty:a3,platform:Linux,";

// Shoulders first, faces after, the D-pad on an axis pair; mapped by
// SDL_GAMECONTROLLERCONFIG.
const PadKind environmentMappedPad = {
    "Schulterpad", SDL_JOYSTICK_TYPE_UNKNOWN, 0x2003, 0x0003, 6, 10, 0,
    {{'b', 2, 0}, {'b', 3, 0}, {'b', 5, 0}, {'b', 4, 0}, {'b', 0, 0}, {'b', 1, 0},
     {'a', 4, -32768}, {'a', 4, 32767}, {'a', 0, -32768}, {'a', 0, 32767}}};
const char* const environmentMapping =
    ",Schulterpad,a:b2,b:b3,x:b5,y:b4,leftshoulder:b0,rightshoulder:b1,back:b6,start:b7,"
    "dpleft:-a4,dpright:+a4,dpup:-a5,dpdown:+a5,leftx:a0,lefty:a1,platform:Linux,";

// Nintendo order (B south, A east, Y west, X north), with a line for
// reading it by label and one by position in SDL_GAMECONTROLLERCONFIG, as
// SDL's own list has them for such pads.
const PadKind nintendoPad = {
    "Nintendopad", SDL_JOYSTICK_TYPE_UNKNOWN, 0x2005, 0x0005, 4, 10, 1,
    {{'b', 0, 0}, {'b', 1, 0}, {'b', 2, 0}, {'b', 3, 0}, {'b', 4, 0}, {'b', 5, 0},
     {'h', 0, SDL_HAT_LEFT}, {'h', 0, SDL_HAT_RIGHT}, {'a', 0, -32768}, {'a', 0, 32767}}};
const char* const nintendoByLabel =
    ",Nintendopad,a:b1,b:b0,x:b3,y:b2,leftshoulder:b4,rightshoulder:b5,dpleft:h0.8,dpright:h0.2,"
    "leftx:a0,lefty:a1,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,";
const char* const nintendoByPosition =
    ",Nintendopad,a:b0,b:b1,x:b2,y:b3,leftshoulder:b4,rightshoulder:b5,dpleft:h0.8,dpright:h0.2,"
    "leftx:a0,lefty:a1,hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,";

// No mapping anywhere: read as today, button 2 forward, 1 brake, 5 and 6
// the broadsides, axis 0 turns.
const PadKind rawJoystick = {
    "Rohjoystick", SDL_JOYSTICK_TYPE_UNKNOWN, 0x2004, 0x0004, 2, 6, 1,
    {{'b', 0, 0}, {'b', 1, 0}, {'b', 2, 0}, {'b', 3, 0}, {'b', 4, 0}, {'b', 5, 0},
     {0, 0, 0}, {0, 0, 0}, {'a', 0, -32768}, {'a', 0, 32767}}};

// SDL reads its mappings from the environment when its game controllers
// start, before the first test.
struct Environment {
  Environment() {
    std::string nintendo = mappingGuid(nintendoPad);
    std::string lines = mappingGuid(environmentMappedPad) + environmentMapping + "\n" + nintendo +
                        nintendoByLabel + "\n" + nintendo + nintendoByPosition + "\n";
    setenv("SDL_GAMECONTROLLERCONFIG", lines.c_str(), 1);
  }
} environment;

int shotsOf(int ship) {
  int count = 0;
  for (const Shot& shot : shots) count += shot.owner == ship;
  return count;
}

class Pads : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    scriptMessageBoxes({});
    writeFile("gamecontrollerdb.txt", "# the player's own pads\n" + mappingGuid(fileMappedPad) +
                                          fileMapping + "\n");
    linkGameData();
    stopJoysticks();  // a fresh run: numbers from 1 again
    initJoysticks();
  }
  void TearDown() override {
    if (windowExists(5)) closeMatch();
    stopJoysticks();
  }
  // Players on Joystick 1 (and 2) against one computer ship, far away;
  // the countdown is over.
  void openPadMatch(int players) {
    setUpOneOnOne(1);
    localPlayers = static_cast<int8_t>(players);
    ships.assign(players + 1, Ship{});
    p1Device = p2Device = 2;
    p1Joystick = 1;
    p2Joystick = 2;
    openMatch();
    countdown = 0;
  }
  bool play(int frames) {
    for (int i = 0; i < frames; i++)
      if (!playMatchFrame()) return false;
    return true;
  }
  // Forward, brake, both turns, both broadsides, each through the frame loop.
  void expectPlayedByPosition(VirtualPad& pad) {
    Ship& ship = ships[0];
    pad.hold({east});
    ASSERT_TRUE(play(30));
    EXPECT_GT(ship.speed, 1.0) << "east goes forward";
    double speed = ship.speed;
    pad.hold({south});
    ASSERT_TRUE(play(10));
    EXPECT_LT(ship.speed, speed - 0.1) << "south brakes (drag alone takes 0.03)";
    for (Control turn : {dpadRight, dpadLeft, stickRight, stickLeft}) {
      if (!pad.kind.controls[turn].kind) continue;
      SCOPED_TRACE(turn);
      double heading = ship.heading;
      pad.hold({east, turn});
      ASSERT_TRUE(play(10));
      double turned = ship.heading - heading;
      bool right = turn == dpadRight || turn == stickRight;
      EXPECT_NEAR(turned, right ? 15 : -15, 1e-6);
    }
    struct Side {
      Control control;
      int8_t Ship::*order;
    } sides[] = {{leftShoulder, &Ship::wantFireLeft}, {rightShoulder, &Ship::wantFireRight}};
    for (const Side& side : sides) {
      pad.hold({});
      ASSERT_TRUE(play(20));  // loaded again
      int before = shotsOf(0);
      pad.hold({side.control});
      ASSERT_TRUE(play(1));
      EXPECT_EQ(ship.*side.order, 1) << "shoulder " << side.control;
      EXPECT_EQ(ship.wantFireLeft + ship.wantFireRight, 1) << "one side only";
      EXPECT_EQ(shotsOf(0), before + 1);
    }
    pad.hold({});
  }
  TempDir dir;
};

TEST_F(Pads, EveryKindOfPadPluggedInDuringAMatchSteersByItsControls) {
  for (const PadKind* kind : {&standardPad, &fileMappedPad, &environmentMappedPad, &nintendoPad, &rawJoystick}) {
    SCOPED_TRACE(kind->name);
    stopJoysticks();
    initJoysticks();
    openPadMatch(1);
    ASSERT_TRUE(play(1));
    VirtualPad pad(*kind);
    ASSERT_TRUE(pad.plug()) << SDL_GetError();
    expectPlayedByPosition(pad);
    pad.unplug();
    ASSERT_TRUE(leaveMatch());
  }
}

// Player 1's pad goes away in the middle of a match with its forward held
// and comes back: meanwhile ship 0 only drifts and pad 2 still steers
// player 2 alone; afterwards pad 1 is player 1's again. For two models
// and for two pads of the same model.
TEST_F(Pads, APadPluggedInAgainDuringAMatchIsItsPlayersAgain) {
  struct Case {
    const char* name;
    const PadKind *first, *second;
  } cases[] = {{"two models", &standardPad, &fileMappedPad}, {"one model", &standardPad, &standardPad}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stopJoysticks();
    initJoysticks();
    openPadMatch(2);
    VirtualPad one(*c.first), two(*c.second);
    ASSERT_TRUE(one.plug());
    ASSERT_TRUE(play(1));
    ASSERT_TRUE(two.plug());
    one.hold({east});
    two.hold({east});
    ASSERT_TRUE(play(30));
    ASSERT_GT(ships[0].speed, 1.0);
    ASSERT_GT(ships[1].speed, 1.0);

    one.unplug();
    two.hold({east, rightShoulder});
    double speed0 = ships[0].speed, speed1 = ships[1].speed, heading0 = ships[0].heading;
    ASSERT_TRUE(play(20)) << "the match goes on without the pad";
    EXPECT_NEAR(ships[0].speed, speed0 - 20 * 0.003, 1e-6) << "player 1 drifts, without input";
    EXPECT_EQ(ships[0].heading, heading0);
    EXPECT_EQ(ships[0].wantFireRight, 0) << "pad 2 does not take player 1's number";
    EXPECT_GT(ships[1].speed, speed1);
    EXPECT_EQ(ships[1].wantFireRight, 1);

    ASSERT_TRUE(one.plug());
    one.hold({east, leftShoulder});
    two.hold({});
    speed0 = ships[0].speed;
    speed1 = ships[1].speed;
    ASSERT_TRUE(play(20));
    EXPECT_GT(ships[0].speed, speed0 + 0.5) << "pad 1 steers player 1 again";
    EXPECT_EQ(ships[0].wantFireLeft, 1);
    EXPECT_LT(ships[1].speed, speed1) << "and not player 2";
    EXPECT_EQ(ships[1].wantFireLeft, 0);
    ASSERT_TRUE(leaveMatch());
  }
}

// Between matches: pad 1 leaves, a pad never seen arrives (it takes the
// next new number, 3), pad 1 comes back as Joystick 1.
TEST_F(Pads, APadPluggedInAgainInTheMenuKeepsItsNumber) {
  VirtualPad one(standardPad), two(fileMappedPad), stranger(rawJoystick);
  ASSERT_TRUE(one.plug());
  pollEvent();
  ASSERT_TRUE(two.plug());
  pollEvent();
  one.unplug();
  pollEvent();
  EXPECT_EQ(pollJoystick(0), 0) << "Joystick 1 is away";
  EXPECT_EQ(pollJoystick(1), 1) << "Joystick 2 stays where it was";
  ASSERT_TRUE(stranger.plug());
  pollEvent();
  EXPECT_EQ(pollJoystick(0), 0) << "a new pad does not take an away pad's number";
  EXPECT_EQ(pollJoystick(2), 1);
  ASSERT_TRUE(one.plug());
  pollEvent();
  EXPECT_EQ(pollJoystick(0), 1);

  openPadMatch(1);
  stranger.hold({east});
  two.hold({east});
  ASSERT_TRUE(play(10));
  EXPECT_EQ(ships[0].speed, 0) << "only Joystick 1 steers player 1";
  stranger.hold({});
  two.hold({});
  expectPlayedByPosition(one);
  ASSERT_TRUE(leaveMatch());
}

}  // namespace
