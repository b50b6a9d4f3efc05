// Sounds registered from WAV bytes and played under SDL's dummy audio driver.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <string>

#include "game/embedded.h"
#include "platform/sound/sound.h"

namespace {

// Writes value in little-endian order, as RIFF headers require.
void put32(std::string& out, unsigned value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 255);
}

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 255);
  out += static_cast<char>((value >> 8) & 255);
}

// 8-bit mono PCM, a square wave.
std::string wav(unsigned rate, unsigned samples) {
  // The header totals 44 bytes. The RIFF size counts everything after its own 8 bytes: "WAVE" (4),
  // the fmt chunk (8 + 16) and the data header (8), which is 36, plus one byte per sample.
  std::string out = "RIFF";
  put32(out, 36 + samples);
  out += "WAVEfmt ";
  put32(out, 16);
  // Format 1 (PCM), one channel, the byte rate equal to the sample rate, and 1-byte blocks of 8
  // bits.
  put16(out, 1);
  put16(out, 1);
  put32(out, rate);
  put32(out, rate);
  put16(out, 1);
  put16(out, 8);
  out += "data";
  put32(out, samples);
  // Unsigned 8-bit samples centred on 128: 20 samples at 200, then 20 at 56, a period of 40; at
  // 11025 Hz that is about 276 Hz.
  for (unsigned i = 0; i < samples; ++i) out += static_cast<char>((i / 20) % 2 ? 200 : 56);
  return out;
}

int registerWav(int number, const std::string& bytes) {
  // The string's size is passed on, so any bytes the string holds are all handed over.
  return loadSoundFromMemory(number, reinterpret_cast<const unsigned char*>(bytes.data()),
                             bytes.size());
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A driver that is already set is kept. TearDown's stopSound lets each test start sound
    // afresh.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_EQ(initSound(), 1) << SDL_GetError();
  }
  void TearDown() override { stopSound(); }
};

TEST_F(SoundTest, RegisteredSoundsPlayOnOwnChannels) {
  ASSERT_EQ(loadSoundFromMemory(2, shotSoundWav, shotSoundWavSize), 1);
  ASSERT_EQ(loadSoundFromMemory(1, hitSoundWav, hitSoundWavSize), 1);
  EXPECT_GE(Mix_AllocateChannels(-1), 32);
  int before = soundPlayCount(2);
  playSoundOverlapping(2, 50);
  playSoundOverlapping(2, 100);
  EXPECT_EQ(soundPlayCount(2), before + 2);
  // The two overlapping plays of one sound take two channels at once.
  EXPECT_EQ(Mix_Playing(-1), 2);
  // The volume is a gain in dB on each voice, no longer SDL_mixer's
  // linear channel volume, which stays at full on every channel.
  int volumes = 0;
  for (int channel = 0; channel < Mix_AllocateChannels(-1); ++channel)
    if (Mix_Playing(channel)) volumes += Mix_Volume(channel, -1);
  EXPECT_EQ(volumes, 2 * MIX_MAX_VOLUME);
}

// Even in dB from 1 to 100, silent at 0, and any number a data file holds
// is taken as the nearest end.
TEST(SoundVolumeTest, EvenInDbAndClamped) {
  struct Case {
    int volume;
    double db;
  };
  // The cases imply 0.2 dB per step: 50 is 50 steps below 100, so -10 dB; 15 is 85 steps down, so
  // -17 dB. Values above 100 clamp to 0 dB, and values of 0 or below are silent.
  const Case cases[] = {{100, 0},      {50, -10},     {15, -17},         {1, -19.8},
                        {101, 0},      {127, 0},      {INT_MAX, 0},      {-1, -HUGE_VAL},
                        {-128, -HUGE_VAL}, {INT_MIN, -HUGE_VAL}, {0, -HUGE_VAL}};
  for (const Case& c : cases) {
    if (std::isinf(c.db)) {
      EXPECT_EQ(soundVolumeGain(c.volume), 0) << c.volume;
      EXPECT_TRUE(std::isinf(soundVolumeDb(c.volume)) && soundVolumeDb(c.volume) < 0) << c.volume;
    } else {
      EXPECT_NEAR(soundVolumeDb(c.volume), c.db, 1e-4) << c.volume;
      // The gain is an amplitude ratio, so 20 * log10 of it must give back the same dB figure.
      EXPECT_NEAR(20 * std::log10(soundVolumeGain(c.volume)), c.db, 1e-3) << c.volume;
    }
  }
  for (int v = 1; v < 100; ++v)
    EXPECT_NEAR(soundVolumeDb(v + 1) - soundVolumeDb(v), volumeDbPerStep, 1e-4) << v;
}

TEST_F(SoundTest, MoreShotsThanChannelsAreFine) {
  ASSERT_EQ(registerWav(5, wav(11025, 11025)), 1);
  int before = soundPlayCount(5);
  // Forty plays are more than the channels; each one is still counted, and every channel ends up
  // busy.
  for (int i = 0; i < 40; ++i) playSoundOverlapping(5, 30);
  EXPECT_EQ(soundPlayCount(5), before + 40);
  EXPECT_EQ(Mix_Playing(-1), Mix_AllocateChannels(-1));
}

TEST_F(SoundTest, ReplacingAndRejecting) {
  ASSERT_EQ(registerWav(3, wav(22050, 4000)), 1);
  playSoundOverlapping(3, 100);
  ASSERT_EQ(registerWav(3, wav(11025, 2000)), 1);  // replaces, even while playing
  playSoundOverlapping(3, 100);
  // In order: empty; "RIFF" alone; a RIFF size of 16 with junk in place of chunks; and a valid
  // file cut at 30 bytes, inside the fmt chunk, which ends at byte 36.
  const std::string broken[] = {"", "RIFF", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 24),
                                wav(11025, 100).substr(0, 30)};
  for (const std::string& bytes : broken) EXPECT_EQ(registerWav(4, bytes), 0) << bytes.size();
  int before = soundPlayCount(4);
  playSoundOverlapping(4, 100);  // never registered
  playSoundOverlapping(77, 100);
  // Plays of numbers that hold no sound are ignored and not counted.
  EXPECT_EQ(soundPlayCount(4), before);
}

// No device at all: the game goes on silently.
TEST(SoundOffTest, WithoutADeviceNothingPlays) {
  stopSound();
  // Saved so that the bogus driver name set next can be put back for the tests that follow.
  std::string previous = getenv("SDL_AUDIODRIVER") ? getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_EQ(initSound(), 0);
  setenv("SDL_AUDIODRIVER", previous.c_str(), 1);
  std::string bytes = wav(11025, 500);
  EXPECT_EQ(registerWav(7, bytes), 0);
  for (int volume : {0, 15, 100, INT_MAX, INT_MIN}) playSoundOverlapping(7, volume);
  EXPECT_EQ(soundPlayCount(7), 0);
  // With no device, nothing is mixed at all.
  EXPECT_EQ(soundFramesMixed(), 0);
  stopSound();
}

TEST(SoundOffTest, WithoutAudioNothingPlays) {
  // Without initSound after stopSound, registering and playing both do nothing.
  stopSound();
  std::string bytes = wav(11025, 500);
  EXPECT_EQ(registerWav(6, bytes), 0);
  playSoundOverlapping(6, 100);
  EXPECT_EQ(soundPlayCount(6), 0);
  stopSound();
}

}  // namespace
