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

// A puff of smoke: a ragged disc, lit from the upper left, opaque (the
// game draws these pictures without partial transparency).
void paintPuff(Canvas& canvas, float cx, float cy, float r, Colour base, unsigned seed) {
  auto ragged = [=](float x, float y) {
    float dx = x - cx, dy = y - cy;
    float edge = r * (0.82f + 0.3f * valueNoise(x / 3.5f, y / 3.5f, 64, seed));
    return dx * dx + dy * dy < edge * edge;
  };
  paint(canvas, ragged, [=](float x, float y) {
    float lit = clamp01(0.5f - ((x - cx) * 0.6f + (y - cy) * 0.8f) / (2.2f * r));
    float grain = 0.85f + 0.3f * valueNoise(x / 2.5f, y / 2.5f, 64, seed + 1);
    return scaled(base, (0.7f + 0.55f * lit) * grain);
  }, 1, int(cx - r * 1.2f) - 1, int(cy - r * 1.2f) - 1, int(cx + r * 1.2f) + 2, int(cy + r * 1.2f) + 2);
}

// Tongues of fire: heat falls off from the centres and licks outward in
// noise; the hottest parts are pale yellow.
void paintFlames(Canvas& canvas, const Fire* fires, int count, unsigned seed, float cut) {
  for (int y = 0; y < canvas.height; y++)
    for (int x = 0; x < canvas.width; x++) {
      float heat = 0;
      for (int i = 0; i < count; i++) {
        float dx = x - fires[i].x, dy = (y - fires[i].y) * 0.85f;
        heat += std::exp(-(dx * dx + dy * dy) / (fires[i].r * fires[i].r));
      }
      heat *= 0.3f + 1.3f * fractalNoise(x / 5.0f, y / 5.0f, 64, seed, 3);
      if (heat < cut) continue;
      canvas.cover[y * canvas.width + x] = 1;
      canvas.colour[y * canvas.width + x] = fireColour((heat - cut) * 1.1f);
    }
}

}  // namespace

// A burning ship, laid over it: a row of fires along the hull under dark
// smoke that drifts off to the lower right, and sparks.
Picture makeBurningPicture(int frame) {
  Random random(40 + frame);
  unsigned seed = 900 + frame * 37;
  Canvas canvas = makeCanvas(150, 150);
  Fire fires[6];
  for (int i = 0; i < 6; i++)
    fires[i] = {75 + random.range(-13, 13), 32 + i * 17 + random.range(-5, 5), random.range(7, 11.5f)};
  // Smoke first, so that the fire burns through it.
  for (int i = 0; i < 18; i++) {
    const Fire& f = fires[random.next() % 6];
    float drift = random.range(6, 52);
    float grey = random.range(52, 92);
    paintPuff(canvas, f.x + drift * 0.75f + random.range(-6, 6), f.y + drift * 0.6f + random.range(-6, 6),
              random.range(7, 13) + drift * 0.12f, Colour{grey, grey * 0.96f, grey * 0.92f}, seed + i * 7);
  }
  paintFlames(canvas, fires, 6, seed + 100, 0.5f);
  for (int i = 0; i < 36; i++) {
    const Fire& f = fires[random.next() % 6];
    float a = random.range(0, 6.283f), d = random.range(f.r * 0.9f, f.r * 2.4f);
    paintFlat(canvas, disc(f.x + std::cos(a) * d, f.y + std::sin(a) * d, random.range(0.7f, 1.3f)),
              Colour{255, 214, 110});
  }
  Picture picture = flattenHard(canvas, Colour{0, 0, 0}, 0.45f);
  liftFromBlack(picture, canvas);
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
// top edge; the game turns it toward the direction of fire. A white-hot
// flash at the muzzle, a tongue of fire, and the first puffs of powder
// smoke around and beyond it.
Picture makeFlamePicture() {
  Canvas canvas = makeCanvas(50, 50);
  Random random(77);
  for (int i = 0; i < 9; i++) {
    float t = random.range(0.35f, 1.0f), side = random.range(-1, 1);
    float grey = random.range(178, 222);
    paintPuff(canvas, 25 + side * (5 + 8 * t), 10 + 34 * t, 4 + 4 * t, Colour{grey, grey, grey * 0.97f}, 700 + i * 5);
  }
  paint(canvas, [](float x, float y) {
    float t = y / 34, dx = std::fabs(x - 25);
    float width = 1.5f + 8 * std::pow(1 - std::min(t, 1.0f), 0.8f);
    return t < 1 && dx < width * (0.8f + 0.4f * valueNoise(x / 3.0f, y / 3.0f, 16, 78));
  }, [](float x, float y) {
    float t = y / 34, dx = std::fabs(x - 25) / (1.5f + 8 * std::pow(1 - std::min(t, 1.0f), 0.8f));
    return fireColour((1 - dx) * (1.25f - t) + 0.15f);
  }, 1, 0, 0, 50, 36);
  paint(canvas, ellipse(25, 7, 7, 6), [](float x, float y) {
    return mix(Colour{255, 250, 225}, Colour{255, 214, 90}, clamp01(std::hypot(x - 25, (y - 7) * 1.15f) / 7));
  }, 1, 0, 0, 50, 20);
  Picture picture = flattenHard(canvas, Colour{0, 0, 0}, 0.45f);
  liftFromBlack(picture, canvas);
  return picture;
}

// A hit: a star of fire where the ball strikes, dark smoke blown out
// around it and splinters of the hull flying off. The game fades it out.
Picture makeDebrisPicture(int variant) {
  Random random(60 + variant);
  Canvas canvas = makeCanvas(32, 32);
  unsigned seed = 300 + variant * 11;
  for (int i = 0; i < 7; i++) {
    float a = random.range(0, 6.283f), d = random.range(5, 9);
    float grey = random.range(40, 78);
    paintPuff(canvas, 16 + std::cos(a) * d, 16 + std::sin(a) * d, random.range(4.5f, 6.5f),
              Colour{grey, grey * 0.95f, grey * 0.9f}, seed + i);
  }
  for (int i = 0; i < 12; i++) {
    float a = random.range(0, 6.283f), from = random.range(3, 7), to = random.range(11, 15.5f);
    Colour wood = scaled(Colour{176, 118, 62}, random.range(0.75f, 1.15f));
    paintFlat(canvas, segment(16 + std::cos(a) * from, 16 + std::sin(a) * from, 16 + std::cos(a) * to,
                              16 + std::sin(a) * to, random.range(1.3f, 2.2f)), wood);
  }
  float turn = random.range(0, 1.0f);
  paint(canvas, [=](float x, float y) {
    float dx = x - 16, dy = y - 16, a = std::atan2(dy, dx);
    float reach = 6.5f + 5 * std::pow(std::fabs(std::cos(3.5f * a + turn)), 3.0f);
    return dx * dx + dy * dy < reach * reach;
  }, [](float x, float y) { return fireColour(1.2f - std::hypot(x - 16, y - 16) / 11); }, 1, 0, 0, 32, 32);
  Picture picture = flattenHard(canvas, Colour{0, 0, 0}, 0.4f);
  liftFromBlack(picture, canvas);
  return picture;
}

// White water for wakes and splashes, drawn adding light at a low
// opacity: froth, whitest in the middle, fading out toward its edge.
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
