// The players' controls and the fire orders of every ship. Every rate is
// an amount per frame.
#include "sim/controls.h"

#include "platform/input/input.h"
#include "sim/cannons.h"
#include "sim/ships.h"
#include "state/state.h"

namespace {

constexpr double dragPerFrame = -0.003;
constexpr double brakePerFrame = -0.01;
constexpr double turnThreshold = 0.2;
constexpr float computerReload = 0.12f;

int shipCount() { return static_cast<int>(ships.size()); }

bool hasLocalControl(const Ship& ship) {
  return ship.controlKind == 1 || ship.controlKind == 2;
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

}  // namespace

void applyControls() {
  if (!pollKeyboard()) return;
  int humans = humanRangeEnd();
  for (int i = 0; i < humans && !matchOver; i++) controlHumanShip(i);
  for (int j = localPlayers; j < shipCount() && !matchOver; j++) controlRemoteShip(j);
}
