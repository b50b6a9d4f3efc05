/*
 * Fuzz checks that feed arbitrary bytes to the preferences store, the LAN message and discovery
 * codecs and the pad mapping filter, each returning the first broken rule or an empty string. The
 * store checks read every group, add a marker group, save, read the result again and compare group
 * by group. The LAN checks work on the global ships and shipClasses, decoding one message on fresh
 * tables of several sizes or cutting a stream into pieces that a client and a server table poll.
 */
#include "fuzz/checks.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "lan/discovery_messages.h"
#include "lan/messages.h"
#include "platform/input/pad_mappings.h"
#include "platform/store/prefs.h"
#include "state/state.h"

namespace {

// --- Preferences store ----------------------------------------------------

struct Entry {
  std::string key, text;
  int asInt;
  // The float's bit pattern rather than the float, so a NaN compares equal to itself and -0 apart
  // from 0.
  uint32_t floatBits;
  bool operator==(const Entry& o) const {
    return key == o.key && text == o.text && asInt == o.asInt && floatBits == o.floatBits;
  }
};

struct Group {
  std::string name;
  std::vector<Entry> entries;
};

std::vector<Entry> entriesOfGroup() {
  std::vector<Entry> out;
  for (const std::string& key : groupKeys()) {
    float value = readFloat(key, 0.0f);
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    out.push_back(Entry{key, readText(key, ""), readInt(key, 0), bits});
  }
  return out;
}

// The lines ahead of the first header come first, under no name.
void readGroups(std::vector<Group>& groups) {
  groups.clear();
  groups.push_back(Group{"", entriesOfGroup()});
  examineGroups();
  while (nextGroup()) groups.push_back(Group{groupName(), entriesOfGroup()});
}

// Reads the groups of bytes with an open of its own; it fails when the bytes cannot be opened or
// when closing reports a save.
bool snapshot(const std::string& bytes, std::vector<Group>& groups) {
  groups.clear();
  if (!openPrefsBytes(bytes)) return false;
  readGroups(groups);
  std::string unused;
  if (closePrefsBytes(unused)) return false;  // reading alone writes nothing
  return true;
}

// The bytes the store saves after one value in a group of its own.
bool rewriteWithMarker(const std::string& bytes, const std::string& marker, std::string& out) {
  if (!openPrefsBytes(bytes)) return false;
  selectGroup(marker);
  writeInt("k", 1);
  return closePrefsBytes(out);
}

std::string describe(const Group& g) {
  std::string out = "[" + g.name + "]";
  for (const Entry& e : g.entries) out += " " + e.key + "=" + e.text;
  return out;
}

// --- LAN ----------------------------------------------------------------

constexpr int classCount = 3;

// A decoded position must be a whole number and a heading finite; the message names the side
// passed as what.
std::string checkTable(const char* what) {
  for (const Ship& ship : ships) {
    if (ship.x != std::floor(ship.x) || ship.y != std::floor(ship.y))
      return std::string(what) + ": a position is no whole number";
    if (!std::isfinite(ship.heading)) return std::string(what) + ": heading is no number";
  }
  return "";
}

// The client takes a state or a ship list; other types are ignored.
std::string clientTakes(const Message m) {
  // The first byte picks the type: a state must update ships in place, a ship list may resize only
  // to 2 to 23 ships of known classes.
  size_t before = ships.size();
  int8_t type = static_cast<int8_t>(m[0]);
  if (type == 0) {
    decodeState(m);
    if (ships.size() != before) return "a state changed the table size";
  } else if (type == 1) {
    static std::vector<int32_t> classes;  // kept: no allocation per message
    classes.clear();
    for (const Ship& ship : ships) classes.push_back(ship.classIndex);
    // A refused list must leave size and every class as before, which is why the classes are
    // copied ahead of decoding.
    if (decodeShipList(m)) {
      if (ships.size() < 2 || ships.size() > 23) return "a ship list gave " + std::to_string(ships.size()) + " ships";
      for (const Ship& ship : ships)
        if (ship.classIndex < 0 || ship.classIndex >= classCount) return "a ship list gave an unknown class";
    } else {
      if (ships.size() != before) return "a refused ship list changed the table";
      for (size_t k = 0; k < before; k++)
        if (ships[k].classIndex != classes[k]) return "a refused ship list changed a class";
    }
  }
  return checkTable("client");
}

std::string serverTakes(const Message m) {
  size_t before = ships.size();
  decodeClientShip(m);
  if (ships.size() != before) return "a client ship changed the table size";
  return checkTable("server");
}

// Every encoder on the table as it now is; the bytes beyond its fields are 0.
std::string encodeBack() {
  Message out;
  encodeState(out);
  encodeShipList(out);
  // The ship list must open with type 1, the type clientTakes dispatches on.
  if (out[0] != 1) return "ship list without its type";
  encodeClientShip(out);
  return "";
}

// Default classes and size ships heading 90 with classes cycling, so a table of 5 has classes 0,
// 1, 2, 0, 1.
void freshTable(size_t size) {
  shipClasses.assign(classCount, ShipClass{});
  ships.assign(size, Ship{});
  for (size_t k = 0; k < size; k++) {
    ships[k].heading = 90;
    ships[k].classIndex = static_cast<int32_t>(k % classCount);
  }
}

// --- Finding a host ---------------------------------------------------------

bool sameAnswer(const DiscoveryAnswer& a, const DiscoveryAnswer& b) {
  return a.version == b.version && std::memcmp(a.token, b.token, discoveryTokenSize) == 0 &&
         a.state == b.state && a.hostId == b.hostId && a.name == b.name;
}

// A decoded name must stay within discoveryNameLimit in printable ASCII, and the answer must
// encode and decode back to the same fields.
std::string checkAnswerFields(const DiscoveryAnswer& a) {
  if (a.name.size() > discoveryNameLimit) return "a name beyond its limit";
  for (char c : a.name)
    if (c < 0x20 || c > 0x7E) return "a name with a byte that is not printable";
  DiscoveryDatagram again;
  encodeDiscoveryAnswer(a, again);
  DiscoveryAnswer back;
  if (!decodeDiscoveryAnswer(again, discoverySize, back) || !sameAnswer(a, back))
    return "an answer does not encode back to itself";
  return "";
}

// The host's side: its answer to these bytes, if any.
std::string hostTakesDatagram(const uint8_t* in, size_t size) {
  DiscoveryDatagram out;
  const std::string name(70, 'n');  // longer than an answer holds
  // Without an answer nothing is checked; an answer must come from a full-size request, count for
  // its token and keep the host id and the cut name.
  if (!answerRequest(in, size, 0x0102030405060708ull, name, out)) return "";
  DiscoveryRequest request;
  if (!decodeDiscoveryRequest(in, size, request)) return "an answer to something that is no request";
  if (size < discoverySize) return "an answer larger than its request";
  DiscoveryAnswer answer;
  if (!answerCounts(out, discoverySize, request.token, answer)) return "the host's answer does not count";
  if (answer.hostId != 0x0102030405060708ull || answer.name != name.substr(0, discoveryNameLimit))
    return "the answer lost the host";
  DiscoveryDatagram again;
  encodeDiscoveryRequest(request, again);
  DiscoveryRequest back;
  if (!decodeDiscoveryRequest(again, discoverySize, back) || back.version != request.version ||
      std::memcmp(back.token, request.token, discoveryTokenSize) != 0)
    return "a request does not encode back to itself";
  return "";
}

// The join window's side, with the token at the datagram's token place
// and with another one.
std::string windowTakesDatagram(const uint8_t* in, size_t size) {
  uint8_t token[discoveryTokenSize] = {};
  if (size >= 10 + discoveryTokenSize) std::memcpy(token, in + 10, discoveryTokenSize);
  DiscoveryAnswer answer, any;
  // Whatever decodes as an answer must pass the field checks, whether or not it counts.
  bool decoded = decodeDiscoveryAnswer(in, size, any);
  if (decoded) {
    std::string why = checkAnswerFields(any);
    if (!why.empty()) return why;
  }
  DiscoveryRequest request;
  if (decoded && decodeDiscoveryRequest(in, size, request)) return "both a request and an answer";
  // An answer that counts must be a full discoverySize datagram from a host of our protocol
  // version that is in hostWaiting.
  if (answerCounts(in, size, token, answer)) {
    if (!decoded || size != discoverySize) return "counted what is no answer";
    if (answer.version != lanProtocolVersion || answer.state != hostWaiting)
      return "counted a host that cannot take us";
  }
  // With one token bit flipped the same bytes must no longer count.
  token[0] ^= 1;
  if (answerCounts(in, size, token, answer)) return "counted an answer without our token";
  return "";
}

// --- Pad mappings ----------------------------------------------------------

std::vector<std::string> splitAt(const std::string& text, char separator) {
  // Empty parts are kept: "a,,b" gives three parts and an empty text one empty part.
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (c == separator)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}

// What SDL's mapping parser needs to stay inside its buffers: every name
// and binding shorter than its 20-byte buffers, no number that could
// overflow, nothing but printable text; and what we know of the format.
std::string checkTakenMapping(const std::string& line, const std::string& input) {
  if (line.size() > padMappingLineLimit) return "a line too long";
  std::vector<std::string> fields = splitAt(line, ',');
  // A kept line is a 32-digit hex GUID, a name, then bindings.
  if (fields.size() < 3 || fields[0].size() != 32) return "no GUID";
  // The GUID and name must appear together in the input, so the filter passes on only pads it was
  // given.
  if (input.find(fields[0] + "," + fields[1] + ",") == std::string::npos) return "a pad not in the file";
  if (fields[0].find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) return "no GUID";
  for (unsigned char c : fields[1])
    if (c < 0x20 || c == 0x7f) return "a control character in the name";
  bool platform = false;
  for (size_t i = 2; i < fields.size(); i++) {
    for (const std::string& token : splitAt(fields[i], ':')) {
      // Each field is split again at ':', so "a:b0" holds both "a" and "b0" to the 20-byte bound.
      if (token.size() >= 20) return "a token of 20 bytes or more";
      if (token == "hint") return "a hint left for SDL";
      size_t digits = 0;
      for (char c : token) {
        // digits counts a run of decimal digits: "b9999" passes, "b10000" fails at its fifth
        // digit.
        digits = (c >= '0' && c <= '9') ? digits + 1 : 0;
        if (digits > 4) return "a number that may overflow";
        if (c <= ' ' || c > '~') return "a byte SDL does not expect";
      }
    }
    platform = platform || fields[i] == "platform:Linux";
  }
  return platform ? "" : "a line for another platform";
}

}  // namespace

