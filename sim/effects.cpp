/*
 * Draws the ships and their wake, splash and debris effects, and spawns wakes. Effects are kept in
 * two tables as positions with a life that counts down each frame. Water effects go underneath
 * with additive blending and debris on top, with the ships drawn between them.
 */
#include "sim/effects.h"

#include <cmath>

#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "state/state.h"

namespace {

void drawRotated(int sprite, const Ship& ship) {
  if (sprite == 0) return;
  rotateTransformed(sprite, ship.heading, rotateSet);
  drawTransformed(sprite, roundEven(ship.x), roundEven(ship.y), 255);
}

void drawShip(Ship& ship) {
  // A ship with health below 1 spends one sinkCounter step per frame and shows its burn frame;
  // refitShip starts the counter at 100.
  if (ship.sinkCounter <= 0) return;
  drawRotated(ship.shipSprite, ship);
  if (ship.health < 1) {
    ship.sinkCounter -= 1;
    drawRotated(ship.burnSprite, ship);
  }
}

// Counts each effect down, draws it with opacity life / divisor and drops
// it once it has faded below 5.
void drawEffects(std::vector<Effect>& effects, int step, int divisor, int sprite1, int sprite2) {
  // A wake starts at life 100, step 1 and divisor 2, so it first draws at opacity 49 and is
  // dropped after 96 frames. A hit starts at 160 with step 4 and lasts 39 frames.
  for (size_t i = 0; i < effects.size();) {
    Effect& e = effects[i];
    if (e.life > 0) {
      e.life -= step;
      int sprite = randomInt(1) == 0 ? sprite1 : sprite2;
      if (sprite != 0) drawTransformed(sprite, e.x, e.y, e.life / divisor);
    }
    if (e.life < 5)
      effects.erase(effects.begin() + i);
    else
      i++;
  }
}

}  // namespace

void spawnWake(int index) {
  if (index < 0 || index >= static_cast<int>(ships.size())) return;
  const Ship& ship = ships[index];
  // No wake appears when the ship is nearly still or its sinking is almost over.
  if (!(ship.speed > 0.05) || ship.sinkCounter <= 1) return;
  int r = randomInt(24) - 12;
  double h = ship.heading * degToRad;
  double side = (ship.heading - 90) * degToRad;
  // The wake sits 50 pixels astern, shifted sideways by r.
  double bx = ship.x + std::sin(h) * -50 + 75 + std::sin(side) * r - 12;
  double by = ship.y - std::cos(h) * -50 + 75 - std::cos(side) * r - 12;
  waterEffects.push_back(Effect{roundEven(bx), roundEven(by), 100});
}

void drawShipsAndEffects() {
  beginTransformed();
  setBlendMode(blendAdditive);
  drawEffects(waterEffects, 1, 2, waterSprite1, waterSprite2);
  setTransformedSmoothing(1);
  setBlendMode(blendNormal);
  for (Ship& ship : ships) drawShip(ship);
  drawEffects(hitEffects, 4, 1, debrisSprite1, debrisSprite2);
  endTransformed();
}
