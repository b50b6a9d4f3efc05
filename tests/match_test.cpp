// The match loop driven frame by frame: scripted keys, scripted question
// boxes and a manual clock for the countdown timer.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "game/match.h"
#include "lan/messages.h"
#include "platform/input/input.h"
#include "platform/network/network.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

void tapKey(int code) {
  pushKey(code, true);
  pushKey(code, false);
}

// Count pixels of the countdown colour in the middle of the screen.
int countdownPixels() {
  std::string rgb;
  int w = 0, h = 0;
  if (!readScreenPixels(rgb, w, h)) return -1;
  int count = 0;
  for (int y = 400; y < 650; y++)
    for (int x = 760; x < 920; x++) {
      const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgb[(y * w + x) * 3]);
      if (p[0] < 20 && p[1] < 20 && p[2] > 110 && p[2] < 160) count++;
    }
  return count;
}

// The presented screen, read back as 0xRRGGBB pixels.
struct Frame {
  std::string rgb;
  int w = 0, h = 0;
  Frame() { readScreenPixels(rgb, w, h); }
  int at(int x, int y) const {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(&rgb[(y * w + x) * 3]);
    return p[0] << 16 | p[1] << 8 | p[2];
  }
  int count(int x0, int y0, int x1, int y1, int colour) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += at(x, y) == colour;
    return n;
  }
};

class MatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    seedRandom(7);
    useManualClock(true);
    scriptMessageBoxes({});
    setUpOneOnOne(1);
  }
  void TearDown() override {
    if (windowExists(5)) closeMatch();
    useManualClock(false);
  }
};

