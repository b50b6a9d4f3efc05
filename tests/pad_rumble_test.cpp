// The pad of a player whose ship is hit shakes for about 150 to 250 ms,
// harder for heavier damage; it never shakes for a computer ship's hit,
// the other player's, or the LAN peer's. Hits come from cannonballs laid
// on a ship and resolved by the real frame loop.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/network/network.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"
#include "tests/virtual_pad.h"

namespace {

const PadKind rumblePad = {
    "Ruettelpad", SDL_JOYSTICK_TYPE_GAMECONTROLLER, 0x2101, 0x0001, 6, 15, 0,
    {{'b', 0, 0}, {'b', 1, 0}, {'b', 2, 0}, {'b', 3, 0}, {'b', 9, 0}, {'b', 10, 0},
     {'b', 13, 0}, {'b', 14, 0}, {'a', 0, -32768}, {'a', 0, 32767}}};

ShipClass gunClass(float damage) {
  ShipClass c = frigateClass();  // Health 100
  c.Schaden = damage;
  return c;
}

// A ball of the shooter's lying still on the middle of the target.
void layBall(int shooter, int target) {
  Shot shot{};
  shot.x = shot.startX = static_cast<float>(ships[target].x + 70);
  shot.y = shot.startY = static_cast<float>(ships[target].y + 70);
  shot.owner = static_cast<int8_t>(shooter);
  shots.push_back(shot);
}

// A loopback socket on a free port that the game connects to as its server.
struct RawServer {
  int listener = -1, peer = -1;
  int port = 0;
  RawServer() { listener = listenOnLoopback(port); }
  bool accept() {
    peer = ::accept(listener, nullptr, nullptr);
    return peer >= 0;
  }
  ~RawServer() {
    if (peer >= 0) close(peer);
    if (listener >= 0) close(listener);
  }
};

// Times a pad was told to shake (not counting being told to stop).
int shakes(const VirtualPad& pad) {
  int count = 0;
  for (const RumbleCall& call : pad.rumbles) count += call.low > 0 || call.high > 0;
  return count;
}

// SDL only lengthens a shake asked for again with the same strength, so
// each case starts with both pads still.
bool still(const VirtualPad& pad) {
  return pad.rumbles.empty() || (pad.rumbles.back().low == 0 && pad.rumbles.back().high == 0);
}

struct Felt {
  Uint16 low = 0;
  Uint64 startToStop = 0;      // at least the asked duration
  Uint64 quietAfterAsked = 0;  // less than the asked duration
};

class PadRumble : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    startNetwork();
    scriptMessageBoxes({});
    linkGameData();
    stopJoysticks();
    initJoysticks();
    ASSERT_TRUE(one.plug()) << SDL_GetError();
    ASSERT_TRUE(two.plug()) << SDL_GetError();
    pollJoystick(0);
  }
  void TearDown() override {
    if (windowExists(5)) closeMatch();
    stopJoysticks();
    stopNetwork();
  }

 public:
  // Players on Joysticks 1 and 2 (as many as play; player 2 on the
  // given device) against computer ships; the countdown is over. netRole
  // and the connections are the caller's.
  void openRumbleMatch(int players, int shipCount, const std::vector<ShipClass>& classes,
                       int secondDevice = 2) {
    if (windowExists(5)) closeMatch();
    setUpOneOnOne(1);
    shipClasses = classes;
    localPlayers = static_cast<int8_t>(players);
    ships.assign(shipCount, Ship{});
    for (int k = 0; k < shipCount; k++) ships[k].classIndex = k < 2 ? 0 : 1;
    p1Device = 2;
    p2Device = secondDevice;
    p2KeySet = 2;
    p1Joystick = 1;
    p2Joystick = 2;
    openMatch();
    countdown = 0;
  }
  // Frames until the ball is used up; whether it struck.
  bool hitLands(int shooter, int target) {
    layBall(shooter, target);
    for (int frame = 0; frame < 10; frame++) {
      if (!playMatchFrame()) return false;
      if (shots.empty()) return true;
    }
    return false;
  }
  // The shake a hit starts, then pumping events alone (no frames, so no
  // other hit) until it stops. SDL stops it at the first pump after it ran
  // out: a pump at t that found it still shaking means it was asked for
  // longer than t minus the moment the frame returned.
  bool feelHit(VirtualPad& pad, int shooter, int target, Felt& felt) {
    size_t before = pad.rumbles.size();
    if (!hitLands(shooter, target) || pad.rumbles.size() != before + 1) return false;
    Uint64 asked = SDL_GetTicks64();
    const RumbleCall start = pad.rumbles[before];
    Uint64 quiet = asked;
    while (pad.rumbles.size() == before + 1 && SDL_GetTicks64() - asked < 5000) {
      Uint64 t = SDL_GetTicks64();
      pollJoystick(0);
      if (pad.rumbles.size() == before + 1) quiet = t;
      SDL_Delay(1);
    }
    if (pad.rumbles.size() != before + 2) return false;
    const RumbleCall stop = pad.rumbles[before + 1];
    felt.low = start.low;
    felt.startToStop = stop.ms - start.ms;
    felt.quietAfterAsked = quiet - asked;
    return start.low > 0 && stop.low == 0 && stop.high == 0;
  }

  TempDir dir;
  VirtualPad one{rumblePad}, two{rumblePad};
};

