// Ship set-up at match start, the players' controls, motion and the
// field wrap. Every rate is an amount per frame.
#include "sim/ships.h"

#include <cmath>

#include "game/state.h"
#include "platform/input.h"
#include "sim/cannons.h"
#include "sim/enemies.h"

namespace {

struct StartPlace {
  double x, y, heading;
};

// Deathmatch corners and sides, every ship facing the middle.
const StartPlace deathmatchStarts[] = {
    {5, 5, 135},      {1525, 895, 315}, {5, 895, 45},  {1525, 5, 225},
    {1525, 450, 270}, {5, 450, 90},     {765, 895, 0},
};

constexpr double dragPerFrame = -0.003;
constexpr double brakePerFrame = -0.01;
constexpr double turnThreshold = 0.2;
constexpr float computerReload = 0.12f;

// The class of a ship, or nullptr when its index lies outside the list
// (such a ship is left alone rather than read out of bounds).
const ShipClass* classOf(const Ship& ship) {
  if (ship.classIndex < 0 || ship.classIndex >= static_cast<int>(shipClasses.size()))
    return nullptr;
  return &shipClasses[ship.classIndex];
}

int shipCount() { return static_cast<int>(ships.size()); }

bool hasLocalControl(const Ship& ship) {
  return ship.controlKind == 1 || ship.controlKind == 2;
}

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

// Speed grows only while strictly below Topspeed, so it may overshoot
// by up to one step and then drag brings it back.
void accelerate(Ship& ship, const ShipClass& shipClass, bool forward) {
  if (forward && shipClass.Topspeed > ship.speed)
    ship.speed += shipClass.Beschleunigung;
  else if (ship.speed > 0)
    ship.speed += dragPerFrame;
}

void brake(Ship& ship, bool braking) {
  if (braking && ship.speed > 0) ship.speed += brakePerFrame;
}

void turn(Ship& ship, const ShipClass& shipClass, bool left, bool right) {
  if (left && ship.speed > turnThreshold) ship.heading -= shipClass.Manövrierbarkeit;
  if (right && ship.speed > turnThreshold) ship.heading += shipClass.Manövrierbarkeit;
}

float& loadedOf(Ship& ship, int side) { return side == 1 ? ship.loadedLeft : ship.loadedRight; }
int8_t& fireOrderOf(Ship& ship, int side) {
  return side == 1 ? ship.wantFireLeft : ship.wantFireRight;
}

// A held fire input keeps the side from reloading even when it cannot
// fire. The order is also kept in the fire request for the LAN peer.
void playerSide(int index, int side, bool fire) {
  Ship& ship = ships[index];
  const ShipClass& shipClass = shipClasses[ship.classIndex];
  fireOrderOf(ship, side) = fire ? 1 : 0;
  if (fire)
    fireCannon(index, side);
  else if (loadedOf(ship, side) < shipClass.Kanonenanzahl / 2)
    loadedOf(ship, side) += shipClass.Nachladezeit;
}

void steerByKeyboard(int index, const ShipClass& shipClass) {
  Ship& ship = ships[index];
  accelerate(ship, shipClass, keyHeld(ship.keyForward));
  brake(ship, keyHeld(ship.keyBrake));
  turn(ship, shipClass, keyHeld(ship.keyLeft), keyHeld(ship.keyRight));
  playerSide(index, 1, keyHeld(ship.keyFireLeft));
  playerSide(index, 2, keyHeld(ship.keyFireRight));
}

// The joystick turns before it accelerates, unlike the keyboard.
void steerByJoystick(int index, const ShipClass& shipClass) {
  Ship& ship = ships[index];
  int stick = ship.joystickIndex;
  pollJoystick(stick);
  int axis = joystickAxisX(stick);
  turn(ship, shipClass, axis == -1, axis == 1);
  accelerate(ship, shipClass, joystickButton(stick, 2));
  brake(ship, joystickButton(stick, 1));
  playerSide(index, 1, joystickButton(stick, 5));
  playerSide(index, 2, joystickButton(stick, 6));
}

void countDownCooldowns(Ship& ship) {
  if (ship.cooldownLeft > 0) ship.cooldownLeft -= 1;
  if (ship.cooldownRight > 0) ship.cooldownRight -= 1;
}

// On a LAN client ship 0 lies in both ranges without local control; it
// is left to the remote range so its cooldowns run once per frame.
void controlHumanShip(int index) {
  Ship& ship = ships[index];
  const ShipClass* shipClass = classOf(ship);
  if (!shipClass || (index >= localPlayers && !hasLocalControl(ship))) return;
  if (ship.controlKind == 1) steerByKeyboard(index, *shipClass);
  if (ship.controlKind == 2) steerByJoystick(index, *shipClass);
  countDownCooldowns(ships[index]);
}

// Fire requests come from the computer pilot or the LAN peer.
void serveRequestedSide(int index, int side, bool fire) {
  Ship& ship = ships[index];
  const ShipClass& shipClass = shipClasses[ship.classIndex];
  if (fire)
    fireCannon(index, side);
  else if (loadedOf(ship, side) < shipClass.Kanonenanzahl / 2)
    loadedOf(ship, side) += computerReload;
}

// A locally steered ship here is the LAN client's own ship 1, already
// handled as a human ship; serving it again would fire each order twice.
void controlRemoteShip(int index) {
  Ship& ship = ships[index];
  if (hasLocalControl(ship) || !classOf(ship)) return;
  serveRequestedSide(index, 1, ship.wantFireLeft == 1 && ship.holdLeft == 0);
  serveRequestedSide(index, 2, ship.wantFireRight == 1 && ship.holdRight == 0);
  countDownCooldowns(ships[index]);
}

// On a LAN client the human range covers ships 0 and 1, as far as the
// table reaches.
int humanRangeEnd() {
  int end = netRole == 2 ? localPlayers + 2 : localPlayers;
  return end < shipCount() ? end : shipCount();
}

}  // namespace

void prepareShips() {
  if (gameMode == 1) placeDeathmatch();
  if (gameMode == 2) placeSurvival();
  for (Ship& ship : ships) refitShip(ship);
  bindPlayers();
}

void applyControls() {
  if (!pollKeyboard()) return;
  int humans = humanRangeEnd();
  for (int i = 0; i < humans && !matchOver; i++) controlHumanShip(i);
  for (int j = localPlayers; j < shipCount() && !matchOver; j++) controlRemoteShip(j);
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
