// The two datagrams that find a LAN host without its address: a client's
// request and a waiting host's answer. Encoding and decoding only.
//
// Both are 96 bytes, so an answer is never larger than the request that
// earned it. Offsets:
//   0  8 bytes "KAPERWND"     9  u8 LAN protocol version
//   8  u8 kind (1 request, 2 answer)   10  8 bytes token of the request
// An answer goes on with: 18 u8 state (1: waits for a player), 19 u64
// host id (little-endian, random per waiting host), 27 u8 name length
// (at most 64), 28 the host's name (printable ASCII). Unused bytes are 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int discoverySize = 96;
constexpr int discoveryTokenSize = 8;
constexpr int discoveryNameLimit = 64;
// Raised whenever the LAN messages change, so that games that cannot
// play together do not find each other.
constexpr uint8_t lanProtocolVersion = 1;
constexpr uint8_t hostWaiting = 1;

struct DiscoveryRequest {
  uint8_t version = lanProtocolVersion;
  uint8_t token[discoveryTokenSize] = {};
};

struct DiscoveryAnswer {
  uint8_t version = lanProtocolVersion;
  uint8_t token[discoveryTokenSize] = {};
  uint8_t state = hostWaiting;
  uint64_t hostId = 0;
  std::string name;
};

using DiscoveryDatagram = uint8_t[discoverySize];

void encodeDiscoveryRequest(const DiscoveryRequest& request, DiscoveryDatagram out);
// A name longer than the limit is cut; bytes that are not printable
// ASCII become '?'.
void encodeDiscoveryAnswer(const DiscoveryAnswer& answer, DiscoveryDatagram out);
// size is the datagram's full length. False for anything that is not
// exactly one well-formed message of that kind (out is then undefined).
bool decodeDiscoveryRequest(const uint8_t* in, size_t size, DiscoveryRequest& out);
bool decodeDiscoveryAnswer(const uint8_t* in, size_t size, DiscoveryAnswer& out);

// The host's reply to a datagram of size bytes: true, with the answer in
// out, only for a well-formed request (never larger than it).
bool answerRequest(const uint8_t* in, size_t size, uint64_t hostId, const std::string& name,
                   DiscoveryDatagram out);
// Whether a datagram answers our request of that token with a host of our
// version that waits for a player; out then holds it.
bool answerCounts(const uint8_t* in, size_t size, const uint8_t (&token)[discoveryTokenSize],
                  DiscoveryAnswer& out);
