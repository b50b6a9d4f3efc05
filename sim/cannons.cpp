/*
 * Fires broadsides, moves cannonballs and settles their hits through the shared ships and shots
 * tables. resolveHits runs each ship's upkeep first, so the three hit circles match the current
 * heading before any ball is tested against them.
 */
#include "sim/cannons.h"

#include <cmath>

#include "platform/screen/screen.h"
#include "platform/sound/sound.h"
#include "platform/util/util.h"
#include "sim/ships.h"
#include "state/state.h"

namespace {

const float degF = static_cast<float>(degToRad);

// The flame is drawn 30 pixels out from the muzzle along the firing angle and rotated the same
// way; without a flame sprite nothing is drawn.
void drawMuzzleFlame(float mx, float my, float a) {
  if (flameSprite == 0) return;
  float fx = mx + std::sin(a * degF) * 30.0f - 25.0f;
  float fy = my - std::cos(a * degF) * 30.0f - 25.0f;
  beginTransformed();
  rotateTransformed(flameSprite, a - 180.0f, rotateSet);
  drawTransformed(flameSprite, roundEven(fx), roundEven(fy), 255);
  endTransformed();
}

bool onHumanSide(int index) { return index < humanSideCount(); }

// Same-side hits only count when every ship is a human one (a duel).
bool hitCounts(int owner, int target) {
  // With 2 human ships among 5, human on human and computer on computer both fail here (2 < 5), so
  // those balls pass through.
  if (onHumanSide(owner) != onHumanSide(target)) return true;
  return humanSideCount() >= static_cast<int>(ships.size());
}

bool touchesShip(const Shot& shot, const Ship& ship) {
  if (shotPicture == 0 || circlePicture == 0) return false;
  int sx = roundEven(shot.x), sy = roundEven(shot.y);
  const float offsets[3][2] = {{ship.circle1X, ship.circle1Y},
                               {ship.circle2X, ship.circle2Y},
                               {ship.circle3X, ship.circle3Y}};
  for (const auto& o : offsets) {
    // Offsets are relative to the ship's position plus 75 on each axis, the same centre offset
    // that fireCannon uses for the muzzle.
    int cx = roundEven(ship.x + o[0] + 75), cy = roundEven(ship.y + o[1] + 75);
    if (spritesCollide(shotPicture, sx, sy, circlePicture, cx, cy)) return true;
  }
  return false;
}

void placeCircles(Ship& ship) {
  // The circles lie on the keel at 5, 45 and -35 pixels from the centre; at heading 0 the offsets
  // are (-20,-15), (-20,25) and (-20,-55).
  float h = static_cast<float>(ship.heading) * degF;
  float s = std::sin(h), c = std::cos(h);
  ship.circle1X = -s * 5.0f - 20.0f;
  ship.circle1Y = c * 5.0f - 20.0f;
  ship.circle2X = -s * 45.0f - 20.0f;
  ship.circle2Y = c * 45.0f - 20.0f;
  ship.circle3X = -s * -35.0f - 20.0f;
  ship.circle3Y = c * -35.0f - 20.0f;
}

void upkeep(int index) {
  Ship& ship = ships[index];
  placeCircles(ship);
  wrapShip(index);
  if (ship.sinkCounter == 0) ship.sunk = 1;
  // The timer is reset to 6 and drops to 5 at once, so the burn frame swaps every sixth upkeep.
  if (ship.burnTimer == 0) {
    ship.burnSprite = ship.burnSprite == ship.burnSpriteA ? ship.burnSpriteB : ship.burnSpriteA;
    ship.burnTimer = 6;
  }
  if (ship.burnTimer > 0) ship.burnTimer -= 1;
}

// Returns true when the ball struck a ship and is used up.
bool strikeShip(const Shot& shot) {
  for (int j = 0; j < static_cast<int>(ships.size()); j++) {
    Ship& target = ships[j];
    // Only the first ship hit, in index order, takes the ball; the shooter and already sunk ships
    // are skipped.
    if (shot.owner == j || target.sunk != 0) continue;
    if (!hitCounts(shot.owner, j) || !touchesShip(shot, target)) continue;
    hitEffects.push_back(Effect{roundEven(shot.x), roundEven(shot.y), 160});
    const ShipClass* cls = classOfShip(shot.owner);
    // If the shooter has no class, the ball still hits and is used up, but it does no damage and
    // the pad shakes with 0.
    if (cls) target.health -= cls->Schaden;
    rumbleOnHit(j, cls ? cls->Schaden : 0);
    if (soundAvailable) playSoundOverlapping(hitSound, soundVolume);
    return true;
  }
  return false;
}

bool outsideBand(const Shot& shot) {
  if ((shot.x < -200 || shot.x > 1880) && shot.speed > 0) return true;
  return (shot.y < -200 || shot.y > 1250) && shot.speed > 0;
}

}  // namespace

void fireCannon(int ship, int side) {
  const ShipClass* cls = classOfShip(ship);
  if (cls == nullptr) return;
  Ship& s = ships[ship];
  float heading = static_cast<float>(s.heading);
  float a = side == 1 ? heading - 90.0f : heading + 90.0f;
  float& cooldown = side == 1 ? s.cooldownLeft : s.cooldownRight;
  float& loaded = side == 1 ? s.loadedLeft : s.loadedRight;
  // At or below 0: a fractional Schusstempo counts down past 0.
  if (cooldown > 0 || roundEven(loaded) <= 0) return;
  if (soundAvailable) playSoundOverlapping(shotSound, soundVolume);
  // The muzzle sits at a random point along the keel, not on the side that fires.
  float l = static_cast<float>(randomInt(100) - 50);
  float mx = static_cast<float>(s.x) + std::sin(heading * degF) * l + 75.0f;
  float my = static_cast<float>(s.y) - std::cos(heading * degF) * l + 75.0f;
  Shot shot{};
  shot.x = shot.startX = mx;
  shot.y = shot.startY = my;
  shot.speed = 7;
  shot.heading = a;
  shot.owner = static_cast<int8_t>(ship);
  shots.push_back(shot);
  drawMuzzleFlame(mx, my, a);
  loaded -= 1;
  // The cooldown is counted down by one per frame in the control step.
  cooldown = cls->Schusstempo;
}

void updateCannonballs() {
  for (size_t i = 0; i < shots.size();) {
    Shot& shot = shots[i];
    if (outsideBand(shot)) {
      shots.erase(shots.begin() + i);
      continue;
    }
    // The ball is drawn where it stands, before it moves this frame.
    if (shotPicture != 0) drawSpriteTransparent(shotPicture, roundEven(shot.x), roundEven(shot.y));
    shot.x += std::sin(shot.heading * degToRad) * shot.speed;
    shot.y -= std::cos(shot.heading * degToRad) * shot.speed;
    shot.travelled = roundEven(std::hypot(shot.x - shot.startX, shot.y - shot.startY));
    const ShipClass* cls = classOfShip(shot.owner);
    // A ball whose owner has no class never splashes and is only removed by outsideBand.
    if (cls != nullptr && shot.travelled > cls->Reichweite && shot.speed > 1) {
      waterEffects.push_back(Effect{roundEven(shot.x - 12), roundEven(shot.y - 12), 80});
      shots.erase(shots.begin() + i);
      continue;
    }
    i++;
  }
}

void resolveHits() {
  for (int i = 0; i < static_cast<int>(ships.size()); i++) upkeep(i);
  for (size_t i = 0; i < shots.size();) {
    if (strikeShip(shots[i]))
      shots.erase(shots.begin() + i);
    else
      i++;
  }
}