TEST_F(PadRumble, OwnHitShakesHarderForHeavierDamage) {
  openRumbleMatch(1, 2, {frigateClass(), gunClass(2), gunClass(30)});
  Felt light, heavy;
  ships[1].classIndex = 1;  // 2 of 100 health
  ASSERT_TRUE(feelHit(one, 1, 0, light));
  ships[1].classIndex = 2;  // 30 of 100
  ASSERT_TRUE(feelHit(one, 1, 0, heavy));
  EXPECT_GT(heavy.low, light.low + 20000);
  for (const Felt& felt : {light, heavy}) {
    EXPECT_GE(felt.startToStop, 150u) << "a short shake, but one that is felt";
    EXPECT_LT(felt.quietAfterAsked, 250u) << "no longer than a quarter second";
  }
  EXPECT_EQ(shakes(two), 0) << "the pad of nobody's ship";
  ASSERT_TRUE(leaveMatch());
}

// Extreme damage of the shooter's class and health of the hit ship's
// class: a shake between the lightest and the full one, and play goes on.
TEST_F(PadRumble, ExtremeDamageAndHealthGiveABoundedShake) {
  for (const ExtremeValue& v : extremeValues) {
    for (bool damage : {true, false}) {
      SCOPED_TRACE(std::string(v.name) + (damage ? " Schaden" : " Health"));
      ShipClass target = frigateClass(), shooter = gunClass(10);
      narrowed(v.value, damage ? shooter.Schaden : target.Health);
      openRumbleMatch(1, 2, {target, shooter});
      ships[1].classIndex = 1;
      ASSERT_TRUE(eventually([&] { return pollJoystick(0) && still(one); }));
      size_t before = one.rumbles.size();
      ASSERT_TRUE(hitLands(1, 0));
      ASSERT_EQ(one.rumbles.size(), before + 1);
      EXPECT_GE(one.rumbles.back().low, 65535 * 35 / 100);
      for (int frame = 0; frame < 30; frame++) ASSERT_TRUE(playMatchFrame());
    }
  }
  ASSERT_TRUE(leaveMatch());
}

// Who is hit, and whether pads 1 and 2 shake. A case without a set-up
// goes on in the match of the case before.
struct HitCase {
  const char* name;
  std::function<void(PadRumble&)> setUp;
  int shooter, target;
  bool padOne, padTwo;
};

TEST_F(PadRumble, OnlyThePlayersOwnHitShakesTheirPad) {
  RawServer server;
  int client = -1;
  const std::vector<ShipClass> classes = {frigateClass(), gunClass(10)};
  const std::vector<HitCase> cases = {
      {"player 1's ship", [&](PadRumble& t) { t.openRumbleMatch(1, 2, classes); }, 1, 0, true, false},
      {"a computer ship", nullptr, 0, 1, false, false},
      {"player 2's ship on the keyboard", [&](PadRumble& t) { t.openRumbleMatch(2, 3, classes, 1); },
       2, 1, false, false},
      {"player 2's ship on pad 2", [&](PadRumble& t) { t.openRumbleMatch(2, 3, classes); }, 2, 1,
       false, true},
      {"the LAN client's ship, at its server",
       [&](PadRumble& t) {
         ASSERT_NE(openServer(0), 0);
         client = dialLoopback(listeningPort());
         ASSERT_GE(client, 0);
         netRole = 1;
         t.openRumbleMatch(1, 3, classes);
         ASSERT_TRUE(playMatchFrame());  // the waiting screen takes the client in
         ASSERT_EQ(clientConnected, 1);
       },
       2, 1, false, false},
      {"the server's own ship", nullptr, 2, 0, true, false},
      {"the LAN server's ship, at its client",
       [&](PadRumble& t) {
         closeServer();
         netRole = 2;
         serverConnection = connectTo("127.0.0.1", server.port);
         ASSERT_NE(serverConnection, 0);
         ASSERT_TRUE(server.accept());
         t.openRumbleMatch(0, 3, classes);
       },
       2, 0, false, false},
      {"the client's own ship", nullptr, 2, 1, true, false},
  };
  for (const HitCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setUp) c.setUp(*this);
    if (HasFatalFailure()) break;
    ASSERT_TRUE(eventually([&] { return pollJoystick(0) && still(one) && still(two); }));
    int shook1 = shakes(one), shook2 = shakes(two);
    float health = ships[c.target].health;
    ASSERT_TRUE(hitLands(c.shooter, c.target));
    EXPECT_LT(ships[c.target].health, health) << "the hit counted";
    EXPECT_EQ(shakes(one) > shook1, c.padOne);
    EXPECT_EQ(shakes(two) > shook2, c.padTwo);
  }
  if (client >= 0) close(client);
}

}  // namespace
