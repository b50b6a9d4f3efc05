// Painting with coverage: each shape is sampled 4 x 4 times per pixel and
// laid over what is there; where nothing was painted yet the colour is
// taken as it is, so edges fade in coverage, not toward the background.
#include <algorithm>
#include <cmath>

#include "tools/picture.h"

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

Colour mix(Colour a, Colour b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Colour scaled(Colour c, float f) { return {c.r * f, c.g * f, c.b * f}; }

Canvas makeCanvas(int width, int height) {
  Canvas canvas;
  canvas.width = width;
  canvas.height = height;
  // A new canvas is black with zero coverage everywhere.
  canvas.colour.assign(width * height, Colour{0, 0, 0});
  canvas.cover.assign(width * height, 0.0f);
  return canvas;
}

static void layOver(Canvas& canvas, int index, Colour c, float a) {
  // Coverage already there is dimmed by the new layer's alpha, and the new colour gets weight a /
  // total. On an empty pixel, a = 0.25 gives weight 1 and cover 0.25. A later a = 0.5 then gives
  // below 0.125, total 0.625 and weight 0.8.
  float below = canvas.cover[index] * (1 - a);
  float total = below + a;
  // Only reached when a is 0 over an empty pixel; returning here avoids dividing by zero.
  if (total <= 0) return;
  Colour& dst = canvas.colour[index];
  dst = mix(dst, c, a / total);
  canvas.cover[index] = total;
}

void paint(Canvas& canvas, const Region& inside, const Shader& colourAt, float opacity,
           int x0, int y0, int x1, int y1) {
  // Clips the box to the canvas; x1 and y1 are exclusive.
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, canvas.width);
  y1 = std::min(y1, canvas.height);
  for (int y = y0; y < y1; y++) {
    for (int x = x0; x < x1; x++) {
      int hits = 0;
      // Samples fall at 1/8, 3/8, 5/8 and 7/8 of the pixel on each axis, while the colour is taken
      // once at the pixel centre.
      for (int sy = 0; sy < 4; sy++)
        for (int sx = 0; sx < 4; sx++)
          if (inside(x + 0.125f + 0.25f * sx, y + 0.125f + 0.25f * sy)) hits++;
      if (hits == 0) continue;
      // For example, 8 of 16 hits at opacity 1 lay the colour on with alpha 0.5.
      layOver(canvas, y * canvas.width + x, colourAt(x + 0.5f, y + 0.5f), opacity * hits / 16.0f);
    }
  }
}

void paintFlat(Canvas& canvas, const Region& inside, Colour c, float opacity) {
  paint(canvas, inside, [c](float, float) { return c; }, opacity, 0, 0, canvas.width,
        canvas.height);
}

// No blending: a pixel takes its full colour once its coverage reaches threshold, otherwise it
// keeps the background.
Picture flattenHard(const Canvas& canvas, Colour background, float threshold) {
  Picture picture = makePicture(canvas.width, canvas.height, background);
  for (int y = 0; y < canvas.height; y++)
    for (int x = 0; x < canvas.width; x++) {
      int i = y * canvas.width + x;
      if (canvas.cover[i] >= threshold) setPixel(picture, x, y, canvas.colour[i]);
    }
  return picture;
}

// Scales each colour by its coverage, so a pixel at cover 0.5 with red 200 comes out with red 100.
Picture flattenOverBlack(const Canvas& canvas) {
  Picture picture = makePicture(canvas.width, canvas.height, Colour{0, 0, 0});
  for (int i = 0; i < canvas.width * canvas.height; i++)
    setPixel(picture, i % canvas.width, i / canvas.width,
             scaled(canvas.colour[i], canvas.cover[i]));
  return picture;
}
