// Long runs of the real match loop: a Deathmatch of computer ships against
// a scripted player and a survival run with waves, 10 000 frames each.
// The effect and shot lists stay bounded and the heap does not grow.
#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <vector>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr int frames = 10000;
constexpr int firstMeasure = 1000;

// Bytes the program holds on the heap (the sanitizer's own count under
// ASan, where freed blocks wait in a quarantine and RSS says little).
size_t heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;
#endif
}

size_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  size_t total = 0, resident = 0;
  statm >> total >> resident;
  return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

ShipClass shipClass(float health) {
  ShipClass c = frigateClass();
  c.Health = health;
  return c;
}

struct Soak {
  size_t heapAt1000 = 0, heapAtEnd = 0, rssAt1000 = 0, rssAtEnd = 0;
  std::vector<size_t> heapEvery1000;
  size_t mostShots = 0, mostWater = 0, mostHits = 0;
};

// Player 1 holds W, turns left now and then and fires each side in turn.
void scriptPlayer(int frame) {
  if (frame == 0) pushKey(scanCode::w, true);
  if (frame % 300 == 0) pushKey(scanCode::a, true);
  if (frame % 300 == 60) pushKey(scanCode::a, false);
  if (frame % 40 == 0) pushKey(scanCode::v, true);
  if (frame % 40 == 1) pushKey(scanCode::v, false);
  if (frame % 40 == 20) pushKey(scanCode::b, true);
  if (frame % 40 == 21) pushKey(scanCode::b, false);
}

Soak runFrames() {
  Soak soak;
  openMatch();
  ships[0].health = 1e9f;  // the scripted player outlives the run
  for (int frame = 0; frame < frames; frame++) {
    scriptPlayer(frame);
    advanceManualClock(17);  // about 60 frames per second
    EXPECT_TRUE(playMatchFrame());
    soak.mostShots = std::max(soak.mostShots, shots.size());
    soak.mostWater = std::max(soak.mostWater, waterEffects.size());
    soak.mostHits = std::max(soak.mostHits, hitEffects.size());
    if ((frame + 1) % 1000 == 0) soak.heapEvery1000.push_back(heapBytes() >> 10);
    if (frame + 1 == firstMeasure) {
      soak.heapAt1000 = heapBytes();
      soak.rssAt1000 = residentBytes();
    }
  }
  soak.heapAtEnd = heapBytes();
  soak.rssAtEnd = residentBytes();
  for (int key : {scanCode::w, scanCode::a, scanCode::v, scanCode::b}) pushKey(key, false);
  closeMatch();
  return soak;
}

void report(const char* what, const Soak& s) {
  std::printf("%s: heap %zu kB at frame 1000, %zu kB at frame 10000; RSS %zu kB, %zu kB; "
              "most shots %zu, water effects %zu, hit effects %zu\n",
              what, s.heapAt1000 >> 10, s.heapAtEnd >> 10, s.rssAt1000 >> 10, s.rssAtEnd >> 10,
              s.mostShots, s.mostWater, s.mostHits);
  std::printf("%s: heap in kB every 1000 frames:", what);
  for (size_t kb : s.heapEvery1000) std::printf(" %zu", kb);
  std::printf("\n");
}

void expectBoundedAndFlat(const Soak& s) {
  // Six ships: a wake per ship and frame lives 100 frames, a splash 80,
  // a hit 40, a ball at most its range in 7-pixel steps.
  EXPECT_LT(s.mostShots, 1000u);
  EXPECT_LT(s.mostWater, 2000u);
  EXPECT_LT(s.mostHits, 500u);
  EXPECT_LT(s.heapAtEnd, s.heapAt1000 + (1u << 20)) << "the heap grew by more than 1 MB";
}

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    seedRandom(11);
    useManualClock(true);
    scriptMessageBoxes({});
    fontSmall = loadFont(1, "Arial", 10, 0);
    fontLarge = loadFont(2, "Arial", 50, 0);
    fontHuge = loadFont(3, "Arial", 100, fontHighQuality);
    p1Device = 1;
    p1KeySet = 1;
    localPlayers = 1;
    difficulty = 3;
  }
  void TearDown() override { useManualClock(false); }
};

// Two of the five computer ships sink early; the others fight on.
TEST_F(SoakTest, DeathmatchOfComputerShipsAgainstAScriptedPlayer) {
  gameMode = 1;
  shipClasses = {shipClass(1e6f), shipClass(60)};
  ships.assign(6, Ship{});
  for (int k = 4; k < 6; k++) ships[k].classIndex = 1;
  Soak soak = runFrames();
  report("Deathmatch", soak);
  expectBoundedAndFlat(soak);
  int sunk = 0;
  for (const Ship& ship : ships) sunk += ship.sunk;
  EXPECT_GE(sunk, 1) << "ships were sunk during the run";
}

TEST_F(SoakTest, SurvivalWithWaves) {
  gameMode = 2;
  shipClasses = {shipClass(40)};
  ships.assign(2, Ship{});
  Soak soak = runFrames();
  report("Survival", soak);
  expectBoundedAndFlat(soak);
  EXPECT_GE(enemyCounter, 2) << "waves of enemies came and were sunk";
}

}  // namespace
