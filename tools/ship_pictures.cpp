// Ship pictures, 150 x 150 on white (transparent), seen from above with
// the bow up: hull, planked deck, gun ports, masts with their sails.
#include <algorithm>
#include <cmath>

#include "tools/assets.h"
#include "tools/shapes.h"

namespace {

struct ShipLook {
  float length, width;
  int masts;             // square-rigged masts; 0 = a single fore-and-aft rig
  float mastAt[3];       // mast positions, 0 = bow tip, 1 = stern
  int portsPerSide;
  Colour hull, band, deck, canvas;
  bool sternCastle;      // a high, painted poop deck
  bool doubleBand;       // two rows of gun ports
};

const ShipLook looks[deliveredClassCount] = {
    // Schaluppe: small, one mast, green trim.
    {116, 40, 0, {0.40f}, 4, {128, 86, 48}, {58, 112, 72}, {196, 160, 112}, {232, 224, 200}, false, false},
    // Brigg: two masts, red trim.
    {124, 45, 2, {0.30f, 0.58f}, 7, {92, 58, 36}, {150, 46, 36}, {188, 150, 102}, {228, 220, 196}, false, false},
    // Fregatte: three masts, dark hull, blue trim.
    {132, 50, 3, {0.26f, 0.49f, 0.71f}, 11, {52, 46, 42}, {52, 84, 146}, {182, 146, 100}, {230, 224, 206}, false, false},
    // Galeone: broad, high painted stern castle, yellowish canvas.
    {134, 58, 3, {0.28f, 0.50f, 0.70f}, 13, {112, 70, 40}, {150, 38, 32}, {176, 136, 88}, {226, 206, 160}, true, false},
    // Linienschiff: long black hull with two ochre gun decks.
    {140, 60, 3, {0.25f, 0.47f, 0.69f}, 18, {36, 33, 31}, {200, 160, 64}, {186, 150, 104}, {234, 230, 214}, false, true},
};

const float centreX = 75, centreY = 76;

struct Hull {
  float top, length, half;  // bow tip y, length, half width amidships
  // Half width of the hull at height y (0 outside the hull).
  float halfWidth(float y) const {
    float t = (y - top) / length;
    if (t < 0 || t > 1) return 0;
    if (t < 0.36f) return half * std::pow(std::sin(1.5708f * t / 0.36f), 0.85f);
    if (t > 0.78f) return half * (1 - 0.24f * std::pow((t - 0.78f) / 0.22f, 1.4f));
    return half;
  }
  float yAt(float t) const { return top + t * length; }
  Region inset(float by) const {
    Hull h = *this;
    return [h, by](float x, float y) {
      float w = h.halfWidth(y) - by;
      return w > 0 && std::fabs(x - centreX) < w && y > h.top + by * 1.4f &&
             y < h.top + h.length - by;
    };
  }
};

Colour keepOffWhite(Colour c) {
  return {std::min(c.r, 238.0f), std::min(c.g, 238.0f), std::min(c.b, 238.0f)};
}

// Hull sides lit from the upper left.
void paintHull(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  paint(canvas, hull.inset(0), [&](float x, float y) {
    float side = (x - centreX) / (hull.halfWidth(y) + 0.01f);
    return scaled(look.hull, 1.1f - 0.25f * side);
  }, 1, 0, 0, 150, 150);
  paint(canvas, hull.inset(1.2f), [&](float x, float y) {
    float side = (x - centreX) / (hull.halfWidth(y) + 0.01f);
    return scaled(look.band, 1.05f - 0.2f * side);
  }, 1, 0, 0, 150, 150);
  if (look.doubleBand) paintFlat(canvas, hull.inset(2.9f), scaled(look.hull, 0.9f));
  paintFlat(canvas, hull.inset(look.doubleBand ? 3.6f : 2.8f), scaled(look.hull, 0.75f));
}

// Gun ports as dark squares along both sides, barrels just showing.
void paintGunPorts(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  float first = hull.yAt(0.24f), last = hull.yAt(0.86f);
  for (int row = 0; row < (look.doubleBand ? 2 : 1); row++)
    for (int i = 0; i < look.portsPerSide; i++) {
      float y = first + (last - first) * (i + 0.5f * row) / std::max(1, look.portsPerSide - 1);
      if (y > last) continue;
      float w = hull.halfWidth(y);
      float depth = row == 0 ? 1.2f : 2.9f;
      for (int s = -1; s <= 1; s += 2) {
        float edge = centreX + s * (w - depth);
        paintFlat(canvas, box(std::min(edge, edge - s * 1.7f), y - 1, std::max(edge, edge - s * 1.7f), y + 1.2f),
                  Colour{24, 20, 18});
        if (row == 0)
          paintFlat(canvas, segment(edge, y, centreX + s * (w + 1.6f), y, 1.3f), Colour{44, 44, 48});
      }
    }
}

// Planks along the hull, staggered butt joints, a little grain.
void paintDeck(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  float inset = look.doubleBand ? 5.0f : 4.2f;
  paint(canvas, hull.inset(inset), [&](float x, float y) {
    int plank = int(std::floor((x - centreX) / 2.6f + 100));
    float shade = 0.92f + 0.1f * ((hashOf(plank, 0, 3) & 255) / 255.0f);
    float joint = std::fmod(y + (hashOf(plank, 1, 3) % 23), 23.0f);
    if (joint < 0.8f) shade *= 0.8f;
    float seam = std::fmod((x - centreX) / 2.6f + 100, 1.0f);
    if (seam < 0.22f) shade *= 0.82f;
    shade *= 0.95f + 0.1f * valueNoise(x * 0.7f, y * 0.15f, 64, plank);
    return keepOffWhite(scaled(look.deck, shade));
  }, 1, 0, 0, 150, 150);
}

// Raised decks fore and aft, with a rail across where they begin.
void paintRaisedDecks(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  float aft = hull.yAt(look.sternCastle ? 0.74f : 0.8f);
  float inset = look.doubleBand ? 5.0f : 4.2f;
  Region stern = hull.inset(inset);
  Region poop = [=](float x, float y) { return y > aft && stern(x, y); };
  if (look.sternCastle) {
    paintFlat(canvas, poop, scaled(look.band, 0.95f));
    Region inner = hull.inset(inset + 2.5f);
    paintFlat(canvas, [=](float x, float y) { return y > aft + 2.5f && inner(x, y); },
              keepOffWhite(scaled(look.deck, 0.95f)));
    paintFlat(canvas, segment(centreX - 20, aft + 1, centreX + 20, aft + 1, 1.6f), Colour{200, 160, 64}, 0.9f);
  } else {
    paintFlat(canvas, poop, keepOffWhite(scaled(look.deck, 1.06f)), 0.8f);
  }
  paintFlat(canvas, [=](float x, float y) { return std::fabs(y - aft) < 0.7f && stern(x, y); },
            scaled(look.hull, 0.8f));
  float fore = hull.yAt(0.16f);
  paintFlat(canvas, [=](float x, float y) { return std::fabs(y - fore) < 0.7f && stern(x, y); },
            scaled(look.hull, 0.8f));
  // Stern lantern.
  float back = hull.top + hull.length;
  paintFlat(canvas, disc(centreX, back - 3.5f, 1.8f), Colour{236, 196, 80});
}

void paintHatches(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  for (float t : {0.38f, 0.61f}) {
    float y = hull.yAt(t);
    float w = look.width * 0.12f;
    paintFlat(canvas, box(centreX - w, y - 3.5f, centreX + w, y + 3.5f), scaled(look.hull, 0.7f));
    paint(canvas, box(centreX - w + 1, y - 2.5f, centreX + w - 1, y + 2.5f), [](float x, float y) {
      bool bar = std::fmod(x + 100, 2.0f) < 0.7f || std::fmod(y + 100, 2.0f) < 0.7f;
      return bar ? Colour{96, 70, 44} : Colour{30, 24, 20};
    }, 1, 0, 0, 150, 150);
  }
}

void paintBowsprit(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  float tip = std::max(3.0f, hull.top - 14);
  Colour canvasShade = scaled(look.canvas, 0.92f);
  // Jib: a narrow sail along the bowsprit, filled toward one side.
  paint(canvas, [=](float x, float y) {
    float t = (y - tip) / (hull.top + 18 - tip);
    if (t < 0 || t > 1) return false;
    float bulge = 4.5f * std::sin(3.1416f * t);
    return x > centreX - 0.6f && x < centreX + 0.6f + bulge;
  }, [=](float x, float) { return mix(look.canvas, canvasShade, clamp01((x - centreX) / 4)); },
        1, 0, 0, 150, 150);
  paintFlat(canvas, segment(centreX, tip, centreX, hull.top + 12, 2.0f), Colour{104, 72, 42});
}

// A square sail filled by the wind, seen from above: canvas bellied
// forward of its yard, lit from the left, darker toward the yard and at
// the leading edge.
void paintSquareSail(Canvas& canvas, float y, float half, float depth, Colour cloth) {
  paint(canvas, [=](float x, float yy) {
    float u = (x - centreX) / half;
    if (std::fabs(u) > 1) return false;
    float front = y - depth * std::pow(1 - u * u, 0.6f);
    return yy > front && yy < y + 1;
  }, [=](float x, float yy) {
    float u = (x - centreX) / half;
    float span = depth * std::pow(std::max(0.0f, 1 - u * u), 0.6f) + 1;
    float t = clamp01((y + 1 - yy) / span);  // 0 at the yard, 1 at the leading edge
    float lit = 0.8f + 0.28f * std::sin(3.1416f * std::pow(t, 0.8f)) - 0.12f * u;
    if (t > 0.88f) lit *= 0.86f;
    return keepOffWhite(scaled(cloth, lit));
  }, 1, 0, 0, 150, 150);
  paintFlat(canvas, segment(centreX - half - 1, y + 0.6f, centreX + half + 1, y + 0.6f, 1.4f),
            Colour{92, 62, 36});
}

// A sail furled on its yard: a rolled bundle of canvas.
void paintFurledSail(Canvas& canvas, float y, float half, Colour cloth) {
  paintFlat(canvas, segment(centreX - half, y, centreX + half, y, 3.0f), scaled(cloth, 0.86f));
  paintFlat(canvas, segment(centreX - half, y - 0.6f, centreX + half, y - 0.6f, 1.0f), scaled(cloth, 1.0f));
  paintFlat(canvas, segment(centreX - half - 1.5f, y + 1.2f, centreX + half + 1.5f, y + 1.2f, 1.0f),
            Colour{92, 62, 36});
}

// A fore-and-aft sail on a boom running aft from the mast, filled to the
// right.
void paintGaffSail(Canvas& canvas, float mastY, float boomLength, float fullness, Colour cloth) {
  paint(canvas, [=](float x, float y) {
    float t = (y - mastY) / boomLength;
    if (t < 0 || t > 1) return false;
    float right = fullness * std::sin(3.1416f * std::pow(t, 0.8f)) + t * 5;
    return x > centreX - 0.8f + t * 4 && x < centreX + 0.8f + right;
  }, [=](float x, float y) {
    float t = (y - mastY) / boomLength;
    return keepOffWhite(scaled(cloth, 1.02f - 0.18f * t - 0.02f * (x - centreX)));
  }, 1, 0, 0, 150, 150);
  paintFlat(canvas, segment(centreX, mastY, centreX + 5.5f, mastY + boomLength, 1.4f), Colour{92, 62, 36});
}

void paintShrouds(Canvas& canvas, const Hull& hull, float mastY) {
  for (int s = -1; s <= 1; s += 2)
    for (float dy : {-3.0f, 0.0f, 3.0f}) {
      float w = hull.halfWidth(mastY + dy) - 3;
      paintFlat(canvas, segment(centreX, mastY, centreX + s * w, mastY + dy + 4, 0.7f),
                Colour{40, 30, 24}, 0.8f);
    }
}

void paintMastTop(Canvas& canvas, float y) {
  paintFlat(canvas, disc(centreX, y, 3.2f), Colour{70, 48, 30});
  paintFlat(canvas, disc(centreX, y, 2.0f), Colour{132, 94, 58});
  paintFlat(canvas, disc(centreX - 0.5f, y - 0.5f, 0.9f), Colour{164, 124, 80});
}

void paintRig(Canvas& canvas, const Hull& hull, const ShipLook& look) {
  if (look.masts == 0) {
    float mastY = hull.yAt(look.mastAt[0]);
    paintShrouds(canvas, hull, mastY);
    paintGaffSail(canvas, mastY, hull.length * 0.5f, 9, look.canvas);
    paintSquareSail(canvas, mastY - 1, look.width * 0.48f, 8, scaled(look.canvas, 0.97f));
    paintMastTop(canvas, mastY);
    return;
  }
  for (int m = 0; m < look.masts; m++) {
    float mastY = hull.yAt(look.mastAt[m]);
    paintShrouds(canvas, hull, mastY);
    bool mizzen = m == look.masts - 1 && look.masts == 3;
    float half = look.width * (mizzen ? 0.5f : 0.62f);
    if (mizzen) paintGaffSail(canvas, mastY, hull.length * 0.22f, 6, look.canvas);
    if (mizzen && look.doubleBand) {
      paintFurledSail(canvas, mastY + 1, half, look.canvas);
    } else {
      // Course, then topsail and topgallant stacked above it.
      float room = hull.length * 0.22f;
      paintSquareSail(canvas, mastY + 2, half, room * 0.5f, scaled(look.canvas, 0.92f));
      paintSquareSail(canvas, mastY - 1, half * 0.8f, room * 0.36f, look.canvas);
      paintSquareSail(canvas, mastY - 3.5f, half * 0.56f, room * 0.2f, scaled(look.canvas, 1.04f));
    }
    paintMastTop(canvas, mastY);
  }
  if (look.masts == 2) paintGaffSail(canvas, hull.yAt(look.mastAt[1]) + 3, hull.length * 0.3f, 7, look.canvas);
}

}  // namespace

Picture makeShipPicture(int classNumber) {
  const ShipLook& look = looks[classNumber];
  Hull hull{centreY - look.length / 2, look.length, look.width / 2};
  Canvas canvas = makeCanvas(150, 150);
  paintBowsprit(canvas, hull, look);
  paintHull(canvas, hull, look);
  paintGunPorts(canvas, hull, look);
  paintDeck(canvas, hull, look);
  paintRaisedDecks(canvas, hull, look);
  paintHatches(canvas, hull, look);
  paintRig(canvas, hull, look);
  return flattenHard(canvas, Colour{255, 255, 255}, 0.5f);
}