std::string checkPadMappings(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  // Each line padMappingLines keeps is checked both without and with labels; the failure carries
  // the line.
  for (bool labels : {false, true}) {
    std::vector<std::string> lines = padMappingLines(input, labels);
    if (lines.size() > padMappingCountLimit) return "too many lines";
    for (const std::string& line : lines) {
      std::string why = checkTakenMapping(line, input);
      if (!why.empty()) return why + ": " + line;
    }
  }
  return "";
}

// After adding a marker group and saving, the saved bytes must give back each group first read, in
// order and unchanged, with the marker last.
std::string checkPrefsRoundTrip(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::vector<Group> first, second;
  if (!openPrefsBytes(bytes)) return "the bytes cannot be read";
  readGroups(first);
  // A group of our own at the end makes the store rewrite the file.
  const std::string marker = "\x01rewrite";
  auto upper = [](std::string s) {
    for (char& c : s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return s;
  };
  // Input that already holds the marker's name is skipped: writing to it would change that group
  // instead of adding one at the end.
  for (const Group& g : first)
    if (upper(g.name) == upper(marker)) {  // names match ignoring case
      closePrefs();
      return "";
    }
  // Written after reading, as the game saves its settings.
  selectGroup(marker);
  writeInt("k", 1);
  std::string rewritten;
  if (!closePrefsBytes(rewritten)) return "the store forgot what was written";
  if (!snapshot(rewritten, second)) return "the rewritten bytes cannot be read";
  if (second.empty() || second.back().name != marker) return "the added group is not last";
  second.pop_back();
  if (second.size() != first.size())
    return "groups " + std::to_string(first.size()) + " became " + std::to_string(second.size());
  for (size_t i = 0; i < first.size(); i++)
    if (first[i].name != second[i].name || !(first[i].entries == second[i].entries))
      return "group " + std::to_string(i) + ": " + describe(first[i]) + " became " + describe(second[i]);
  return "";
}

// The marker change made through the file must save the same bytes the in-memory store gives,
// before the in-memory round trip runs too.
std::string checkPrefsFileRoundTrip(const uint8_t* data, size_t size, const std::string& path) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  const std::string marker = "\x01rewrite";
  std::string expected;
  rewriteWithMarker(bytes, marker, expected);
  if (!openPrefs(path)) return "the file cannot be read";
  selectGroup(marker);
  writeInt("k", 1);
  closePrefs();
  std::ifstream in(path, std::ios::binary);
  std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (saved != expected) return "the file holds other bytes than the store in memory gives";
  return checkPrefsRoundTrip(data, size);
}

