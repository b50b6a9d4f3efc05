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
#include "platform/sound/sound.h"
#include "tests/support.h"

namespace {

struct Capture {
  std::vector<int16_t> samples;
  int bufferFrames = 0;
  std::atomic<int> buffers{0};  // mixed since the capture began
  bool on = false;
};
Capture capture;

void afterMix(void*, Uint8* stream, int bytes) {
  if (!capture.on) return;
  const int16_t* s = reinterpret_cast<const int16_t*>(stream);
  capture.samples.insert(capture.samples.end(), s, s + bytes / 2);
  capture.bufferFrames = bytes / 4;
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

double dbfs(double peak) { return 20 * std::log10(peak / 32768.0); }

void put32(std::string& out, unsigned value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 255);
}

// 8-bit mono PCM at 11025 Hz, a 276 Hz square wave `step` above and below
// the middle: quiet enough that the leveller and the limiter rest, so the
// output shows the voices as they add.
std::string quietSquare(int step, unsigned samples) {
  std::string out = "RIFF";
  put32(out, 36 + samples);
  out += "WAVEfmt ";
  put32(out, 16);
  out += std::string("\1\0\1\0", 4);
  put32(out, 11025);
  put32(out, 11025);
  out += std::string("\1\0\x08\0", 4);
  out += "data";
  put32(out, samples);
  for (unsigned i = 0; i < samples; ++i) out += static_cast<char>(128 + ((i / 20) % 2 ? step : -step));
  return out;
}

constexpr int quietSound = 9;

void registerQuiet(int step, unsigned samples) {
  std::string wav = quietSquare(step, samples);
  ASSERT_EQ(loadSoundFromMemory(quietSound, reinterpret_cast<const unsigned char*>(wav.data()), wav.size()), 1);
}

// Index of the first frame that is not silent, or -1.
long onsetOf(const std::vector<int16_t>& samples) {
  for (size_t i = 0; i < samples.size(); ++i)
    if (samples[i] != 0) return static_cast<long>(i / 2);
  return -1;
}

double rmsOf(const std::vector<int16_t>& samples, long fromFrame, long frames) {
  double sum = 0;
  long n = 0;
  for (long i = 2 * fromFrame; i < 2 * (fromFrame + frames) && i < long(samples.size()); ++i, ++n)
    sum += double(samples[i]) * samples[i];
  return n ? std::sqrt(sum / n) : 0;
}

int peakBetween(const std::vector<int16_t>& samples, long fromFrame, long frames) {
  int peak = 0;
  for (long i = 2 * fromFrame; i < 2 * (fromFrame + frames) && i < long(samples.size()); ++i)
    peak = std::max(peak, std::abs(int(samples[i])));
  return peak;
}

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
  // call, and returns what the mixer delivered once all have ended. A
  // start that the audio thread overtook (a busy machine) repeats the run.
  std::vector<int16_t> record(const std::vector<Start>& starts, int volume) {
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
          playSoundOverlapping(starts[i].sound, volume);
        SDL_UnlockAudioDevice(device);
      }
      EXPECT_TRUE(waitFor([] { return Mix_Playing(-1) == 0; }, 60));
      // The limiter's look-ahead still holds the last frames.
      int ended = capture.buffers;
      EXPECT_TRUE(waitFor([&] { return capture.buffers > ended + 1; }, 10));
      SDL_LockAudioDevice(device);
      capture.on = false;
      std::vector<int16_t> samples = capture.samples;
      SDL_UnlockAudioDevice(device);
      if (onTime) return samples;
    }
    ADD_FAILURE() << "the audio thread overtook every attempt";
    return {};
  }

  int peakOf(const std::vector<Start>& starts, int volume) {
    int peak = 0;
    for (int16_t s : record(starts, volume)) peak = std::max(peak, std::abs(int(s)));
    return peak;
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
      // 15 is 17 dB below full volume, which holds a lone shot just
      // below the limiter's ceiling of -1 dBFS; a crowd never goes higher.
      {"one shot", {{shotSound, 0}}, -19, -17},
      {"one hit", {{hitSound, 0}}, -19, -17},
      {"ten shots and five hits", battle, -19, -17},
  };
  for (const Case& c : cases) {
    int peak = peakOf(c.starts, soundVolume);
    std::printf("%s at volume %d: peak %d, %.1f dBFS\n", c.what, soundVolume, peak, dbfs(peak));
    EXPECT_GE(dbfs(peak), c.atLeast) << c.what;
    EXPECT_LT(dbfs(peak), c.below) << c.what;
    EXPECT_LT(peak, fullScale) << c.what << " reaches full scale";
  }
}

