// Ship set-up at match start, the shake of a hit pad, motion and the field
// wrap.
#include "sim/ships.h"

#include <cmath>

#include "platform/input/input.h"
#include "sim/enemies.h"
#include "state/state.h"

namespace {

struct StartPlace {
  double x, y, heading;
};

// Deathmatch corners and sides, every ship facing the middle.
const StartPlace deathmatchStarts[] = {
    {5, 5, 135},      {1525, 895, 315}, {5, 895, 45},  {1525, 5, 225},
    {1525, 450, 270}, {5, 450, 90},     {765, 895, 0},
};

int shipCount() { return static_cast<int>(ships.size()); }

void placeShip(int index, double x, double y, double heading) {
  if (index >= shipCount()) return;
  ships[index].x = x;
  ships[index].y = y;
  ships[index].heading = heading;
}

void placeDeathmatch() {
  int places = sizeof deathmatchStarts / sizeof deathmatchStarts[0];
  for (int i = 0; i < places; i++)
    placeShip(i, deathmatchStarts[i].x, deathmatchStarts[i].y, deathmatchStarts[i].heading);
}

// The players back to back in the middle, the one enemy from an edge.
void placeSurvival() {
  if (localPlayers == 2) {
    placeShip(0, 690, 450, 270);
    placeShip(1, 840, 450, 90);
  } else if (localPlayers == 1) {
    placeShip(0, 765, 450, 0);
  }
  spawnAtEdge(localPlayers);
}

void refitShip(Ship& ship) {
  const ShipClass* shipClass = classOf(ship);
  if (!shipClass) return;
  ship.health = shipClass->Health;
  ship.loadedLeft = ship.loadedRight = shipClass->Kanonenanzahl / 2;
  ship.burnSprite = ship.burnSpriteA;
  ship.sinkCounter = 100;
  ship.speed = 0;
  ship.sunk = 0;
}

void bindPlayer(int index, int device, int keySet, int joystick) {
  if (index >= shipCount()) return;
  Ship& ship = ships[index];
  ship.controlKind = static_cast<int8_t>(device);
  // In 64 bits: P1_Joystick=-2147483648 from the file must not overflow.
  ship.joystickIndex = static_cast<int8_t>(static_cast<int64_t>(joystick) - 1);
  if (device != 1) return;
  if (keySet == 1) {
    ship.keyForward = scanCode::w;
    ship.keyBrake = scanCode::s;
    ship.keyLeft = scanCode::a;
    ship.keyRight = scanCode::d;
    ship.keyFireLeft = scanCode::v;
    ship.keyFireRight = scanCode::b;
  } else {
    ship.keyForward = scanCode::up;
    ship.keyBrake = scanCode::down;
    ship.keyLeft = scanCode::left;
    ship.keyRight = scanCode::right;
    ship.keyFireLeft = scanCode::keypad1;
    ship.keyFireRight = scanCode::keypad2;
  }
}

// A LAN client steers ship 1 with player 1's settings; ship 0 is the
// server's player there.
void bindPlayers() {
  if (netRole != 2) bindPlayer(0, p1Device, p1KeySet, p1Joystick);
  if (localPlayers == 2) bindPlayer(1, p2Device, p2KeySet, p2Joystick);
  if (netRole == 2) bindPlayer(1, p1Device, p1KeySet, p1Joystick);
}

}  // namespace

int humanRangeEnd() {
  int end = netRole == 2 ? localPlayers + 2 : localPlayers;
  return end < shipCount() ? end : shipCount();
}

void prepareShips() {
  if (gameMode == 1) placeDeathmatch();
  if (gameMode == 2) placeSurvival();
  for (Ship& ship : ships) refitShip(ship);
  bindPlayers();
}

// Only a ship this machine steers by pad: never a computer ship nor the
// LAN peer's. A fifth of the ship's health or more gives the full shake.
void rumbleOnHit(int index, float damage) {
  if (index < 0 || index >= humanRangeEnd() || ships[index].controlKind != 2) return;
  const ShipClass* shipClass = classOf(ships[index]);
  double health = shipClass ? shipClass->Health : 0;
  double share = !(damage > 0) ? 0 : health > 0 ? damage / health : 1;
  double weight = share < 0.2 ? share / 0.2 : 1;
  rumbleJoystick(ships[index].joystickIndex, 35 + static_cast<int>(std::lround(65 * weight)),
                 150 + static_cast<int>(std::lround(100 * weight)));
}

// The heading is reset, not reduced: 360.4 becomes 1 and 0.7 becomes 360.
void moveShip(int index) {
  if (index < 0 || index >= shipCount()) return;
  Ship& ship = ships[index];
  double radians = ship.heading * degToRad;
  ship.x += std::sin(radians) * ship.speed;
  ship.y -= std::cos(radians) * ship.speed;
  if (ship.heading > 360) ship.heading = 1;
  if (ship.heading < 1) ship.heading = 360;
}

// A ship whose centre leaves the field comes back at the opposite edge,
// on one axis per frame only.
void wrapShip(int index) {
  if (index < 0 || index >= shipCount()) return;
  Ship& ship = ships[index];
  if (ship.y > 975)
    ship.y = -75;
  else if (ship.y < -75)
    ship.y = 975;
  else if (ship.x > 1605)
    ship.x = -75;
  else if (ship.x < -75)
    ship.x = 1605;
}
