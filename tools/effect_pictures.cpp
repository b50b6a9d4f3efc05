// Effect pictures on black (transparent): burning frames laid over a
// sinking ship, the cannonball, the collision disc, the muzzle flash, the
// splinters of a hit and the foam of wakes and splashes.
#include <algorithm>
#include <cmath>

#include "tools/assets.h"
#include "tools/random.h"
#include "tools/shapes.h"

namespace {

// Black means transparent, so what is painted must never be pure black.
void liftFromBlack(Picture& picture, const Canvas& canvas) {
  for (int i = 0; i < picture.width * picture.height; i++) {
    uint8_t* p = &picture.rgb[i * 3];
    if (canvas.cover[i] > 0 && p[0] == 0 && p[1] == 0 && p[2] == 0) p[0] = p[1] = p[2] = 1;
  }
}

// Fire colour by heat: deep red, orange, yellow, pale at the hottest.
Colour fireColour(float heat) {
  static const Colour ramp[] = {{110, 18, 6}, {214, 70, 14}, {248, 150, 32}, {255, 214, 90}, {255, 244, 190}};
  float at = clamp01(heat) * 4;
  int i = std::min(3, int(at));
  return mix(ramp[i], ramp[i + 1], at - i);
}

struct Fire {
  float x, y, r;
};

}  // namespace

Picture makeBurningPicture(int frame) {
  Random random(40 + frame);
  Fire fires[6];
  for (int i = 0; i < 6; i++)
    fires[i] = {75 + random.range(-14, 14), 30 + i * 19 + random.range(-5, 5), random.range(9, 15)};
  Picture picture = makePicture(150, 150, Colour{0, 0, 0});
  unsigned seed = 900 + frame * 37;
  for (int y = 0; y < 150; y++)
    for (int x = 0; x < 150; x++) {
      float heat = 0, smoke = 0;
      for (const Fire& f : fires) {
        float dx = x - f.x, dy = y - f.y;
        heat += std::exp(-(dx * dx + dy * dy) / (f.r * f.r));
        // Smoke drifts off toward the lower right.
        float along = dx * 0.6f + dy * 0.8f, across = dx * 0.8f - dy * 0.6f;
        if (along > -4) smoke += std::exp(-across * across / (60 + along * 3)) * std::exp(-along / 55);
      }
      float flicker = fractalNoise(x / 7.0f, y / 7.0f, 64, seed, 3);
      heat *= 0.45f + 1.1f * flicker;
      float density = clamp01(smoke * 0.9f) * fractalNoise(x / 9.0f, y / 9.0f, 64, seed + 5, 3);
      if (heat > 0.42f) {
        setPixel(picture, x, y, fireColour((heat - 0.42f) * 0.9f));
      } else if (density > 0.22f && (hashOf(x, y, seed) & 255) < density * 420) {
        float grey = 46 + 50 * fractalNoise(x / 5.0f, y / 5.0f, 64, seed + 9, 2);
        setPixel(picture, x, y, Colour{grey, grey * 0.94f, grey * 0.9f});
      }
    }
  // Sparks flying off the fires.
  for (int i = 0; i < 40; i++) {
    const Fire& f = fires[random.next() % 6];
    float a = random.range(0, 6.283f), d = random.range(f.r * 0.8f, f.r * 2.2f);
    setPixel(picture, int(f.x + std::cos(a) * d), int(f.y + std::sin(a) * d), Colour{255, 200, 90});
  }
  return picture;
}

Picture makeCannonballPicture() {
  Canvas canvas = makeCanvas(8, 8);
  paint(canvas, disc(4, 4, 3.7f), [](float x, float y) {
    float light = clamp01(1 - std::hypot(x - 2.8f, y - 2.8f) / 5);
    return Colour{36 + 90 * light * light, 36 + 90 * light * light, 40 + 94 * light * light};
  }, 1, 0, 0, 8, 8);
  Picture picture = flattenHard(canvas, Colour{0, 0, 0}, 0.4f);
  liftFromBlack(picture, canvas);
  return picture;
}

Picture makeCirclePicture() {
  Canvas canvas = makeCanvas(40, 40);
  // Whole pixels only: the pixel-exact hit test should see a clean disc.
  for (int y = 0; y < 40; y++)
    for (int x = 0; x < 40; x++)
      if ((x + 0.5f - 20) * (x + 0.5f - 20) + (y + 0.5f - 20) * (y + 0.5f - 20) < 400) {
        canvas.cover[y * 40 + x] = 1;
        canvas.colour[y * 40 + x] = Colour{200, 40, 40};
      }
  return flattenHard(canvas, Colour{0, 0, 0}, 0.5f);
}

// The flash points down the picture, away from the muzzle just above its
// top edge; the game turns it toward the direction of fire.
Picture makeFlamePicture() {
  Picture picture = makePicture(50, 50, Colour{0, 0, 0});
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 50; x++) {
      float dx = x + 0.5f - 25, t = (y + 0.5f) / 38;
      float width = 2 + 11 * std::sin(3.1416f * std::pow(std::min(t, 1.0f), 0.6f));
      float across = std::fabs(dx) / width;
      float heat = (1 - across) * (1.15f - t) * (0.7f + 0.6f * fractalNoise(x / 5.0f, y / 5.0f, 16, 77, 3));
      if (t < 1 && across < 1 && heat > 0.12f) {
        setPixel(picture, x, y, fireColour(heat * 1.1f));
      } else if (across < 1.6f && t > 0.5f && t < 1.3f && (hashOf(x, y, 78) & 255) < 110) {
        float grey = 70 + 40 * valueNoise(x / 4.0f, y / 4.0f, 16, 79);
        setPixel(picture, x, y, Colour{grey, grey, grey});
      }
    }
  return picture;
}

Picture makeDebrisPicture(int variant) {
  Random random(60 + variant);
  Canvas canvas = makeCanvas(32, 32);
  unsigned seed = 300 + variant;
  paint(canvas, disc(16, 16, 10 + variant), [=](float x, float y) {
    float grey = 70 + 70 * fractalNoise(x / 4, y / 4, 16, seed, 3);
    return Colour{grey, grey * 0.95f, grey * 0.9f};
  }, 0.85f, 0, 0, 32, 32);
  paint(canvas, disc(16, 16, 5), [](float x, float y) {
    return fireColour(clamp01(1 - std::hypot(x - 16, y - 16) / 6));
  }, 0.9f, 0, 0, 32, 32);
  for (int i = 0; i < 11; i++) {
    float a = random.range(0, 6.283f), from = random.range(2, 6), to = random.range(9, 15.5f);
    Colour wood = scaled(Colour{150, 102, 58}, random.range(0.7f, 1.15f));
    paintFlat(canvas, segment(16 + std::cos(a) * from, 16 + std::sin(a) * from, 16 + std::cos(a) * to,
                              16 + std::sin(a) * to, random.range(1.0f, 2.0f)), wood);
  }
  Picture picture = flattenHard(canvas, Colour{0, 0, 0}, 0.35f);
  liftFromBlack(picture, canvas);
  return picture;
}

Picture makeFoamPicture() {
  Canvas canvas = makeCanvas(24, 24);
  paint(canvas, disc(12, 12, 11.5f), [](float x, float y) {
    float fade = clamp01(1 - std::hypot(x - 12, y - 12) / 11.5f);
    float froth = 0.55f + 0.45f * fractalNoise(x / 3, y / 3, 8, 555, 2);
    float v = std::sqrt(fade) * froth;
    return Colour{226 * v, 238 * v, 250 * v};
  }, 1, 0, 0, 24, 24);
  return flattenOverBlack(canvas);
}