TEST_F(MatchTest, CountdownRunsThreeTwoOneThenComputerShipsStart) {
  openMatch();
  std::vector<int> seen;
  for (int second = 0; second < 4; second++) {
    ASSERT_TRUE(playMatchFrame());
    seen.push_back(countdown);
    if (countdown > 0) {
      EXPECT_GT(countdownPixels(), 50) << "digit " << countdown << " drawn";
      EXPECT_EQ(ships[1].speed, 0) << "computer ships wait for the countdown";
    }
    advanceManualClock(1000);
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(countdownPixels(), 0) << "no digit once the countdown is over";
  ASSERT_TRUE(playMatchFrame());
  EXPECT_GT(ships[1].speed, 0) << "the computer ship sails after the countdown";
}

TEST_F(MatchTest, SeaAdvancesOneFramePerMatchFrame) {
  openMatch();
  for (int i = 0; i < 250; i++) ASSERT_TRUE(playMatchFrame());
  EXPECT_EQ(seaCells[0][0].frame, 0);
  ASSERT_TRUE(playMatchFrame());
  EXPECT_EQ(seaCells[0][0].frame, 1);
  EXPECT_EQ(seaCells[6][4].frame, 1);
}

struct QuestionCase {
  const char* name;
  std::vector<int> keys;
  std::vector<int> answers;
  bool goesOn;
  int loopStateAfter;  // after the match has closed
  std::vector<std::string> asked;
};

class MatchQuestions : public MatchTest, public ::testing::WithParamInterface<QuestionCase> {};

TEST_P(MatchQuestions, AnswersDecideHowTheMatchEnds) {
  const QuestionCase& c = GetParam();
  openMatch();
  ASSERT_TRUE(playMatchFrame());
  scriptMessageBoxes(c.answers);
  for (int key : c.keys) tapKey(key);
  EXPECT_EQ(playMatchFrame(), c.goesOn);
  std::vector<std::string> asked;
  for (const std::string& entry : messageBoxLog()) asked.push_back(entry);
  std::vector<std::string> expected;
  for (const std::string& q : c.asked) expected.push_back("Kaperwind|" + q);
  EXPECT_EQ(asked, expected);
  if (c.goesOn) {
    ASSERT_TRUE(playMatchFrame()) << "the match runs on after No";
  }
  closeMatch();
  EXPECT_EQ(loopState, c.loopStateAfter);
}

INSTANTIATE_TEST_SUITE_P(
    EscapeAndSpace, MatchQuestions,
    ::testing::Values(
        QuestionCase{"EscapeNo", {scanCode::escape}, {messageNo}, true, 0, {"Zum Hauptmenu?"}},
        QuestionCase{"EscapeYes", {scanCode::escape}, {messageYes}, false, 0, {"Zum Hauptmenu?"}},
        QuestionCase{"SpaceNo", {scanCode::space}, {messageNo}, true, 0, {"Neustart?"}},
        QuestionCase{"SpaceYes", {scanCode::space}, {messageYes}, false, 2, {"Neustart?"}},
        QuestionCase{"BothYesRestartWins",
                     {scanCode::escape, scanCode::space},
                     {messageYes, messageYes},
                     false,
                     2,
                     {"Zum Hauptmenu?", "Neustart?"}},
        QuestionCase{"BothEscapeYesOnly",
                     {scanCode::space, scanCode::escape},
                     {messageYes, messageNo},
                     false,
                     0,
                     {"Zum Hauptmenu?", "Neustart?"}}),
    [](const ::testing::TestParamInfo<QuestionCase>& info) { return info.param.name; });

// Survival: the players steer during the respawn countdown once an enemy
// has been sunk, but the enemy neither sails nor can be hit, and no ship
// wraps, until it ends.
TEST_F(MatchTest, SurvivalRespawnCountdownLetsOnlyThePlayersMove) {
  struct Case {
    int sunkBefore;
    bool playerSails;
  } cases[] = {{0, false}, {1, true}};
  for (const Case& c : cases) {
    gameMode = 2;
    enemyCounter = c.sunkBefore;
    ships.assign(2, Ship{});
    openMatch();
    ships[1].x = 700;  // inside the field, where a ball can reach it
    ships[1].y = 200;
    ships[0].y = 1000;  // beyond the bottom edge: no wrap until the countdown ends
    Shot ball{};
    ball.x = ball.startX = 775;  // resting on the enemy's centre
    ball.y = ball.startY = 275;
    shots = {ball};
    pushKey(scanCode::w, true);
    for (int frame = 0; frame < 10; frame++) ASSERT_TRUE(playMatchFrame());
    EXPECT_EQ(countdown, 3);
    EXPECT_EQ(ships[0].speed > 0, c.playerSails) << c.sunkBefore;
    EXPECT_EQ(ships[1].speed, 0) << "the enemy waits for the countdown";
    EXPECT_EQ(ships[1].health, 100) << "no hits during the countdown";
    EXPECT_EQ(shots.size(), 1u);
    EXPECT_GT(ships[0].y, 975);
    for (int tick = 0; tick < 3; tick++) {
      advanceManualClock(1000);
      ASSERT_TRUE(playMatchFrame());
    }
    EXPECT_EQ(countdown, 0);
    EXPECT_EQ(ships[1].health, 90) << "the ball strikes once the countdown is over";
    EXPECT_GT(ships[1].speed, 0) << "the enemy sails once the countdown is over";
    EXPECT_LT(ships[0].y, 0) << "wrapped to the top edge";
    pushKey(scanCode::w, false);
    closeMatch();
  }
}

// The survival enemy is drawn with the class its edge spawn gave it, even
// when the class it had before has no picture.
TEST_F(MatchTest, SurvivalEnemyGetsThePictureOfItsSpawnedClass) {
  gameMode = 2;
  ships.assign(2, Ship{});
  ships[1].classIndex = 5;  // no such class until the spawn draws one
  openMatch();
  EXPECT_EQ(ships[1].classIndex, 0);
  EXPECT_NE(ships[1].shipPicture, 0);
  EXPECT_NE(ships[1].shipSprite, 0);
}

TEST_F(MatchTest, EndOfMatchEmptiesListsAndClearsOutcome) {
  openMatch();
  ASSERT_TRUE(playMatchFrame());
  shots.push_back(Shot{});
  waterEffects.push_back(Effect{1, 1, 100});
  hitEffects.push_back(Effect{1, 1, 160});
  matchOver = 1;
  loopState = 1;
  closeMatch();
  EXPECT_TRUE(shots.empty());
  EXPECT_TRUE(waterEffects.empty());
  EXPECT_TRUE(hitEffects.empty());
  EXPECT_EQ(matchOver, 0);
  EXPECT_EQ(loopState, 0);
  EXPECT_FALSE(windowExists(5));
}

TEST_F(MatchTest, RestartKeepsTheShipTable) {
  ships.assign(3, Ship{});
  ships[2].classIndex = 0;
  scriptMessageBoxes({messageYes});
  tapKey(scanCode::space);
  runMatch();
  EXPECT_EQ(loopState, 2);
  EXPECT_EQ(ships.size(), 3u);
  EXPECT_FALSE(windowExists(5));
}

TEST_F(MatchTest, ServerWithoutClientWaitsAndCanLeave) {
  netRole = 1;
  ships.assign(3, Ship{});
  scriptMessageBoxes({messageYes});
  tapKey(scanCode::escape);
  runMatch();
  EXPECT_EQ(loopState, 0);
  EXPECT_EQ(clientConnected, 0);
  EXPECT_EQ(messageBoxLog().size(), 1u);
  EXPECT_EQ(countdown, 3) << "the countdown does not run while the server waits";
}

// Connects to the LAN port from another thread once the first frame has
// advanced the sea, that is after that frame's own server poll, so that
// the client arrives while the waiting screen runs.
struct LateClient {
  int fd = -1;
  std::thread thread;
  LateClient() {
    thread = std::thread([this] {
      for (int i = 0; i < 10000 && seaCells[0][0].frame == 0; i++) usleep(1000);
      fd = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(lanPort);
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    });
  }
  ~LateClient() {
    if (thread.joinable()) thread.join();
    if (fd >= 0) close(fd);
  }
};

// The waiting screen holds the match until the client connects; then the
// match goes on with the countdown where it was.
TEST_F(MatchTest, ServerWaitsForItsClientThenPlaysOn) {
  ASSERT_NE(startNetwork(), 0);
  ASSERT_NE(openServer(lanPort), 0);
  netRole = 1;
  ships.assign(3, Ship{});
  openMatch();
  LateClient client;
  ASSERT_TRUE(playMatchFrame());  // returns once the client has been taken in
  EXPECT_EQ(clientConnected, 1);
  EXPECT_EQ(countdown, 3);
  Frame waiting;
  EXPECT_EQ(waiting.count(1300, 480, 1680, 670, seaBlue), 380 * 190) << "the waiting patch";
  EXPECT_GT(waiting.count(840, 490, 1200, 570, 0xFFFFFF), 100) << "\"Warten auf Spieler\" in white";
  ASSERT_TRUE(playMatchFrame()) << "the match plays on without waiting";
  closeMatch();
  closeServer();
}

}  // namespace
