// Regions for painting: simple shapes built from geometry, tested at a
// sample point.
#pragma once
#include <cmath>

#include "tools/picture.h"

inline Region disc(float cx, float cy, float r) {
  return [=](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r; };
}

inline Region ellipse(float cx, float cy, float rx, float ry) {
  return [=](float x, float y) {
    float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy < 1;
  };
}

inline Region box(float x0, float y0, float x1, float y1) {
  return [=](float x, float y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

// A straight stroke of the given width between two points.
inline Region segment(float ax, float ay, float bx, float by, float width) {
  return [=](float x, float y) {
    float dx = bx - ax, dy = by - ay;
    float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / len2 : 0;
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    float px = ax + t * dx - x, py = ay + t * dy - y;
    return px * px + py * py < width * width * 0.25f;
  };
}

// Smooth pseudo-random value noise in [0, 1], periodic in `period` cells.
float valueNoise(float x, float y, int period, unsigned seed);
// A few octaves of value noise, in [0, 1].
float fractalNoise(float x, float y, int period, unsigned seed, int octaves);
unsigned hashOf(int a, int b, unsigned seed);
