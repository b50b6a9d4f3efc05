// The desktop icon: a three-master under full sail on the evening sea, on
// a rounded tile. Drawn on a 256-unit plan and sampled afresh at every
// size, so the small icons are not a blurred copy of the large one.
#include <algorithm>
#include <cmath>

#include "tools/assets.h"
#include "tools/shapes.h"

namespace {

// Shapes are laid out on a 256 x 256 plan; y grows downward, so the horizon at 150 sits above the
// waterline at 176.
constexpr float plan = 256, horizon = 150, waterline = 176;

// Points inside a polygon (even-odd rule).
Region polygon(std::vector<std::pair<float, float>> corners) {
  return [corners](float x, float y) {
    bool in = false;
    // Casts a ray to the right and flips at each edge it crosses; j trails i from the last corner,
    // so the closing edge counts too. Horizontal edges fail the first test, so the division never
    // has a zero denominator.
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
      auto [xi, yi] = corners[i];
      auto [xj, yj] = corners[j];
      if ((yi > y) != (yj > y) && x < xi + (xj - xi) * (y - yi) / (yj - yi)) in = !in;
    }
    return in;
  };
}

Region roundedSquare(float from, float to, float radius) {
  return [=](float x, float y) {
    // The point counts as inside when it lies within radius of its nearest point on the inner
    // square. For roundedSquare(8, 248, 46), point (10, 10) is about 62 units from (54, 54), so it
    // is outside.
    float cx = std::clamp(x, from + radius, to - radius), cy = std::clamp(y, from + radius, to - radius);
    return x >= from && x < to && y >= from && y < to &&
           (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius;
  };
}

struct Painter {
  Canvas& canvas;
  float scale;  // pixels per plan unit
  void shade(const Region& inside, const Shader& colourAt, float opacity = 1) {
    float s = scale;
    // The canvas samples in pixels, and dividing by scale turns them into plan units. At size 32
    // the scale is 0.125, so pixel 16 becomes plan unit 128.
    paint(canvas, [=](float x, float y) { return inside(x / s, y / s); },
          [=](float x, float y) { return colourAt(x / s, y / s); }, opacity, 0, 0, canvas.width,
          canvas.height);
  }
  void flat(const Region& inside, Colour c, float opacity = 1) {
    shade(inside, [c](float, float) { return c; }, opacity);
  }
};

Colour skyAt(float y) {
  // t runs from 0 at y = 12 to 1 at the horizon. Navy turns to mauve by t = 0.55 and then to
  // orange. At y = 81, t is 0.5, about 0.91 of the way to mauve.
  float t = std::clamp((y - 12) / (horizon - 12), 0.0f, 1.0f);
  return t < 0.55f ? mix(Colour{34, 36, 96}, Colour{150, 76, 110}, t / 0.55f)
                   : mix(Colour{150, 76, 110}, Colour{252, 170, 84}, (t - 0.55f) / 0.45f);
}

Colour seaAt(float x, float y) {
  float depth = std::clamp((y - horizon) / (244 - horizon), 0.0f, 1.0f);
  Colour c = mix(Colour{30, 90, 168}, Colour{8, 34, 92}, depth);
  // The sun's glitter on the water under it.
  float path = std::exp(-std::pow((x - 196) / (10 + 26 * depth), 2.0f));
  float ripple = std::sin(y * 0.8f + 2.5f * std::sin(x * 0.09f));
  if (ripple > 0.5f) c = mix(c, Colour{252, 190, 110}, 0.7f * path);
  return c;
}

void paintScene(Painter& p) {
  // The darker outer square shows as a 6-unit frame around the inner tile.
  p.flat(roundedSquare(8, 248, 46), Colour{12, 22, 52});
  Region tile = roundedSquare(14, 242, 40);
  p.shade(tile, [](float x, float y) { return y < horizon ? skyAt(y) : seaAt(x, y); });
  // The sun disc is centred on the horizon and limited to y < horizon, so only its upper half
  // shows; its centre blends to pale yellow.
  p.shade([tile](float x, float y) { return tile(x, y) && y < horizon && std::hypot(x - 186, y - horizon) < 30; },
          [](float x, float y) {
            return mix(skyAt(y), Colour{255, 236, 150}, std::clamp(1.6f - std::hypot(x - 186, y - horizon) / 20, 0.0f, 1.0f));
          });
}

// The deck peaks at 146 at x = 124 and is raised 8 units aft of x = 176; at x = 176, for example,
// 140.05 becomes 132.05.
float deckAt(float x) { return 146 - 0.0022f * (x - 124) * (x - 124) + (x > 176 ? -8 : 0); }

void paintHull(Painter& p) {
  p.flat(segment(62, 146, 20, 124, 4), Colour{52, 30, 22});  // bowsprit
  Region hull = [](float x, float y) {
    // The hull lies between a sloping bow line and a stern line, from the deck curve down to 6
    // units below the waterline; paintWaves covers that lower strip.
    float bow = 56 + 0.9f * (y - 150), stern = 214 - 0.35f * (y - 140);
    return x > bow && x < stern && y > deckAt(x) && y < waterline + 6;
  };
  p.shade(hull, [](float x, float y) {
    bool band = y > 156 && y < 163;
    // Ports are 5 units wide every 12 units, only between x = 74 and 200 inside the band.
    if (band && std::fmod(x, 12.0f) < 5 && x > 74 && x < 200) return Colour{24, 14, 12};  // gun ports
    if (band) return Colour{214, 168, 70};
    return mix(Colour{66, 38, 28}, Colour{150, 84, 50}, std::clamp((x - 70) / 150, 0.0f, 1.0f) * 0.6f);
  });
  p.flat(disc(206, 136, 4), Colour{255, 222, 120});  // stern lantern
}

void paintSail(Painter& p, float mast, float top, float bottom, float half) {
  p.shade([=](float x, float y) {
    float t = (y - top) / (bottom - top);
    // The sail widens by 20% toward its foot and bellies up to 5 units to the left at mid-height,
    // where the sine peaks.
    float w = half * (0.8f + 0.2f * t), belly = 5 * std::sin(3.1416f * t);
    return t >= 0 && t <= 1 && x > mast - w - belly && x < mast + w - belly;
  }, [=](float x, float) {
    float lit = std::clamp((x - mast + half) / (2 * half), 0.0f, 1.0f);
    return mix(Colour{196, 170, 170}, Colour{255, 246, 226}, lit);
  });
  p.flat(segment(mast - half - 2, top, mast + half + 1, top, 3), Colour{52, 30, 22});  // yard
}

void paintRig(Painter& p) {
  const float masts[] = {96, 132, 172}, tops[] = {44, 28, 56}, halves[] = {25, 28, 21};
  for (int m = 0; m < 3; m++) {
    // Each mast stacks three sails between its top and 10 units above the deck, at 0–30%, 34–64%
    // and 68–100% of that span; the higher sails are narrower.
    float x = masts[m], span = deckAt(x) - 10 - tops[m];
    p.flat(segment(x, deckAt(x), x, tops[m] - 6, 4), Colour{52, 30, 22});
    paintSail(p, x, tops[m], tops[m] + span * 0.3f, halves[m] * 0.66f);
    paintSail(p, x, tops[m] + span * 0.34f, tops[m] + span * 0.64f, halves[m] * 0.84f);
    paintSail(p, x, tops[m] + span * 0.68f, tops[m] + span, halves[m]);
  }
  // The jib runs from the bowsprit's tip at (24, 124) up to the foremast.
  p.shade(polygon({{24, 124}, {90, 46}, {80, 140}}),
          [](float x, float) { return mix(Colour{196, 170, 170}, Colour{250, 238, 216}, std::clamp((x - 24) / 66, 0.0f, 1.0f)); });
  p.flat(polygon({{132, 14}, {158, 20}, {132, 26}}), Colour{200, 36, 36});  // pennant
}

void paintWaves(Painter& p) {
  Region tile = roundedSquare(14, 242, 40);
  // Water from the wavy waterline down is repainted in the sea colour 10 units deeper, hiding the
  // hull below the waterline.
  p.shade([tile](float x, float y) { return tile(x, y) && y > waterline - 2 + 3 * std::sin(x * 0.16f); },
          [](float x, float y) { return seaAt(x, y + 10); });
  for (int row = 0; row < 3; row++) {
    float y0 = 196 + 16 * row, phase = row * 1.7f;
    p.flat([=](float x, float y) {
      return tile(x, y) && std::fabs(y - (y0 + 3 * std::sin(x * 0.12f + phase))) < 2.2f && std::sin(x * 0.05f + phase) > 0.1f;
    }, Colour{170, 206, 240}, 0.8f);
  }
}

}  // namespace

Canvas makeIcon(int size) {
  Canvas canvas = makeCanvas(size, size);
  Painter painter{canvas, size / plan};
  paintScene(painter);
  // The rig comes before the hull so the hull covers the masts' feet, and the waves come last to
  // cover the hull's lower edge.
  paintRig(painter);
  paintHull(painter);
  paintWaves(painter);
  // Nothing outside the tile, not even a sail's corner.
  Canvas clipped = makeCanvas(size, size);
  Painter clip{clipped, size / plan};
  clip.flat(roundedSquare(8, 248, 46), Colour{0, 0, 0});
  // Taking the minimum with the tile's own coverage zeroes anything outside it and keeps the
  // partial coverage along its rounded edge; colours are left alone.
  for (size_t i = 0; i < canvas.cover.size(); i++) canvas.cover[i] = std::min(canvas.cover[i], clipped.cover[i]);
  return canvas;
}
