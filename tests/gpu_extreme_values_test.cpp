// The extreme values that once crashed our own frame, drawn through SDL's
// OpenGL renderer instead: on an Xvfb display of the test's own whose
// OpenGL is Mesa's CPU rasterizer, kept on purpose as the picture test
// keeps it. Each case plays a busy Deathmatch through the real frame loop.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "game/match.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// llvmpipe takes some 20 ms a frame, more under the sanitizers.
constexpr int framesPerCase = 120;

// One case: the class every ship sails and a hook run each frame to lay values in.
struct GpuCase {
  const char* what;
  ShipClass shipClass;
  std::function<void(int frame)> layIn;
};

// Copies the frigate class and changes only the one float field.
ShipClass frigateWith(float ShipClass::*member, float value) {
  ShipClass c = frigateClass();
  c.*member = value;
  return c;
}

// Values are laid in only every 50 frames, so at frames 0, 50 and 100 of the 120; each ship gets
// the same value.
void everyShip(int frame, double Ship::*member, double value) {
  if (frame % 50 != 0) return;
  for (Ship& ship : ships) ship.*member = value;
}

class GpuExtremeValues : public ::testing::Test {
 protected:
  // The display is started once for the whole suite, and SetUp asserts on it, so every test fails
  // rather than runs when Xvfb did not start.
  static void SetUpTestSuite() { displayUp = startOwnDisplay("1680x1050", true); }
  static bool displayUp;
  TempDir dir;
  void SetUp() override {
    ASSERT_TRUE(displayUp) << "Xvfb did not start";
    resetGameState();
    startMatchServices();
    linkGameData();
    useManualClock(true);
    // TearDown undoes these settings in the reverse order of SetUp.
    keepCpuGlRenderer(1);
  }
  void TearDown() override {
    keepCpuGlRenderer(0);
    useManualClock(false);
  }
};

bool GpuExtremeValues::displayUp = false;

TEST_F(GpuExtremeValues, ShipsClassesBallsAndEffectsPlayOn) {
  const double nan = std::nan("");
  const std::vector<GpuCase> cases = {
      {"ship x = INT_MAX", frigateClass(), [](int f) { everyShip(f, &Ship::x, INT_MAX); }},
      {"ship y = INT_MIN", frigateClass(), [](int f) { everyShip(f, &Ship::y, INT_MIN); }},
      {"ship x = -1e300", frigateClass(), [](int f) { everyShip(f, &Ship::x, -1e300); }},
      {"ship heading = NaN", frigateClass(), [=](int f) { everyShip(f, &Ship::heading, nan); }},
      {"ship heading = 3e38", frigateClass(), [](int f) { everyShip(f, &Ship::heading, 3e38); }},
      {"ship heading = -inf", frigateClass(),
       [](int f) { everyShip(f, &Ship::heading, -HUGE_VAL); }},
      {"Beschleunigung = 2147483648", frigateWith(&ShipClass::Beschleunigung, 2147483648.0f),
       [](int) {}},
      {"Beschleunigung = -1e20", frigateWith(&ShipClass::Beschleunigung, -1e20f), [](int) {}},
      {"Manövrierbarkeit = 3e38", frigateWith(&ShipClass::Manövrierbarkeit, 3e38f), [](int) {}},
      {"wakes and hits at INT_MAX, INT_MIN", frigateClass(),
       [](int f) {
         // Every 10 frames adds one wake and one hit at opposite corners of the int range: 12 of
         // each over 120 frames.
         if (f % 10 != 0) return;
         waterEffects.push_back(Effect{INT_MAX, INT_MIN, 150});
         hitEffects.push_back(Effect{INT_MIN, INT_MAX, 150});
       }},
      {"cannonball at -inf, heading NaN", frigateClass(),
       [=](int f) {
         if (f % 10 == 0) shots.push_back(Shot{-HUGE_VAL, 300, 460, 120, 7, nan, 0, 0});
       }},
  };
  for (const GpuCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetGameState();
    seedRandom(18);
    // Each case starts from a reset state and the same seed, so a failing case plays the same way
    // when run alone.
    openBusyMatch({c.shipClass});
    std::string path = screenDrawingPath();
    // rfind at 0 tests that the path starts with "GPU renderer"; otherwise the match is closed and
    // the test is skipped, so no later case runs either.
    if (path.rfind("GPU renderer", 0) != 0) {
      closeMatch();
      GTEST_SKIP() << "no GL renderer can be made here (" << path << ")";
    }
    // When the match cannot be left, the remaining cases are not played.
    if (!playThenLeave(framesPerCase, c.layIn)) return;
  }
}

}  // namespace
