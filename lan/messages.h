// The three 100-byte LAN messages: encoding and decoding only.
#pragma once
#include <cstdint>
#include <vector>

constexpr int messageSize = 100;
constexpr int lanPort = 6700;

struct Pose {
  int32_t x, y;
  float heading;
  int32_t fireLeft, fireRight;
};

using Message = uint8_t[messageSize];

// Encode from / decode into the ship table (ships).
void encodeShipList(Message out);
void encodeState(Message out);
void encodeClientShip(Message out);
// Returns false for a message of another type (then nothing changes);
// otherwise re-creates ships from it.
bool decodeShipList(const Message in);
void decodeState(const Message in);
void decodeClientShip(const Message in);
Pose poseOfShip(int index);
void applyPose(int index, const Pose& pose);
