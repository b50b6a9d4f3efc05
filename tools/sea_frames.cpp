// The animated sea: 250 frames of 256 x 256 that tile in both directions
// and loop in time. The surface is a sum of waves whose wave numbers are
// whole cycles per 256 pixels and whose periods divide 250 frames, so
// every edge meets its opposite and frame 250 leads into frame 1.
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/assets.h"
#include "tools/random.h"

namespace {

constexpr int size = 256;
constexpr int frames = 250;
constexpr int phases = size * frames;  // phase steps of one full cycle

struct Wave {
  int kx, ky;       // cycles per picture
  int cycles;       // cycles per loop
  int offset;       // starting phase, in phase steps
  float amplitude;
};

std::vector<Wave> makeWaves() {
  Random random(2024);
  std::vector<Wave> waves;
  for (int i = 0; i < 40; i++) {
    // Wind from the upper left; short waves spread wider around it.
    float k = 3.0f + 22.0f * std::pow(random.unit(), 1.4f);
    float spread = 0.7f + 0.06f * k;
    float angle = 0.8f + random.range(-spread, spread);
    int kx = int(std::lround(k * std::cos(angle))), ky = int(std::lround(k * std::sin(angle)));
    if (kx == 0 && ky == 0) continue;
    float length = std::sqrt(float(kx * kx + ky * ky));
    int cycles = std::max(1, int(std::lround(1.6f * std::sqrt(length))));  // deep-water dispersion
    waves.push_back({kx, ky, cycles, int(random.next() % phases), 1.0f / std::pow(length, 1.1f)});
  }
  return waves;
}

struct Tables {
  std::vector<float> cosine, sine;
  Tables() : cosine(phases), sine(phases) {
    for (int i = 0; i < phases; i++) {
      cosine[i] = std::cos(6.2831853 * i / phases);
      sine[i] = std::sin(6.2831853 * i / phases);
    }
  }
};

// Height and slope of the surface in one frame.
void surface(const std::vector<Wave>& waves, const Tables& tables, int frame,
             std::vector<float>& height, std::vector<float>& slopeX, std::vector<float>& slopeY) {
  std::fill(height.begin(), height.end(), 0.0f);
  std::fill(slopeX.begin(), slopeX.end(), 0.0f);
  std::fill(slopeY.begin(), slopeY.end(), 0.0f);
  for (const Wave& w : waves) {
    int time = (w.offset - size * ((w.cycles * frame) % frames) + phases) % phases;
    float gx = w.amplitude * w.kx * 6.2831853f / size, gy = w.amplitude * w.ky * 6.2831853f / size;
    for (int y = 0; y < size; y++) {
      int row = w.ky * y;
      float* h = &height[y * size];
      float* sx = &slopeX[y * size];
      float* sy = &slopeY[y * size];
      for (int x = 0; x < size; x++) {
        int spatial = (w.kx * x + row) & (size - 1);
        int at = spatial * frames + time;
        if (at >= phases) at -= phases;
        h[x] += w.amplitude * tables.cosine[at];
        float s = -tables.sine[at];
        sx[x] += gx * s;
        sy[x] += gy * s;
      }
    }
  }
}

Colour seaColour(float height, float slopeX, float slopeY) {
  // Surface normal lit by a sun in the upper left; crests catch glints.
  float nx = -slopeX * 3.2f, ny = -slopeY * 3.2f, nz = 1;
  float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= length, ny /= length, nz /= length;
  float light = nx * -0.42f + ny * -0.5f + nz * 0.757f;
  float shade = clamp01(0.5f + 2.2f * (light - 0.757f) + 0.12f * height);
  Colour deep{0, 74, 196}, bright{26, 160, 255};
  Colour c = mix(deep, bright, shade);
  // Mirror of the sun: half-vector between sun and straight-down view.
  float hx = -0.42f, hy = -0.5f, hz = 1.757f;
  float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
  float facing = (nx * hx + ny * hy + nz * hz) / hl;
  float glint = std::pow(clamp01(facing), 260.0f);
  return mix(c, Colour{214, 236, 255}, clamp01(glint * 1.6f));
}

}  // namespace

bool writeSeaFrames(const std::string& folder) {
  std::vector<Wave> waves = makeWaves();
  Tables tables;
  std::vector<float> height(size * size), slopeX(size * size), slopeY(size * size);
  Picture picture = makePicture(size, size, Colour{0, 0, 0});
  bool ok = true;
  for (int frame = 0; frame < frames; frame++) {
    surface(waves, tables, frame, height, slopeX, slopeY);
    for (int i = 0; i < size * size; i++)
      setPixel(picture, i % size, i / size, seaColour(height[i], slopeX[i], slopeY[i]));
    char name[64];
    std::snprintf(name, sizeof name, "/Water_058_c_%04d.jpg", frame + 1);
    ok = writeBytes(folder + name, encodeJpeg(picture, 85)) && ok;
  }
  return ok;
}
