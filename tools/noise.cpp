// Value noise for textures (flames, smoke, foam, planks); periodic so that
// it can also serve tiling pictures.
#include <cmath>

#include "tools/shapes.h"

unsigned hashOf(int a, int b, unsigned seed) {
  // The seed and both coordinates are multiplied by different odd constants and xored; the
  // xor-shift and multiply rounds then spread every input bit over the result.
  unsigned h = seed * 0x9E3779B1u ^ unsigned(a) * 0x85EBCA77u ^ unsigned(b) * 0xC2B2AE3Du;
  h ^= h >> 15;
  h *= 0x2C1B3C6Du;
  h ^= h >> 12;
  h *= 0x297A2D39u;
  h ^= h >> 15;
  return h;
}

static float lattice(int x, int y, int period, unsigned seed) {
  // Wraps into [0, period) even for negatives: −1 with period 256 gives 255, so the noise repeats
  // every period cells.
  x = ((x % period) + period) % period;
  y = ((y % period) + period) % period;
  return (hashOf(x, y, seed) & 0xFFFF) / 65535.0f;
}

float valueNoise(float x, float y, int period, unsigned seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  float fx = x - ix, fy = y - iy;
  // Smoothstep 3f² − 2f³ flattens the slope to 0 at lattice points.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
  float c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fractalNoise(float x, float y, int period, unsigned seed, int octaves) {
  float sum = 0, weight = 0, amplitude = 1;
  for (int i = 0; i < octaves; i++) {
    sum += amplitude * valueNoise(x, y, period, seed + i * 101);
    weight += amplitude;
    amplitude *= 0.5f;
    // Doubling x, y and period together keeps each octave tiling the same area.
    x *= 2;
    y *= 2;
    period *= 2;
  }
  // Dividing by the summed weights keeps the result in [0, 1]; octaves must be at least 1.
  return sum / weight;
}
