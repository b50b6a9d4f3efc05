// Byte layout of the three LAN messages: little-endian i32 and f32,
// every byte that no field covers is 0. Nothing is read or written
// outside the 100 bytes, whatever the ship table or the peer says.
#include "lan/messages.h"

#include <cmath>
#include <cstring>

#include "platform/util/util.h"
#include "state/state.h"

namespace {

constexpr int shipListType = 1;
constexpr int stateType = 0;
constexpr int poseSize = 20;
constexpr int firstBlock = 21;     // ship 2 in the state message
constexpr int highestListed = 22;  // class k lies at 5 + 4k, the last ends at 97

void putInt(uint8_t* at, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; i++) at[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t getInt(const uint8_t* at) {
  uint32_t bits = 0;
  for (int i = 0; i < 4; i++) bits |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(bits);
}

void putFloat(uint8_t* at, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  putInt(at, static_cast<int32_t>(bits));
}

float getFloat(const uint8_t* at) {
  uint32_t bits = static_cast<uint32_t>(getInt(at));
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void putPose(uint8_t* at, const Pose& pose) {
  putInt(at, pose.x);
  putInt(at + 4, pose.y);
  putFloat(at + 8, pose.heading);
  putInt(at + 12, pose.fireLeft);
  putInt(at + 16, pose.fireRight);
}

Pose getPose(const uint8_t* at) {
  return Pose{getInt(at), getInt(at + 4), getFloat(at + 8), getInt(at + 12), getInt(at + 16)};
}

int shipCount() { return static_cast<int>(ships.size()); }

int blockOffset(int ship) { return firstBlock + poseSize * (ship - 2); }

// Ships whose state block fits wholly into the message.
int lastShipInState() {
  int last = shipCount() - 1;
  while (last >= 2 && blockOffset(last) + poseSize > messageSize) last--;
  return last;
}

// The class list of the receiving machine decides what is a class.
int32_t knownClass(int32_t index) {
  return index >= 0 && index < static_cast<int32_t>(shipClasses.size()) ? index : 0;
}

}  // namespace

Pose poseOfShip(int index) {
  const Ship& ship = ships[index];
  return Pose{roundEven(ship.x), roundEven(ship.y), static_cast<float>(ship.heading),
              ship.wantFireLeft, ship.wantFireRight};
}

// A fire field keeps only its lowest byte, and only a 1 there fires. A
// heading that is not a number would spread into the position, so it
// leaves the ship's own.
void applyPose(int index, const Pose& pose) {
  Ship& ship = ships[index];
  ship.x = pose.x;
  ship.y = pose.y;
  if (std::isfinite(pose.heading)) ship.heading = pose.heading;
  ship.wantFireLeft = static_cast<int8_t>(pose.fireLeft & 0xFF);
  ship.wantFireRight = static_cast<int8_t>(pose.fireRight & 0xFF);
}

void encodeShipList(Message out) {
  std::memset(out, 0, messageSize);
  out[0] = shipListType;
  int n = shipCount() - 1;
  if (n > highestListed) n = highestListed;
  putInt(out + 1, n);
  for (int k = 0; k <= n; k++) putInt(out + 5 + 4 * k, ships[k].classIndex);
}

void encodeState(Message out) {
  std::memset(out, 0, messageSize);
  out[0] = stateType;
  if (shipCount() > 0) putPose(out + 1, poseOfShip(0));
  int last = lastShipInState();
  for (int k = 2; k <= last; k++) putPose(out + blockOffset(k), poseOfShip(k));
}

void encodeClientShip(Message out) {
  std::memset(out, 0, messageSize);
  if (shipCount() > 1) putPose(out, poseOfShip(1));
}

bool decodeShipList(const Message in) {
  if (in[0] != shipListType) return false;
  // At least the two players' ships, at most what the message holds.
  int32_t n = getInt(in + 1);
  if (n < 1) n = 1;
  if (n > highestListed) n = highestListed;
  ships.assign(static_cast<size_t>(n) + 1, Ship{});
  for (int k = 0; k <= n; k++) ships[k].classIndex = knownClass(getInt(in + 5 + 4 * k));
  return true;
}

void decodeState(const Message in) {
  if (shipCount() > 0) applyPose(0, getPose(in + 1));
  int last = lastShipInState();
  for (int k = 2; k <= last; k++) applyPose(k, getPose(in + blockOffset(k)));
}

void decodeClientShip(const Message in) {
  if (shipCount() > 1) applyPose(1, getPose(in));
}
