// Test programs run headless: SDL's dummy video and audio drivers unless
// the caller chose others (ctest cannot hand a list of variables to
// discovered tests reliably, so each program sets them itself).
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
