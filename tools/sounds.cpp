// The two sounds: a cannon shot (11025 Hz, 0.93 s) and a hit on a hull
// (22050 Hz, 3.65 s), synthesised from filtered noise and damped tones,
// stored as 8-bit unsigned mono PCM WAV files.
#include <algorithm>
#include <cmath>

#include "tools/assets.h"
#include "tools/random.h"

namespace {

void putTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// Soft-clips, fades the last 20 ms out (no click at the end) and packs
// the samples as a RIFF/WAVE file; an odd data chunk gets its pad byte.
std::vector<uint8_t> wavFile(std::vector<float> samples, int rate) {
  size_t fade = rate / 50;
  for (size_t i = 0; i < fade && i < samples.size(); i++)
    samples[samples.size() - 1 - i] *= float(i) / fade;
  uint32_t size = samples.size();
  uint32_t pad = size & 1;
  std::vector<uint8_t> out;
  putTag(out, "RIFF");
  putLittle(out, 4 + 24 + 8 + size + pad, 4);
  putTag(out, "WAVE");
  putTag(out, "fmt ");
  putLittle(out, 16, 4);
  putLittle(out, 1, 2);  // PCM
  putLittle(out, 1, 2);  // mono
  putLittle(out, rate, 4);
  putLittle(out, rate, 4);  // bytes per second
  putLittle(out, 1, 2);     // block align
  putLittle(out, 8, 2);
  putTag(out, "data");
  putLittle(out, size, 4);
  for (float s : samples) out.push_back(uint8_t(std::lround(128 + 127 * std::tanh(s))));
  if (pad) out.push_back(128);
  return out;
}

// One-pole low-pass step with a cutoff in Hz.
float lowPass(float& state, float input, float cutoff, int rate) {
  float k = 1 - std::exp(-twoPi * cutoff / rate);
  state += k * (input - state);
  return state;
}

// A damped tone whose pitch glides from f0 toward f1.
void addThump(std::vector<float>& out, int rate, size_t start, float f0, float f1, float gain,
              float decay) {
  float phase = 0;
  for (size_t i = start; i < out.size(); i++) {
    float t = float(i - start) / rate;
    if (t > decay * 8) break;
    float f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.7f));
    phase += twoPi * f / rate;
    float attack = std::min(1.0f, t * 400);
    out[i] += gain * attack * std::exp(-t / decay) * std::sin(phase);
  }
}

}  // namespace

std::vector<uint8_t> makeShotSound() {
  const int rate = 11025;
  std::vector<float> out(10230, 0.0f);
  Random random(7);
  float bright = 0, dark = 0, darker = 0;
  for (size_t i = 0; i < out.size(); i++) {
    float t = float(i) / rate;
    float noise = random.range(-1, 1);
    float attack = std::min(1.0f, t * 600);
    // The blast: bright at first, then ever darker as the boom rolls away.
    float blast = lowPass(bright, noise, 2600 * std::exp(-t * 9) + 300, rate);
    float rumble = lowPass(darker, lowPass(dark, noise, 260, rate), 180, rate);
    out[i] = attack * (2.4f * blast * std::exp(-t / 0.05f) + 5.0f * rumble * std::exp(-t / 0.28f));
  }
  addThump(out, rate, 0, 120, 42, 1.3f, 0.16f);
  return wavFile(out, rate);
}

std::vector<uint8_t> makeHitSound() {
  const int rate = 22050;
  std::vector<float> out(80537, 0.0f);
  Random random(11);
  float crackState = 0, lowA = 0, lowB = 0, splinterState = 0;
  for (size_t i = 0; i < out.size(); i++) {
    float t = float(i) / rate;
    float noise = random.range(-1, 1);
    // Crack of the planks: a short, hard burst of high noise.
    float high = noise - lowPass(crackState, noise, 900, rate);
    float crack = 2.2f * high * std::exp(-t / 0.025f) * std::min(1.0f, t * 2000);
    // Falling debris: low rumble swelling in and dying away slowly.
    float rumble = lowPass(lowB, lowPass(lowA, noise, 220, rate), 160, rate);
    float swell = std::min(1.0f, t * 6) * std::exp(-t / 1.1f);
    // Splinters: a high rattle that thins out.
    float rattle = noise - lowPass(splinterState, noise, 2500, rate);
    float splinters = (random.unit() < 0.02f * std::exp(-t * 2.5f)) ? rattle * 3 : 0;
    out[i] = crack + 6.0f * rumble * swell + 0.2f * rattle * std::exp(-t / 0.35f) + splinters;
  }
  // The knock of the hull, then pieces of wood falling back on deck.
  addThump(out, rate, 0, 190, 140, 1.0f, 0.06f);
  addThump(out, rate, 0, 430, 400, 0.5f, 0.03f);
  for (int k = 0; k < 14; k++) {
    float at = 0.15f + 2.4f * random.unit() * random.unit();
    float f = random.range(70, 180);
    addThump(out, rate, size_t(at * rate), f * 1.3f, f, random.range(0.15f, 0.45f) * std::exp(-at),
             random.range(0.03f, 0.08f));
  }
  return wavFile(out, rate);
}
