#include "platform/sound/sound_bus.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr float ceiling = 29000;  // -1.06 dBFS
constexpr int lookAhead = 96;     // frames, 2.2 ms
constexpr float limiterRelease = 1.0f / (0.15f * busRate);
// The crowd: beyond 1.8 voices at full level the bus takes back
// most of what each further voice adds, so a battle is not much louder
// than a lone shot (the heaviest match sits near -16 LUFS at 100).
constexpr float crowdStart = 1.8f;
constexpr float crowdExponent = 0.8f;
constexpr float crowdAttack = 1.0f / (0.02f * busRate);
constexpr float crowdRelease = 1.0f / (0.5f * busRate);

struct Bus {
  float crowd;                               // its smoothed gain
  std::array<float, 2 * lookAhead> delayed;  // stereo ring
  std::array<float, lookAhead> needed;       // gain each frame needs
  std::array<float, lookAhead> held;         // the released minimum
  float release;
  int at;
};
Bus bus;

float crowdGain(float target) {
  bus.crowd += (target - bus.crowd) * (target < bus.crowd ? crowdAttack : crowdRelease);
  return bus.crowd;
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
  bus.crowd = 1;
  bus.delayed.fill(0);
  bus.needed.fill(1);
  bus.held.fill(1);
  bus.release = 1;
  bus.at = 0;
}

void runSoundBus(int16_t* s, int count, float makeUp, float volume, float voices) {
  float target = voices > crowdStart ? std::pow(crowdStart / voices, crowdExponent) : 1;
  for (int frame = 0; frame < count; ++frame) {
    float left = s[2 * frame] * makeUp, right = s[2 * frame + 1] * makeUp;
    float level = crowdGain(target);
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
