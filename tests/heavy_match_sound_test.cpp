// The heaviest match as a player hears it: a Deathmatch of two players
// against five computer ships on "Schwer", both players firing broadsides
// all the time, played through the real frame loop while SDL's disk driver
// writes the mixer's output to a file, as a sound card would play it. At
// full, half and the delivered volume no sample reaches full scale, peaks
// stay at or below -1 dBFS, full volume sits near -16 LUFS and the
// loudness follows the slider in dB. Loudness is measured by libebur128.
#include <SDL.h>
#include <SDL_mixer.h>
#include <ebur128.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/embedded.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/sound/sound.h"
#include "platform/windows/windows.h"
#include "tests/support.h"

namespace {

constexpr int rate = 44100;
constexpr int seconds = 15;

struct Measured {
  double loudness, samplePeakDb, truePeakDb;
  long fullScale;
};

Measured measure(const std::vector<int16_t>& samples) {
  ebur128_state* state = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_short(state, samples.data(), samples.size() / 2);
  Measured m{};
  ebur128_loudness_global(state, &m.loudness);
  double truePeak = 0;
  for (unsigned c = 0; c < 2; ++c) {
    double p = 0;
    ebur128_true_peak(state, c, &p);
    truePeak = std::max(truePeak, p);
  }
  ebur128_destroy(&state);
  int peak = 0;
  for (int16_t s : samples) {
    peak = std::max(peak, std::abs(int(s)));
    if (s >= 32767 || s <= -32767) ++m.fullScale;
  }
  m.samplePeakDb = 20 * std::log10(std::max(peak, 1) / 32768.0);
  m.truePeakDb = 20 * std::log10(std::max(truePeak, 1e-9));
  return m;
}

std::vector<int16_t> readRaw(const std::string& path) {
  std::string bytes = readFile(path);
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

void holdFireKeys(bool down) {
  using namespace scanCode;
  for (int key : {w, a, v, b, up, left, keypad1, keypad2}) pushKey(key, down);
}

void keepEveryShipAfloat() {
  for (Ship& s : ships)
    if (const ShipClass* c = s.classIndex < int(shipClasses.size()) ? &shipClasses[s.classIndex] : nullptr)
      s.health = c->Health;
}

class HeavyMatchSound : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    // Classes and volume as delivered, whatever tests did to the game folder's copy.
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir((gameDir() + "/../delivery").c_str()), 0);
    soundVolume = -1;
    readSettings();
    readShipClasses();
    ASSERT_EQ(chdir(previous), 0);
    delivered = soundVolume;
    ASSERT_FALSE(shipClasses.empty());
  }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }

  // Opens the disk driver into a fresh file in dir, with both sounds.
  void openSound(const TempDir& dir) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", dir.file("mix.raw").c_str(), 1);
    EXPECT_EQ(initSound(), 1) << SDL_GetError();
    EXPECT_EQ(loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize), 1);
    EXPECT_EQ(loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize), 1);
  }

  // One sound alone, played through the game's call until it has ended.
  std::vector<int16_t> recordAlone(int sound, int volume) {
    TempDir dir;
    openSound(dir);
    playSoundOverlapping(sound, volume);
    long start = soundFramesMixed();
    // 4 s of the mixer's clock: the hit lasts 3.65 s.
    for (int waited = 0; soundFramesMixed() - start < rate * 4 && waited < 60000; waited++) SDL_Delay(1);
    EXPECT_GE(soundFramesMixed() - start, rate * 4);
    stopSound();
    return readRaw(dir.file("mix.raw"));
  }

  // Plays the match for some seconds of the mixer's own clock, a frame
  // each 1/60 s of it (late frames catch up), and returns what the disk
  // driver wrote.
  std::vector<int16_t> record(int volume) {
    TempDir dir;
    linkGameData();  // the match pictures: without them no ball hits
    openSound(dir);
    soundAvailable = 1;
    std::vector<ShipClass> classes = shipClasses;
    setUpOneOnOne(1);
    shipClasses = classes;
    ships.assign(7, Ship{});
    for (size_t k = 0; k < ships.size(); k++) ships[k].classIndex = int(k % classes.size());
    localPlayers = 2;
    difficulty = 3;
    p2Device = 1;
    p2KeySet = 2;
    soundVolume = static_cast<int8_t>(volume);
    scriptMessageBoxes({});
    openMatch();
    countdown = 0;
    // The computer ships start around the players, in reach of their broadsides.
    const int around[5][2] = {{560, 250}, {1040, 250}, {560, 650}, {1040, 650}, {800, 150}};
    for (int k = 0; k < 5; k++) ships[2 + k].x = around[k][0], ships[2 + k].y = around[k][1];
    ships[0].x = 700, ships[0].y = 450;
    ships[1].x = 900, ships[1].y = 450;
    holdFireKeys(true);
    int shotsBefore = soundPlayCount(shotSound), hitsBefore = soundPlayCount(hitSound);
    long start = soundFramesMixed();
    for (int frame = 0; frame < seconds * 60; frame++) {
      EXPECT_TRUE(eventually([&] { return soundFramesMixed() - start >= frame * rate / 60L; }));
      keepEveryShipAfloat();
      EXPECT_TRUE(playMatchFrame()) << "the match ended at frame " << frame;
    }
    holdFireKeys(false);
    EXPECT_TRUE(leaveMatch());
    std::printf("volume %d: %d shots and %d hits in %d s\n", volume,
                soundPlayCount(shotSound) - shotsBefore, soundPlayCount(hitSound) - hitsBefore, seconds);
    EXPECT_GT(soundPlayCount(shotSound) - shotsBefore, 10 * seconds) << "not a heavy match";
    EXPECT_GT(soundPlayCount(hitSound) - hitsBefore, 3 * seconds) << "not a heavy match";
    stopSound();
    soundAvailable = 0;
    return readRaw(dir.file("mix.raw"));
  }

  int delivered = 0;
};

