// Frame pacing in the real match loop: however fast the machine draws, no
// more than 61 frames are presented in one second (a lower bound on the
// time of N frames, which a busy machine cannot break), and a frame that
// came late is not made up by hurrying the next ones.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Written by the present hook: frames presented within one second of the
// start; once the second is over a waiting server is let go by releasing
// Escape (held since before the first frame, so only the waiting screen
// sees it released).
Clock::time_point started;
int presentsInOneSecond = 0;
bool escapeReleased = false;

void countPresent() {
  if (secondsSince(started) <= 1.0) {
    presentsInOneSecond++;
  } else if (!escapeReleased) {
    escapeReleased = true;
    pushKey(scanCode::escape, false);
  }
}

class FramePacingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    seedRandom(3);
    useManualClock(true);
    scriptMessageBoxes({messageYes});
    setUpOneOnOne(1);
    presentsInOneSecond = 0;
    escapeReleased = false;
  }
  void TearDown() override {
    onFramePresented(nullptr);
    setFramePacing(0);
    if (windowExists(matchWindow)) closeMatch();
    useManualClock(false);
  }
};

struct PacedCase {
  const char* name;
  int netRole;  // 1: a LAN server whose waiting screen presents the frames
};

class PacedLoops : public FramePacingTest, public ::testing::WithParamInterface<PacedCase> {};

TEST_P(PacedLoops, NoMoreThan61FramesInOneSecond) {
  netRole = static_cast<int8_t>(GetParam().netRole);
  openMatch();
  pushKey(scanCode::escape, true);
  onFramePresented(countPresent);
  setFramePacing(1);
  started = Clock::now();
  int frames = 0;
  while (playMatchFrame() && secondsSince(started) <= 1.2) frames++;
  EXPECT_GE(framesPresented(), 30) << "the loop ran for a second";
  EXPECT_LE(presentsInOneSecond, 61);
  if (netRole == 1) {
    EXPECT_EQ(frames, 0) << "the waiting screen held the first match frame";
    EXPECT_TRUE(escapeReleased);
  }
}

INSTANTIATE_TEST_SUITE_P(FramePacing, PacedLoops,
                         ::testing::Values(PacedCase{"MatchFrames", 0},
                                           PacedCase{"ServerWaitingScreen", 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A stall of six frames' time (a question box, a slow disk) does not make
// the following frames run unpaced until the old schedule is caught up.
TEST_F(FramePacingTest, LateFrameIsNotMadeUp) {
  openMatch();
  setFramePacing(1);
  for (int i = 0; i < 5; i++) ASSERT_TRUE(playMatchFrame());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Clock::time_point start = Clock::now();
  for (int i = 0; i < 31; i++) ASSERT_TRUE(playMatchFrame());
  EXPECT_GE(secondsSince(start), 30 / 60.0 - 0.001);
}

}  // namespace
