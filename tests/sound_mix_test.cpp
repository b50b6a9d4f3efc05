// The delivered volume as a player hears it: the game's two sounds at the
// "Lautstärke" of the delivered data file, mixed by SDL_mixer itself and
// caught after its mix (SDL's disk driver stands in for a sound card).
// A shot alone must be clearly audible and a crowded moment of a battle
// must never reach full scale, where the mixer clips.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/embedded.h"
#include "platform/sound.h"
#include "tests/support.h"

namespace {

struct Capture {
  std::vector<int16_t> samples;
  std::atomic<int> buffers{0};  // mixed since the capture began
  bool on = false;
};
Capture capture;

void afterMix(void*, Uint8* stream, int bytes) {
  if (!capture.on) return;
  const int16_t* s = reinterpret_cast<const int16_t*>(stream);
  capture.samples.insert(capture.samples.end(), s, s + bytes / 2);
  capture.buffers++;
}

// The device SDL_mixer opened: the only one playing.
SDL_AudioDeviceID mixerDevice() {
  for (SDL_AudioDeviceID id = 1; id < 32; ++id)
    if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) return id;
  return 0;
}

bool waitFor(const std::function<bool()>& done, int seconds) {
  Uint32 end = SDL_GetTicks() + seconds * 1000;
  while (!done()) {
    if (SDL_TICKS_PASSED(SDL_GetTicks(), end)) return false;
    SDL_Delay(1);
  }
  return true;
}

struct Start {
  int sound;
  int buffer;  // the mixer buffer in which it starts (1024 frames, 23 ms)
};

double dbfs(int peak) { return 20 * std::log10(peak / 32768.0); }

class SoundMix : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    ASSERT_EQ(initSound(), 1) << SDL_GetError();
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&rate, &format, &channels));
    ASSERT_EQ(format, AUDIO_S16SYS);
    device = mixerDevice();
    ASSERT_NE(device, 0u);
    ASSERT_EQ(loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize), 1);
    ASSERT_EQ(loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize), 1);
    Mix_SetPostMix(afterMix, nullptr);
    // As delivered, whatever tests and players did to the game folder's copy.
    char previous[4096];
    ASSERT_TRUE(getcwd(previous, sizeof previous));
    ASSERT_EQ(chdir((gameDir() + "/../delivery").c_str()), 0);
    soundVolume = -1;
    readSettings();
    ASSERT_EQ(chdir(previous), 0);
  }
  void TearDown() override {
    Mix_SetPostMix(nullptr, nullptr);
    stopSound();
    unsetenv("SDL_AUDIODRIVER");
  }

  // Starts each sound at the start of its buffer through the game's own
  // call, and returns the loudest sample once all have ended. A start that
  // the audio thread overtook (a busy machine) repeats the whole run.
  int peakOf(const std::vector<Start>& starts) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      SDL_LockAudioDevice(device);
      capture.samples.clear();
      capture.buffers = 0;
      capture.on = true;
      SDL_UnlockAudioDevice(device);
      bool onTime = true;
      for (size_t i = 0; i < starts.size() && onTime;) {
        int buffer = starts[i].buffer;
        EXPECT_TRUE(waitFor([&] { return capture.buffers >= buffer; }, 10));
        SDL_LockAudioDevice(device);
        onTime = capture.buffers == buffer;
        for (; onTime && i < starts.size() && starts[i].buffer == buffer; ++i)
          playSoundOverlapping(starts[i].sound, soundVolume);
        SDL_UnlockAudioDevice(device);
      }
      EXPECT_TRUE(waitFor([] { return Mix_Playing(-1) == 0; }, 60));
      SDL_LockAudioDevice(device);
      capture.on = false;
      int peak = 0;
      for (int16_t s : capture.samples) peak = std::max(peak, std::abs(int(s)));
      SDL_UnlockAudioDevice(device);
      if (onTime) return peak;
    }
    ADD_FAILURE() << "the audio thread overtook every attempt";
    return 0;
  }

  SDL_AudioDeviceID device = 0;
};

TEST_F(SoundMix, DeliveredVolumeIsClearlyAudibleAndNeverClips) {
  EXPECT_GT(soundVolume, 5) << "the old 5 of 100 was almost silent";
  EXPECT_LE(soundVolume, 100);
  const int fullScale = 32767;
  struct Case {
    const char* what;
    std::vector<Start> starts;
    double atLeast, below;  // dBFS
  };
  std::vector<Start> battle;
  // Ten shots, two ships firing in the same moment five times, and five
  // hits in between: more at once than one second of a crowded match.
  for (int pair = 0; pair < 5; ++pair) {
    battle.push_back({shotSound, 2 * pair});
    battle.push_back({shotSound, 2 * pair});
    battle.push_back({hitSound, 2 * pair + 1});
  }
  const Case cases[] = {
      {"one shot", {{shotSound, 0}}, -18, -12},
      {"one hit", {{hitSound, 0}}, -18, -12},
      {"ten shots and five hits", battle, -12, 0},
  };
  for (const Case& c : cases) {
    int peak = peakOf(c.starts);
    std::printf("%s at volume %d: peak %d, %.1f dBFS\n", c.what, soundVolume, peak, dbfs(peak));
    EXPECT_GE(dbfs(peak), c.atLeast) << c.what;
    EXPECT_LT(dbfs(peak), c.below) << c.what;
    EXPECT_LT(peak, fullScale) << c.what << " reaches full scale";
  }
}

}  // namespace