std::string checkLanMessage(const uint8_t* data, size_t size) {
  // Shorter inputs are padded with zeros, longer ones cut to messageSize.
  Message m{};
  std::memcpy(m, data, size < messageSize ? size : messageSize);
  // Server, then client, then every encoder, on tables from empty up to 23, the most a ship list
  // may give.
  for (size_t tableSize : {0, 1, 2, 4, 5, 7, 23}) {
    freshTable(tableSize);
    std::string why = serverTakes(m);
    if (why.empty()) why = clientTakes(m);
    if (why.empty()) why = encodeBack();
    if (!why.empty()) return why + " (table of " + std::to_string(tableSize) + ")";
  }
  return "";
}

std::string checkLanStream(const uint8_t* data, size_t size) {
  if (size == 0) return "";
  // data[0] % 8 + 1 cut bytes follow it, then the stream: data[0] = 10 gives cuts 3, pieces
  // data[1..3], stream from data[4].
  size_t cuts = data[0] % 8 + 1;
  if (size < 1 + cuts) return "";
  const uint8_t* pieces = data + 1;
  const uint8_t* stream = data + 1 + cuts;
  size_t length = size - 1 - cuts;
  // Kept across inputs, so that a poll swaps tables instead of copying them.
  static std::vector<Ship> clientTable, serverTable;
  // Both sides start from the same four-ship table; the server's must stay at four.
  freshTable(4);
  clientTable = serverTable = ships;
  // What has arrived is stream[0, arrived); each side has taken up to its
  // own offset, one whole message at a time.
  size_t arrived = 0, clientAt = 0, serverAt = 0, taken = 0;
  // One poll on each side: every whole message that has arrived.
  auto poll = [&]() -> std::string {
    Message m;
    std::string why;
    // The decoders work on ships, so each side's table is swapped in for its loop and back out
    // after.
    ships.swap(clientTable);
    // Only whole messages are taken: with two and a half messages arrived, two go and the half
    // waits for more bytes.
    while (why.empty() && arrived - clientAt >= messageSize) {
      std::memcpy(m, stream + clientAt, messageSize);
      clientAt += messageSize;
      why = clientTakes(m);
      taken++;
    }
    ships.swap(clientTable);
    ships.swap(serverTable);
    while (why.empty() && arrived - serverAt >= messageSize) {
      std::memcpy(m, stream + serverAt, messageSize);
      serverAt += messageSize;
      why = serverTakes(m);
      if (ships.size() != 4) why = "the server table changed size";
    }
    ships.swap(serverTable);
    return why;
  };
  for (size_t piece = 0; arrived < length; piece++) {
    // Each piece brings its cut byte plus 1 bytes, at most what is left, cycling through the cuts,
    // and both sides poll after it.
    size_t n = pieces[piece % cuts] + 1u;
    arrived += n > length - arrived ? length - arrived : n;
    std::string why = poll();
    if (!why.empty()) return why;
  }
  // The client must have taken each whole message once, and the server must hold back only the
  // trailing part of one.
  if (taken != length / messageSize) return "messages were lost or made up";
  if (arrived - serverAt != length % messageSize) return "the server lost bytes";
  return "";
}

std::string checkDiscoveryDatagram(const uint8_t* data, size_t size) {
  // Exactly the datagram's bytes on the heap, so a read past them shows.
  std::vector<uint8_t> bytes(data, data + size);
  const uint8_t* in = bytes.empty() ? nullptr : bytes.data();
  // The window side runs only when the host's checks pass.
  std::string why = hostTakesDatagram(in, size);
  if (why.empty()) why = windowTakesDatagram(in, size);
  return why;
}
