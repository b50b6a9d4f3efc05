#include "platform/sound_bus.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float ceiling = 29000;  // -1.06 dBFS
constexpr int lookAhead = 96;     // frames, 2.2 ms
constexpr float limiterRelease = 1.0f / (0.15f * busRate);
// The leveller: above this short-term level it gives way at 4:1.
constexpr float levelThreshold = 2000;  // RMS, -24 dBFS
constexpr float levelRatio = 4;
constexpr float levelWindow = 1.0f / (0.3f * busRate);
constexpr float levelAttack = 1.0f / (0.05f * busRate);
constexpr float levelRelease = 1.0f / (0.5f * busRate);

struct Bus {
  float power, level;                       // leveller
  std::array<float, 2 * lookAhead> delayed;  // stereo ring
  std::array<float, lookAhead> needed;       // gain each frame needs
  std::array<float, lookAhead> held;         // the released minimum
  float release;
  int at;
};
Bus bus;

float levellerGain(float left, float right) {
  bus.power += ((left * left + right * right) / 2 - bus.power) * levelWindow;
  float target = 1;
  if (bus.power > levelThreshold * levelThreshold)
    target = std::pow(levelThreshold * levelThreshold / bus.power, 0.5f * (1 - 1 / levelRatio));
  bus.level += (target - bus.level) * (target < bus.level ? levelAttack : levelRelease);
  return bus.level;
}

// The gain for the frame leaving the delay line, lookAhead - 1 behind the
// newest: the smallest gain any frame of a window needs, released slowly,
// averaged over the windows that hold the leaving frame. Each of them
// holds it, so the average never exceeds what that frame needs.
float limiterGain(float needed) {
  bus.needed[bus.at] = needed;
  float smallest = *std::min_element(bus.needed.begin(), bus.needed.end());
  bus.release = std::min(smallest, bus.release + limiterRelease);
  bus.held[bus.at] = bus.release;
  float sum = 0;
  for (float h : bus.held) sum += h;
  return std::min(1.0f, sum / lookAhead);
}

// The limiter has brought every frame within the ceiling.
int16_t toSample(float v) { return static_cast<int16_t>(std::lround(v)); }

}  // namespace

void resetSoundBus() {
  bus.power = 0;
  bus.level = 1;
  bus.delayed.fill(0);
  bus.needed.fill(1);
  bus.held.fill(1);
  bus.release = 1;
  bus.at = 0;
}

void runSoundBus(int16_t* s, int count, float makeUp, float volume) {
  for (int frame = 0; frame < count; ++frame) {
    float left = s[2 * frame] * makeUp, right = s[2 * frame + 1] * makeUp;
    float level = levellerGain(left, right);
    left *= level;
    right *= level;
    float loudest = std::max(std::fabs(left), std::fabs(right));
    float gain = limiterGain(loudest > ceiling ? ceiling / loudest : 1) * volume;
    bus.delayed[2 * bus.at] = left;
    bus.delayed[2 * bus.at + 1] = right;
    bus.at = (bus.at + 1) % lookAhead;
    s[2 * frame] = toSample(bus.delayed[2 * bus.at] * gain);
    s[2 * frame + 1] = toSample(bus.delayed[2 * bus.at + 1] * gain);
  }
}
