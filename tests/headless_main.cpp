// Test programs run headless: SDL's dummy video and audio drivers unless
// the caller chose others (ctest cannot hand a list of variables to
// discovered tests reliably, so each program sets them itself).
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/startup.h"
#include "platform/screen/screen.h"

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // The tests step thousands of frames (the soak runs 10 000); at 60 a
  // second they would take minutes. The pacing test switches it on again.
  setFramePacing(0);
  ::testing::InitGoogleTest(&argc, argv);
  int result = RUN_ALL_TESTS();
  // As the game's shutdown does, so that a leak check at exit sees only
  // what was really lost.
  releaseServices();
  return result;
}