// How alike two recordings are from their onsets on: 1 when one is the
// other scaled, as copies that add in phase are of one copy.
double likeness(const std::vector<int16_t>& a, const std::vector<int16_t>& b, long frames) {
  long ia = 2 * onsetOf(a), ib = 2 * onsetOf(b);
  double ab = 0, aa = 0, bb = 0;
  for (long i = 0; i < 2 * frames && ia + i < long(a.size()) && ib + i < long(b.size()); ++i) {
    ab += double(a[ia + i]) * b[ib + i];
    aa += double(a[ia + i]) * a[ia + i];
    bb += double(b[ib + i]) * b[ib + i];
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 1;
}

// Copies of one sound started in the same mixer buffer must not add in
// phase, which would only make one louder bang of the same shape. Quiet
// copies, so that the limiter leaves the shape alone.
TEST_F(SoundMix, CopiesStartedTogetherDoNotAddInPhase) {
  registerQuiet(1, 11025);
  const long window = 44100 / 10;  // the first 100 ms
  std::vector<int16_t> one = record({{quietSound, 1}}, 100);
  ASSERT_GE(onsetOf(one), 0);
  for (int copies : {2, 4, 8}) {
    std::vector<Start> together(copies, Start{quietSound, 1});
    std::vector<int16_t> sum = record(together, 100);
    ASSERT_GE(onsetOf(sum), 0);
    double alike = likeness(one, sum, window);
    std::printf("%d copies in one buffer: likeness to one copy %.2f, %.1f dB above it\n", copies, alike,
                20 * std::log10(rmsOf(sum, onsetOf(sum), window) / rmsOf(one, onsetOf(one), window)));
    EXPECT_LT(alike, 0.9) << copies << " copies add up to one louder copy";
  }
}

// Each play is heard at its own volume from its first sample on, whatever
// volume the channel played at before, and within the buffer after the
// call: the limiter's look-ahead is the only delay the mix adds.
TEST_F(SoundMix, TheVolumeHoldsFromTheFirstSampleAndLatencyIsShort) {
  registerQuiet(2, 2205);
  const int volumes[] = {100, 20, 100, 1, 60, 0, 100};
  int full = 0;
  for (int volume : volumes) {
    std::vector<int16_t> out = record({{quietSound, 2}}, volume);
    long startFrame = 2L * capture.bufferFrames;
    long onset = onsetOf(out);
    if (volume == 0) {
      EXPECT_EQ(onset, -1) << "volume 0 is silent";
      continue;
    }
    ASSERT_GE(onset, startFrame) << "volume " << volume;
    int first = peakBetween(out, onset, capture.bufferFrames);
    if (volume == 100) full = first;
    ASSERT_GT(full, 0);
    double expected = 20 * std::log10(full * soundVolumeGain(volume));
    std::printf("volume %d: first buffer %.1f dBFS (%.1f expected), heard %ld frames after its buffer began\n",
                volume, dbfs(first), dbfs(full * soundVolumeGain(volume)), onset - startFrame);
    EXPECT_NEAR(20 * std::log10(double(first)), expected, 1.0) << "volume " << volume;
    // Waiting for the buffer, playing it out and the delay inside it.
    double latencyMs = (2.0 * capture.bufferFrames + (onset - startFrame)) * 1000 / 44100;
    EXPECT_LT(latencyMs, 50) << "volume " << volume;
  }
}

}  // namespace
