// The heaviest match as it sounds: two players firing broadsides all the
// time against five computer ships on "Schwer", the mixer's output written
// by SDL's disk driver, measured by libebur128 at volume 15 and 100.
#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL.h>

#include "bench/bench.h"
#include "game/embedded.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/sound/sound.h"
#include "state/state.h"

namespace {

// Sample frames per second per channel; each frame is 4 bytes of 16-bit stereo, so pacing,
// trimming and loudness all count in these units.
constexpr int rate = 44100;

// Any running sound is stopped first, so the driver and disk file set here are in place when
// initSound opens the device; the two match sounds are loaded after each start.
void startSound(const char* driver, const std::string& file) {
  stopSound();
  setenv("SDL_AUDIODRIVER", driver, 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  soundAvailable = initSound();
  loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize);
  loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize);
}

void holdFireKeys(bool down) {
  using namespace scanCode;
  for (int key : {w, a, v, b, up, left, keypad1, keypad2}) pushKey(key, down);
}

// A frame each 1/60 s of the mixer's clock; every ship stays afloat.
void playHeavyMatch(int seconds) {
  setUpDeathmatch(2, 5);
  openMatch();
  runCountdown();
  // The five computer ships (indices 2 to 6) are ringed around the two players placed at y 450.
  const int around[5][2] = {{560, 250}, {1040, 250}, {560, 650}, {1040, 650}, {800, 150}};
  for (int k = 0; k < 5; k++) ships[2 + k].x = around[k][0], ships[2 + k].y = around[k][1];
  ships[0].x = 700, ships[0].y = 450;
  ships[1].x = 900, ships[1].y = 450;
  holdFireKeys(true);
  long start = soundFramesMixed();
  for (int frame = 0; frame < seconds * 60; frame++) {
    while (soundFramesMixed() - start < frame * rate / 60L) SDL_Delay(1);
    // Health goes back to the class maximum each frame, skipping a ship whose class index is out
    // of range, so no ship sinks.
    for (Ship& s : ships)
      if (s.classIndex >= 0 && s.classIndex < int(shipClasses.size())) s.health = shipClasses[s.classIndex].Health;
    playMatchFrame();
  }
  holdFireKeys(false);
  leaveMatch();
}

std::vector<int16_t> recordHeavyMatch(int volume, int seconds, const std::string& file) {
  startSound("disk", file);
  // The volume setting is restored after the match.
  int8_t kept = soundVolume;
  soundVolume = static_cast<int8_t>(volume);
  playHeavyMatch(seconds);
  soundVolume = kept;
  stopSound();
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // From the first shot on (the silence of the match's start left out),
  // as long as the match was played.
  size_t from = 0;
  // Whole 4-byte frames of zeros are skipped, which keeps left and right channels aligned.
  while (from + 4 <= bytes.size() && std::all_of(&bytes[from], &bytes[from] + 4, [](char c) { return c == 0; }))
    from += 4;
  // At most the played length is kept: 20 seconds are 20 * 44100 * 4 = 3 528 000 bytes, or 1 764
  // 000 samples.
  size_t length = std::min(bytes.size() - from, size_t(seconds) * rate * 4);
  std::vector<int16_t> samples(length / 2);
  std::copy(bytes.data() + from, bytes.data() + from + length, reinterpret_cast<char*>(samples.data()));
  return samples;
}

void printLoudness(int volume, const std::vector<int16_t>& samples) {
  // Two interleaved channels, so frames handed over are samples / 2.
  ebur128_state* state = ebur128_init(2, rate, EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK);
  ebur128_add_frames_short(state, samples.data(), samples.size() / 2);
  double loudness = 0, truePeak = 0;
  ebur128_loudness_global(state, &loudness);
  for (unsigned c = 0; c < 2; c++) {
    double p = 0;
    ebur128_true_peak(state, c, &p);
    truePeak = std::max(truePeak, p);
  }
  ebur128_destroy(&state);
  int peak = 0;
  long full = 0;
  for (int16_t s : samples) {
    peak = std::max(peak, std::abs(int(s)));
    // Both 32767 and -32767 or below count as full scale.
    if (s >= 32767 || s <= -32767) full++;
  }
  std::string label = "heavy match sound at volume " + std::to_string(volume);
  printRow(label + ": integrated loudness", format("%.1f LUFS", loudness));
  // A silent recording has peak 0; max with 1 gives a floor of about -90.3 dBFS instead of the log
  // of zero.
  printRow(label + ": sample peak / true peak",
           format("%.2f dBFS / ", 20 * std::log10(std::max(peak, 1) / 32768.0)) +
               format("%.2f dBTP", 20 * std::log10(std::max(truePeak, 1e-9))));
  printRow(label + ": samples at full scale", format("%.0f", double(full)));
}

}  // namespace

void benchHeavyMatchSound() {
  std::string file = "/tmp/kaperwind-bench-sound.raw";
  // Both runs write the same file, the second overwriting the first.
  for (int volume : {15, 100}) printLoudness(volume, recordHeavyMatch(volume, 20, file));
  std::remove(file.c_str());
  startSound("dummy", "");
}

int recordHeavyMatchSound(const std::string& file, int seconds) {
  std::vector<int16_t> samples = recordHeavyMatch(15, seconds, file);
  // The recorded file is replaced by the trimmed samples; an empty result returns 1.
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(samples.data()), std::streamsize(samples.size() * 2));
  startSound("dummy", "");
  return samples.empty() ? 1 : 0;
}