TEST_F(HeavyMatchSound, NeverClipsAndFollowsTheSliderInDb) {
  EXPECT_EQ(delivered, 15);
  struct Case {
    int volume;
    Measured m;
  };
  std::vector<Case> cases = {{100, {}}, {50, {}}, {delivered, {}}};
  for (Case& c : cases) {
    c.m = measure(record(c.volume));
    std::printf("volume %d: %.1f LUFS, sample peak %.2f dBFS, true peak %.2f dBTP, %ld at full scale\n",
                c.volume, c.m.loudness, c.m.samplePeakDb, c.m.truePeakDb, c.m.fullScale);
    EXPECT_EQ(c.m.fullScale, 0) << "volume " << c.volume;
    EXPECT_LE(c.m.samplePeakDb, -1.0) << "volume " << c.volume;
  }
  EXPECT_NEAR(cases[0].m.loudness, -16, 2) << "at full volume";
  // Below full volume the limiter rests: each step of the slider is its dB.
  for (size_t k = 1; k < cases.size(); k++)
    EXPECT_NEAR(cases[k].m.loudness - cases[0].m.loudness, soundVolumeDb(cases[k].volume), 2.5)
        << "volume " << cases[k].volume;
}

// Old volume 5 played a lone shot near -38 LUFS, which players called
// almost silent; at the delivered 15 it must stand well above that.
TEST_F(HeavyMatchSound, ALoneShotAtTheDeliveredVolumeIsClearlyAudible) {
  struct Case {
    const char* what;
    int sound;
    double atLeastLufs, atLeastPeak;
  };
  const Case cases[] = {{"one shot", shotSound, -34, -20}, {"one hit", hitSound, -41, -20}};
  for (const Case& c : cases) {
    Measured m = measure(recordAlone(c.sound, delivered));
    std::printf("%s at volume %d: %.1f LUFS, sample peak %.2f dBFS\n", c.what, delivered, m.loudness,
                m.samplePeakDb);
    EXPECT_GE(m.loudness, c.atLeastLufs) << c.what;
    EXPECT_GE(m.samplePeakDb, c.atLeastPeak) << c.what;
    EXPECT_LE(m.samplePeakDb, -1.0) << c.what;
  }
}

}  // namespace
