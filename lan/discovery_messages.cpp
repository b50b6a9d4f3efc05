/*
 * Builds and checks the two 96-byte discovery datagrams. writeHeader lays down magic, kind,
 * version and token for both kinds, and the answer encoder adds state, host id and name after it.
 * headerOf lets the decoders accept only a datagram of exactly discoverySize with the magic and
 * the expected kind. answerRequest joins decoding a request to encoding its reply for the host,
 * and answerCounts is the client's test of a reply.
 */
#include "lan/discovery_messages.h"

#include <cstring>

namespace {

const char magic[8] = {'K', 'A', 'P', 'E', 'R', 'W', 'N', 'D'};
constexpr uint8_t requestKind = 1;
constexpr uint8_t answerKind = 2;
constexpr size_t kindAt = 8, versionAt = 9, tokenAt = 10;
constexpr size_t stateAt = 18, hostIdAt = 19, nameLengthAt = 27, nameAt = 28;
// With the name at 28 and at most 64 bytes long, it ends at 92, so both encoding and decoding stay
// inside the 96 bytes.
static_assert(nameAt + discoveryNameLimit <= discoverySize, "the name fits");

bool printable(uint8_t c) { return c >= 0x20 && c < 0x7F; }

void writeHeader(DiscoveryDatagram out, uint8_t kind, uint8_t version, const uint8_t* token) {
  // Zeroing first leaves every byte that no field covers at 0, including the tail after a short
  // name.
  std::memset(out, 0, discoverySize);
  std::memcpy(out, magic, sizeof magic);
  out[kindAt] = kind;
  out[versionAt] = version;
  std::memcpy(out + tokenAt, token, discoveryTokenSize);
}

bool headerOf(const uint8_t* in, size_t size, uint8_t kind) {
  // A datagram one byte shorter or longer than 96 fails here, so no later read can leave the
  // buffer.
  return in != nullptr && size == discoverySize && std::memcmp(in, magic, sizeof magic) == 0 &&
         in[kindAt] == kind;
}

}  // namespace

void encodeDiscoveryRequest(const DiscoveryRequest& request, DiscoveryDatagram out) {
  writeHeader(out, requestKind, request.version, request.token);
}

void encodeDiscoveryAnswer(const DiscoveryAnswer& answer, DiscoveryDatagram out) {
  writeHeader(out, answerKind, answer.version, answer.token);
  out[stateAt] = answer.state;
  // Byte i holds bits 8i to 8i+7, so a hostId of 0x0102 gives out[19] = 0x02 and out[20] = 0x01.
  for (int i = 0; i < 8; i++) out[hostIdAt + i] = static_cast<uint8_t>(answer.hostId >> (8 * i));
  size_t length = answer.name.size() < discoveryNameLimit ? answer.name.size() : discoveryNameLimit;
  out[nameLengthAt] = static_cast<uint8_t>(length);
  for (size_t i = 0; i < length; i++) {
    uint8_t c = static_cast<uint8_t>(answer.name[i]);
    // Replacing a byte with '?' keeps every encoded answer acceptable to decodeDiscoveryAnswer,
    // which rejects any unprintable byte within the length.
    out[nameAt + i] = printable(c) ? c : '?';
  }
}

bool decodeDiscoveryRequest(const uint8_t* in, size_t size, DiscoveryRequest& out) {
  if (!headerOf(in, size, requestKind)) return false;
  out.version = in[versionAt];
  std::memcpy(out.token, in + tokenAt, discoveryTokenSize);
  return true;
}

bool decodeDiscoveryAnswer(const uint8_t* in, size_t size, DiscoveryAnswer& out) {
  if (!headerOf(in, size, answerKind)) return false;
  size_t length = in[nameLengthAt];
  if (length > discoveryNameLimit) return false;
  for (size_t i = 0; i < length; i++)
    if (!printable(in[nameAt + i])) return false;
  out.version = in[versionAt];
  std::memcpy(out.token, in + tokenAt, discoveryTokenSize);
  out.state = in[stateAt];
  // Cleared first because the loop below only ORs bytes in.
  out.hostId = 0;
  for (int i = 0; i < 8; i++) out.hostId |= static_cast<uint64_t>(in[hostIdAt + i]) << (8 * i);
  out.name.assign(reinterpret_cast<const char*>(in + nameAt), length);
  return true;
}

bool answerRequest(const uint8_t* in, size_t size, uint64_t hostId, const std::string& name,
                   DiscoveryDatagram out) {
  DiscoveryRequest request;
  if (!decodeDiscoveryRequest(in, size, request)) return false;
  // The answer echoes the request's token, but its version and state come from the DiscoveryAnswer
  // defaults, not from the request.
  DiscoveryAnswer answer;
  std::memcpy(answer.token, request.token, discoveryTokenSize);
  answer.hostId = hostId;
  answer.name = name;
  encodeDiscoveryAnswer(answer, out);
  return true;
}

bool answerCounts(const uint8_t* in, size_t size, const uint8_t (&token)[discoveryTokenSize],
                  DiscoveryAnswer& out) {
  // Short-circuit order means out may already be filled from the datagram when a later test fails.
  return decodeDiscoveryAnswer(in, size, out) && out.version == lanProtocolVersion &&
         out.state == hostWaiting && std::memcmp(out.token, token, discoveryTokenSize) == 0;
}
