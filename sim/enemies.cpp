// The computer pilots: pick a human target, close in, swing a broadside
// onto it and ask the control step to fire. Also the edge spawn.
#include "sim/enemies.h"

#include <cmath>

#include "platform/util/util.h"
#include "state/state.h"

// The pilots rely on comparisons with a NaN bearing failing.
#ifdef __FAST_MATH__
#error "sim/enemies.cpp must be built without -ffast-math"
#endif

namespace {

constexpr int nearDistance = 700;
constexpr int parallelCourses = 60;

int shipCount() { return static_cast<int>(ships.size()); }

// Two human ships (two local players, or a LAN server with its client):
// the nearer one, a tie going to ship 1. Otherwise always ship 0, afloat
// or not.
int chooseTarget(const Ship& ship) {
  if (localPlayers != 2 && netRole != 1) return 0;
  int d0 = roundEven(std::hypot(ship.x - ships[0].x, ship.y - ships[0].y));
  int d1 = roundEven(std::hypot(ship.x - ships[1].x, ship.y - ships[1].y));
  return d0 < d1 ? 0 : 1;
}

// The angle off the target's bearing that a near ship steers for.
int broadsideAngle(const Ship& ship, const Ship& target) {
  int courseDifference = roundEven(std::fabs(target.heading - ship.heading));
  bool parallel = courseDifference < parallelCourses;
  if (difficulty == 1) return parallel ? 80 : 95;
  if (difficulty == 2) return 88;
  if (difficulty == 3) return parallel ? roundEven(target.speed * 6 + 90) : 80;
  return 0;
}

// The if/else order matters for a ship sitting on its target's pixel:
// its bearing is NaN, every comparison fails and it turns left.
void steerForBroadside(Ship& ship, const ShipClass& shipClass, int angle) {
  float bearing = ship.targetBearing;
  if (bearing < ship.heading) {
    if (bearing + angle < ship.heading)
      ship.heading -= shipClass.Manövrierbarkeit;
    else
      ship.heading += shipClass.Manövrierbarkeit;
  } else {
    if (bearing - angle > ship.heading)
      ship.heading += shipClass.Manövrierbarkeit;
    else
      ship.heading -= shipClass.Manövrierbarkeit;
  }
}

// The shorter way round, judged on the unreduced bearing.
void steerTowards(Ship& ship, const ShipClass& shipClass) {
  float bearing = ship.targetBearing;
  if (ship.heading < bearing) {
    if (roundEven(bearing - ship.heading) > 180)
      ship.heading -= shipClass.Manövrierbarkeit;
    else
      ship.heading += shipClass.Manövrierbarkeit;
  } else {
    if (roundEven(ship.heading - bearing) > 180)
      ship.heading += shipClass.Manövrierbarkeit;
    else
      ship.heading -= shipClass.Manövrierbarkeit;
  }
}

// A side asks to fire while it points within 20 degrees of the target.
void requestFire(Ship& ship) {
  float bearing = ship.targetBearing;
  bool leftBears = bearing + 70 < ship.heading && ship.heading < bearing + 110;
  bool rightBears = bearing - 110 < ship.heading && ship.heading < bearing - 70;
  ship.wantFireLeft = leftBears && ship.holdLeft == 0 ? 1 : 0;
  ship.wantFireRight = rightBears && ship.holdRight == 0 ? 1 : 0;
}

// An emptied side waits until it holds more than a third of its cannons.
void updateHold(int8_t& hold, float loaded, const ShipClass& shipClass) {
  if (loaded < 1) hold = 1;
  if (loaded > shipClass.Kanonenanzahl / 6) hold = 0;
}

void pilotShip(Ship& ship, const ShipClass& shipClass) {
  const Ship& target = ships[chooseTarget(ship)];
  if (shipClass.Topspeed > ship.speed) ship.speed += shipClass.Beschleunigung;
  ship.targetBearing = bearingTo(roundEven(target.x), roundEven(target.y), roundEven(ship.x),
                                 roundEven(ship.y));
  int dx = roundEven(std::fabs(ship.x - target.x));
  int dy = roundEven(std::fabs(ship.y - target.y));
  if (dx < nearDistance && dy < nearDistance)
    steerForBroadside(ship, shipClass, broadsideAngle(ship, target));
  else
    steerTowards(ship, shipClass);
  requestFire(ship);
  updateHold(ship.holdLeft, ship.loadedLeft, shipClass);
  updateHold(ship.holdRight, ship.loadedRight, shipClass);
}

}  // namespace

// Degrees in which a ship at (x2, y2) must sail to reach (x1, y1), from
// 90 to 450 and deliberately not reduced to 1..360: the pilots compare
// it with their heading as it is. Equal points give NaN (0 / 0), which
// the pilots rely on failing every comparison; the build must not use
// -ffast-math, which would let the compiler assume NaN away.
float bearingTo(int x1, int y1, int x2, int y2) {
  // The differences in doubles: points at the int limits must not wrap.
  float dx = static_cast<float>(static_cast<double>(x1) - x2);
  float dy = static_cast<float>(static_cast<double>(y1) - y2);
  float angle = std::acos(dx / std::sqrt(dx * dx + dy * dy)) * static_cast<float>(radToDeg);
  if (y1 < y2) angle = 360 - angle;
  return angle + 90;
}

void steerEnemies() {
  int first = localPlayers + (netRole == 1 ? 1 : 0);
  for (int i = first; i < shipCount(); i++) {
    Ship& ship = ships[i];
    const ShipClass* shipClass = classOf(ship);
    if (!shipClass) continue;
    if (!(ship.health > 0)) {
      ship.wantFireLeft = ship.wantFireRight = 0;
      continue;
    }
    pilotShip(ship, *shipClass);
  }
}

// Just beyond an edge, so that the next field wrap brings the ship in
// from the opposite one. Without any class the ship stays as it is.
void spawnAtEdge(int index) {
  if (index < 0 || index >= shipCount() || shipClasses.empty()) return;
  Ship& ship = ships[index];
  if (randomInt(1) == 0) {
    ship.x = randomInt(1680) - 75;
    ship.y = randomInt(1) * 1850 - 400;
  } else {
    ship.x = randomInt(1) * 2280 - 400;
    ship.y = randomInt(1050) - 75;
  }
  ship.classIndex = randomInt(static_cast<int>(shipClasses.size()) - 1);
}
