// The menu picture: a ship under full sail on the evening sea, the sun
// going down behind it, and the game's name in a small pixel font.
#include <cmath>
#include <cstring>

#include "tools/assets.h"
#include "tools/shapes.h"

namespace {

// Size of the picture in pixels; every paint call below limits itself to this box.
constexpr int width = 250, height = 181;
// The y of the horizon, where sky meets sea, and of the waterline on the hull; y grows downward,
// so smaller y is higher on screen.
constexpr float horizon = 112, waterline = 134;

Colour skyAt(float y) {
  static const Colour stops[] = {{26, 24, 70}, {92, 52, 98}, {196, 92, 84}, {250, 160, 76}};
  // t runs from 0 at the top to 3 at the horizon, one unit per pair of stops. The min keeps i at 2
  // when t reaches 3, so stops[i + 1] stays inside the array. For example, y = 56 gives t = 1.5, a
  // colour halfway between the second and third stops.
  float t = clamp01(y / horizon) * 3;
  int i = std::min(2, int(t));
  return mix(stops[i], stops[i + 1], t - i);
}

Colour seaAt(float x, float y) {
  // 0 at the horizon and 1 at the bottom edge, so the sea darkens toward the viewer.
  float depth = clamp01((y - horizon) / (height - horizon));
  Colour c = mix(Colour{44, 52, 96}, Colour{10, 26, 62}, depth);
  float ripple = std::sin(x * 0.21f + std::sin(y * 0.9f) * 2.5f + y * 1.7f);
  // The sun's path on the water, broken up by the ripples.
  float path = std::exp(-std::pow((x - 186) / (10 + 40 * depth), 2.0f));
  // The path is a bell curve around x = 186, the sun's x, widening from 10 px at the horizon to 50
  // px at the bottom. Where it is strong, the threshold drops from 0.55 to 0.25, so more ripple
  // crests light up. Crests away from the path still get a faint 0.08 tint.
  if (ripple > 0.55f - 0.3f * path) c = mix(c, Colour{250, 170, 90}, 0.8f * path + 0.08f);
  return c;
}

void paintBackdrop(Canvas& canvas) {
  // Painting order is sky, then a glow disc and the sun centred on the horizon at x = 186, then
  // the sea. The sea covers the glow's lower half, and the sun's own test stops it at the horizon.
  paint(canvas, box(0, 0, width, horizon), [](float, float y) { return skyAt(y); }, 1, 0, 0, width, height);
  paint(canvas, disc(186, horizon, 30), [](float x, float y) {
    return mix(skyAt(y), Colour{255, 200, 110}, 0.5f * clamp01(1 - std::hypot(x - 186, y - horizon) / 30));
  }, 1, 0, 0, width, height);
  paint(canvas, [](float x, float y) { return y < horizon && std::hypot(x - 186, y - horizon + 4) < 13; },
        [](float, float) { return Colour{255, 226, 140}; }, 1, 0, 0, width, height);
  paint(canvas, box(0, horizon, width, height), seaAt, 1, 0, 0, width, height);
}

float deckAt(float x) {
  // The sheer is a parabola lowest on screen (largest y) at x = 98.
  float sheer = 0.0016f * (x - 98) * (x - 98);
  // Aft of x = 138 the deck steps up 13 px for the stern. At x = 138 the deck is at 121 − 2.56 =
  // 118.44; at x = 140 it is at 108 − 2.82 ≈ 105.2.
  return (x > 138 ? 108 : 121) - sheer;
}

void paintHull(Canvas& canvas) {
  Region hull = [](float x, float y) {
    float bow = 50 + 0.8f * (y - 114);  // the stem slopes back toward the water
    // The hull lies between the sloping bow, a stern leaning 0.3 px inward per px downward, the
    // deck line, and 2 px below the waterline. The foreground waves later cover that last strip.
    return x > bow && x < 152 - 0.3f * (y - 108) && y > deckAt(x) && y < waterline + 2;
  };
  paint(canvas, hull, [](float x, float y) {
    Colour wood{70, 40, 30};
    float glow = clamp01((x - 60) / 90) * 0.5f;  // warm light from the sun behind
    Colour c = mix(wood, Colour{150, 80, 50}, glow * clamp01(1 - (y - 110) / 24));
    bool band = y > 123 && y < 127.5f;
    // Ports take 2.8 px of every 7 px along the band, only between x 62 and 142.
    bool port = band && std::fmod(x, 7.0f) < 2.8f && x > 62 && x < 142;
    if (port) return Colour{20, 12, 14};
    return band ? Colour{176, 134, 60} : c;
  }, 1, 0, 0, width, height);
  // A spar running forward and up from the bow to (18, 96), just past the jib's lower corner at
  // (22, 96).
  paintFlat(canvas, segment(54, 114, 18, 96, 2), Colour{50, 30, 24});
  // Stern lantern.
  paintFlat(canvas, disc(146, 106, 2), Colour{255, 220, 120});
}

void paintSail(Canvas& canvas, float mastX, float top, float bottom, float half) {
  paint(canvas, [=](float x, float y) {
    // t is 0 at the yard and 1 at the foot; rows with t outside [0, 1] fail the test below.
    float t = (y - top) / (bottom - top);
    float w = half * (0.8f + 0.2f * t);
    // Shifts the sail left by up to 3 px at mid-height, so it looks filled by wind.
    float belly = 3 * std::sin(3.1416f * t);
    return t >= 0 && t <= 1 && x > mastX - w - belly && x < mastX + w - belly;
  }, [=](float x, float y) {
    // 0 at the sail's left edge and 1 at its right; squaring it keeps all but the side toward the
    // sun dim.
    float lit = clamp01((x - mastX + half) / (2 * half));
    return mix(Colour{120, 84, 96}, Colour{250, 206, 150}, lit * lit);
  }, 1, 0, 0, width, height);
  paintFlat(canvas, segment(mastX - half - 1, top, mastX + half * 0.8f + 1, top, 1.2f), Colour{50, 30, 24});
}

void paintRig(Canvas& canvas) {
  const float masts[] = {78, 103, 128}, tops[] = {34, 26, 46};
  for (int m = 0; m < 3; m++) {
    float x = masts[m];
    paintFlat(canvas, segment(x, deckAt(x), x, tops[m], 1.8f), Colour{46, 28, 22});
    // Worked example for the foremast at x = 78: deckAt gives 120.36, so span = 80.36. The three
    // tiers then run from about y 38 to 56.5, 59.7 to 83.8, and 87.0 to 114.4.
    float span = deckAt(x) - 6 - tops[m];
    // The third mast carries narrower sails; within each mast, the tiers narrow going up (0.65,
    // 0.85, 1).
    float half = m == 2 ? 13 : 16;
    paintSail(canvas, x, tops[m] + 4, tops[m] + span * 0.28f, half * 0.65f);
    paintSail(canvas, x, tops[m] + span * 0.32f, tops[m] + span * 0.62f, half * 0.85f);
    paintSail(canvas, x, tops[m] + span * 0.66f, tops[m] + span, half);
  }
  // Jib from the bowsprit to the foremast, and the flag at the stern.
  paint(canvas, [](float x, float y) {
    // Triangle from the bowsprit tip up the forestay and down to the bow.
    auto side = [&](float ax, float ay, float bx, float by) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
    // side() is a cross product whose sign tells which side of an edge the point is on; a point is
    // inside when it is on the same side of all three edges.
    return side(22, 96, 74, 46) >= 0 && side(74, 46, 62, 112) >= 0 && side(62, 112, 22, 96) >= 0;
  }, [](float x, float) { return mix(Colour{150, 100, 110}, Colour{240, 190, 140}, clamp01((x - 22) / 54)); },
        1, 0, 0, width, height);
  // The flag sits on the third mast, just above its top at y = 46.
  paintFlat(canvas, box(128, 40, 138, 46), Colour{170, 30, 30});
}

void paintForegroundWaves(Canvas& canvas) {
  paint(canvas, [](float x, float y) {
    // A band from a wavy line near the waterline down 5 px, coloured like the sea 6 px lower, so
    // it hides the foot of the hull.
    return y > waterline - 1 + 1.5f * std::sin(x * 0.35f) && y < waterline + 5;
  }, [](float x, float y) { return seaAt(x, y + 6); }, 1, 0, 0, width, height);
  paint(canvas, [](float x, float y) {
    // A thin foam line, 0.7 px from a wave curve, drawn at 0.7 opacity only along the hull between
    // x 44 and 156.
    return std::fabs(y - (waterline - 0.5f + 1.2f * std::sin(x * 0.5f))) < 0.7f && x > 44 && x < 156;
  }, [](float, float) { return Colour{200, 170, 160}; }, 0.7f, 0, 0, width, height);
}

// 5 x 7 letters, one row per byte, high bit on the left.
void paintTitle(Canvas& canvas, const char* text, int left, int top, int scale) {
  struct Glyph { char letter; uint8_t rows[7]; };
  static const Glyph glyphs[] = {
      {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
      {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}}, {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
      {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}}, {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
      {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
      {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}}};
  // A letter missing from the table matches no glyph but still advances its slot, leaving a gap.
  for (int i = 0; text[i]; i++)
    for (const Glyph& g : glyphs) {
      if (g.letter != text[i]) continue;
      for (int row = 0; row < 7; row++)
        for (int col = 0; col < 5; col++) {
          // Bit 0x10 is column 0, so a row of 0x11 lights columns 0 and 4.
          if (!(g.rows[row] & (0x10 >> col))) continue;
          // Each letter takes 6 cells (5 plus a gap), and each cell is scale px square.
          float x = left + (i * 6 + col) * scale, y = top + row * scale;
          // The shadow is painted first, 1 px down and right, so the letter covers it except along
          // that offset.
          paintFlat(canvas, box(x + 1, y + 1, x + scale + 1, y + scale + 1), Colour{30, 16, 30});
          // Shades from light at row 0 to darker at row 6.
          paintFlat(canvas, box(x, y, x + scale, y + scale), mix(Colour{255, 226, 130}, Colour{220, 150, 60}, row / 6.0f));
        }
    }
}

}  // namespace

Picture makeMenuPicture() {
  Canvas canvas = makeCanvas(width, height);
  paintBackdrop(canvas);
  // The rig is painted before the hull so the hull covers the feet of the masts; the waves come
  // after the hull.
  paintRig(canvas);
  paintHull(canvas);
  paintForegroundWaves(canvas);
  const char* title = "KAPERWIND";
  // 9 letters × 6 cells × scale 2 = 108 px, so left = (250 − 108) / 2 = 71. Rows run 160 to 174,
  // and the shadow still fits in 181.
  paintTitle(canvas, title, (width - int(std::strlen(title)) * 12) / 2, 160, 2);
  // The backdrop covers every pixel, so threshold 0 keeps each pixel's painted colour.
  return flattenHard(canvas, Colour{0, 0, 0}, 0.0f);
}
