// The animated sea: 250 frames of 256 x 256 that tile in both directions
// and loop in time. Every cell of the match shows the same frame, so
// anything larger than a wave would repeat as a grid across the field: the
// surface holds only waves of 6 to 43 pixels, made in frequencies with
// whole cycles per picture (every edge meets its opposite) and whole
// cycles per loop (frame 250 leads into frame 1). The lighting is not
// linear and would bring back large patches, so the light and the glints
// lose their large scales once more before they are coloured.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tools/assets.h"
#include "tools/fourier.h"
#include "tools/random.h"

namespace {

constexpr int size = 256;
constexpr int frames = 250;
constexpr double slopeDeviation = 0.2;

struct Wave {
  int kx, ky;            // cycles per picture, also the direction it runs
  int cycles;            // cycles per loop
  float amplitude, phase;
};

float gaussian(Random& random) {
  float u = 1 - random.unit(), v = random.unit();
  return std::sqrt(-2 * std::log(u)) * std::cos(twoPi * v);
}

// A wind sea from the upper left: short waves of every direction, longer
// ones mostly running with the wind, none longer than 43 pixels.
std::vector<Wave> makeWaves() {
  Random random(2025);
  std::vector<Wave> waves;
  const float windX = 0.70f, windY = 0.71f;
  for (int ky = -40; ky <= 40; ky++)
    for (int kx = -40; kx <= 40; kx++) {
      float k = std::sqrt(float(kx * kx + ky * ky));
      float a = gaussian(random), phase = random.range(0, twoPi);
      if (k < 6 || k > 40) continue;
      float along = (kx * windX + ky * windY) / k;
      float spread = 0.06f + (along > 0 ? along * along * along * along : 0.0f);
      float energy = std::pow(k, -4.0f) * std::exp(-std::pow(9.0f / k, 2.0f)) * spread;
      int cycles = std::max(1, int(std::lround(std::sqrt(k))));  // deep water: long waves run faster
      waves.push_back({kx, ky, cycles, a * std::sqrt(energy), phase});
    }
  // Scaled to a steepness that reads as a fresh breeze.
  double variance = 0;
  for (const Wave& w : waves)
    variance += 0.5 * w.amplitude * w.amplitude * (w.kx * w.kx + w.ky * w.ky) * twoPi * twoPi / (size * size);
  float scale = float(slopeDeviation / std::sqrt(variance));
  for (Wave& w : waves) w.amplitude *= scale;
  return waves;
}

int wrapIndex(int k) { return (k + size) % size; }

// The slopes of the surface in one frame: x in the real part, y in the
// imaginary part of one transform.
void slopes(const std::vector<Wave>& waves, int frame, Grid& grid) {
  std::fill(grid.begin(), grid.end(), std::complex<float>(0, 0));
  for (const Wave& w : waves) {
    float phase = w.phase - twoPi * float((w.cycles * frame) % frames) / frames;
    // A real wave a cos(k.x + phase) is a/2 at k and its conjugate at -k
    // (times size * size, which the inverse divides out); its x slope
    // multiplies each by i kx, its y slope by i ky.
    std::complex<float> half = std::polar(w.amplitude / 2 * size * size, phase);
    std::complex<float> i(0, 1);
    float gx = twoPi * w.kx / size, gy = twoPi * w.ky / size;
    grid[wrapIndex(w.ky) * size + wrapIndex(w.kx)] += i * gx * half + i * (i * gy * half);
    grid[wrapIndex(-w.ky) * size + wrapIndex(-w.kx)] +=
        std::conj(i * gx * half) + i * std::conj(i * gy * half);
  }
  fourier2d(grid, size, true);
}

// Light of a facet and the sun's mirror image in it, from the slopes.
void lightAndGlint(float sx, float sy, float& light, float& glint) {
  float nx = -sx, ny = -sy, nz = 1;
  float length = std::sqrt(nx * nx + ny * ny + nz * nz);
  nx /= length, ny /= length, nz /= length;
  light = nx * -0.42f + ny * -0.5f + nz * 0.757f - 0.757f;
  // Half-vector between the sun and the view straight down.
  const float hx = -0.1f, hy = -0.12f, hz = 1.0f;
  float facing = (nx * hx + ny * hy + nz * hz) / std::sqrt(hx * hx + hy * hy + hz * hz);
  glint = std::min(1.0f, 1.6f * std::pow(std::max(0.0f, facing), 1500.0f));
}

// Takes the scales of more than about 50 pixels out of both fields at
// once (light real, glints imaginary: the filter is real and even, so the
// two stay apart).
void dropLargeScales(Grid& grid) {
  fourier2d(grid, size, false);
  for (int y = 0; y < size; y++)
    for (int x = 0; x < size; x++) {
      float fx = signedFrequency(x, size), fy = signedFrequency(y, size);
      float k2 = (fx * fx + fy * fy) / 25.0f;
      if (x == 0 && y == 0) continue;
      grid[y * size + x] *= 1 - std::exp(-k2 * k2);
    }
  fourier2d(grid, size, true);
}

uint8_t channel(float v) { return uint8_t(std::lround(std::min(255.0f, std::max(0.0f, v)))); }

void paintFrame(const std::vector<Wave>& waves, int frame, Grid& grid, Picture& picture) {
  slopes(waves, frame, grid);
  for (std::complex<float>& c : grid) {
    float light, glint;
    lightAndGlint(c.real(), c.imag(), light, glint);
    c = {light, glint};
  }
  dropLargeScales(grid);
  // Sea blue, darker on slopes turned from the sun, paler on those toward
  // it, pale where the sun glints.
  for (int i = 0; i < size * size; i++) {
    float light = grid[i].real(), glint = grid[i].imag();
    float r = 2 + 28 * light + 120 * glint;
    float g = 119 + 95 * light + 80 * glint;
    float b = 251 + 40 * light + 6 * glint;
    uint8_t* p = &picture.rgb[i * 3];
    p[0] = channel(r), p[1] = channel(g), p[2] = channel(b);
  }
}

}  // namespace

bool writeSeaFrames(const std::string& folder) {
  std::vector<Wave> waves = makeWaves();
  Grid grid(size * size);
  Picture picture = makePicture(size, size, Colour{0, 0, 0});
  bool ok = true;
  for (int frame = 0; frame < frames; frame++) {
    paintFrame(waves, frame, grid, picture);
    char name[64];
    std::snprintf(name, sizeof name, "/Water_058_c_%04d.jpg", frame + 1);
    ok = writeBytes(folder + name, encodeJpeg(picture, 85)) && ok;
  }
  return ok;
}
