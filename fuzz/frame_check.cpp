// Bytes made into values of the ship table, the classes, the cannonballs,
// the effects and LAN messages, played for a few frames of a busy
// Deathmatch through the real frame loop, drawn. The messages travel over
// a real loopback connection into the game's own LAN poll, as a hostile
// client sends them to a host or a hostile host to its client.
#include <chrono>
#include <cstring>
#include <iterator>
#include <thread>
#include <vector>

#include "fuzz/checks.h"
#include "game/match.h"
#include "lan/messages.h"
#include "platform/network/network.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// --- Reading values from the bytes ------------------------------------------

struct Bytes {
  const uint8_t* at;
  size_t left;
  uint8_t next() {
    if (left == 0) return 0;
    left--;
    return *at++;
  }
  template <class T>
  T raw() {
    uint8_t b[sizeof(T)] = {};
    for (uint8_t& x : b) x = next();
    T out;
    std::memcpy(&out, b, sizeof out);
    return out;
  }
  // The extreme values by number, or the raw bits of an int, a float or a
  // double: what a file, the editor or a peer can hand over.
  double value() {
    uint8_t kind = next();
    switch (kind % 4) {
      case 0: {
        static const double more[] = {0, -1, 1, 1e9, -1e9, 2147483648.0, 1e20, -1e20, 0.5};
        size_t pick = next() % (extremeValues.size() + std::size(more));
        return pick < extremeValues.size() ? extremeValues[pick].value : more[pick - extremeValues.size()];
      }
      case 1: return raw<int32_t>();
      case 2: return raw<float>();
      default: return raw<double>();
    }
  }
};

template <auto member, class Record>
void setMember(Record& r, double v) {
  narrowed(v, r.*member);
}

template <class Record>
using Setter = void (*)(Record&, double);

const Setter<Ship> shipSetters[] = {
    setMember<&Ship::x, Ship>, setMember<&Ship::y, Ship>, setMember<&Ship::speed, Ship>,
    setMember<&Ship::heading, Ship>, setMember<&Ship::targetBearing, Ship>,
    setMember<&Ship::health, Ship>, setMember<&Ship::sunk, Ship>,
    setMember<&Ship::loadedLeft, Ship>, setMember<&Ship::loadedRight, Ship>,
    setMember<&Ship::cooldownLeft, Ship>, setMember<&Ship::cooldownRight, Ship>,
    setMember<&Ship::keyForward, Ship>, setMember<&Ship::keyBrake, Ship>,
    setMember<&Ship::keyLeft, Ship>, setMember<&Ship::keyRight, Ship>,
    setMember<&Ship::keyFireLeft, Ship>, setMember<&Ship::keyFireRight, Ship>,
    setMember<&Ship::circle1X, Ship>, setMember<&Ship::circle1Y, Ship>,
    setMember<&Ship::circle2X, Ship>, setMember<&Ship::circle2Y, Ship>,
    setMember<&Ship::circle3X, Ship>, setMember<&Ship::circle3Y, Ship>,
    setMember<&Ship::classIndex, Ship>, setMember<&Ship::burnSprite, Ship>,
    setMember<&Ship::burnTimer, Ship>, setMember<&Ship::sinkCounter, Ship>,
    setMember<&Ship::shipPicture, Ship>, setMember<&Ship::shipSprite, Ship>,
    setMember<&Ship::burnSpriteA, Ship>, setMember<&Ship::burnSpriteB, Ship>,
    setMember<&Ship::wantFireLeft, Ship>, setMember<&Ship::wantFireRight, Ship>,
    setMember<&Ship::holdLeft, Ship>, setMember<&Ship::holdRight, Ship>,
    setMember<&Ship::controlKind, Ship>, setMember<&Ship::joystickIndex, Ship>,
};

const Setter<ShipClass> classSetters[] = {
    setMember<&ShipClass::Beschleunigung, ShipClass>, setMember<&ShipClass::Topspeed, ShipClass>,
    setMember<&ShipClass::Health, ShipClass>, setMember<&ShipClass::Schusstempo, ShipClass>,
    setMember<&ShipClass::Kanonenanzahl, ShipClass>, setMember<&ShipClass::Nachladezeit, ShipClass>,
    setMember<&ShipClass::Schaden, ShipClass>, setMember<&ShipClass::Manövrierbarkeit, ShipClass>,
    setMember<&ShipClass::Reichweite, ShipClass>,
};

const Setter<Shot> shotSetters[] = {
    setMember<&Shot::x, Shot>, setMember<&Shot::y, Shot>, setMember<&Shot::startX, Shot>,
    setMember<&Shot::startY, Shot>, setMember<&Shot::speed, Shot>, setMember<&Shot::heading, Shot>,
    setMember<&Shot::travelled, Shot>, setMember<&Shot::owner, Shot>,
};

const Setter<Effect> effectSetters[] = {
    setMember<&Effect::x, Effect>, setMember<&Effect::y, Effect>, setMember<&Effect::life, Effect>};

template <class Record, size_t n>
void setOne(const Setter<Record> (&setters)[n], Record& r, Bytes& in) {
  Setter<Record> set = setters[in.next() % n];
  set(r, in.value());
}

// --- The loopback connection ------------------------------------------------

// Opened once: the game's end of the connection and the peer's, in both
// directions (the side that accepted plays the host).
struct LanLink {
  int joined = 0;    // the client's end
  int accepted = 0;  // the host's end
};

template <class Done>
bool eventually(Done done) {
  for (int attempt = 0; attempt < 3000; attempt++) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

const LanLink& lanLink() {
  static LanLink link = [] {
    LanLink l;
    startNetwork();
    if (!openServer(0)) return l;
    l.joined = connectTo("127.0.0.1", listeningPort());
    eventually([&] {
      if (serverEvent() == netConnected) l.accepted = eventConnection();
      return l.accepted != 0;
    });
    return l;
  }();
  return link;
}

// What an earlier input left on the way is not this input's.
void drain(int connection) {
  char sink[4096];
  while (bufferedBytes(connection) > 0) receiveBytes(connection, sink, sizeof sink);
}

// One message from the peer, there to be taken by the game's next poll.
bool sendFromPeer(int peer, int game, const Message m) {
  int before = bufferedBytes(game);
  if (sendBytes(peer, m, messageSize) != messageSize) return false;
  return eventually([&] { return bufferedBytes(game) >= before + messageSize; });
}

// --- One input -----------------------------------------------------------------

constexpr int maxFrames = 6;
constexpr int maxClasses = 3;

struct Input {
  bool host;  // the game hosts; otherwise it joined a hostile host
  int shipCount;
  std::vector<ShipClass> classes;
};

// The header and every class value come first, so that the match opens
// with the classes it sails.
Input readHeader(Bytes& in) {
  Input input;
  uint8_t first = in.next();
  input.host = (first & 1) == 0;
  input.classes.assign(1 + (first >> 1) % maxClasses, frigateClass());
  input.shipCount = 4 + in.next() % 6;
  for (int n = in.next() % 8; n > 0; n--) {
    ShipClass& c = input.classes[in.next() % input.classes.size()];
    setOne(classSetters, c, in);
  }
  return input;
}

// Operations until the next frame; more becomes false once the bytes are
// used up. Returns what went wrong, or an empty text.
std::string applyUntilFrame(Bytes& in, const Input& input, bool& more) {
  const LanLink& link = lanLink();
  while (in.left > 0) {
    switch (in.next() % 5) {
      case 0:
        return "";  // play a frame
      case 1:
        setOne(shipSetters, ships[in.next() % ships.size()], in);
        break;
      case 2: {
        Shot shot{460, 120, 460, 120, 7, 90, 0, 0};
        setOne(shotSetters, shot, in);
        shots.push_back(shot);
        break;
      }
      case 3: {
        Effect effect{500, 300, 150};
        bool hit = in.next() & 1;
        setOne(effectSetters, effect, in);
        (hit ? hitEffects : waterEffects).push_back(effect);
        break;
      }
      default: {
        Message m{};
        for (uint8_t& b : m) b = in.next();
        bool arrived = input.host ? sendFromPeer(link.joined, link.accepted, m)
                                  : sendFromPeer(link.accepted, link.joined, m);
        if (!arrived) return "a message over loopback did not arrive";
      }
    }
  }
  more = false;
  return "";
}

}  // namespace

std::string checkMatchFrames(const uint8_t* data, size_t size) {
  const LanLink& link = lanLink();
  if (link.joined == 0 || link.accepted == 0) return "no loopback connection";
  drain(link.joined);
  drain(link.accepted);
  Bytes in{data, size};
  Input input = readHeader(in);
  resetGameState();
  seedRandom(18);
  if (input.host) {
    netRole = 1;
    clientConnection = link.accepted;
    clientConnected = 1;
  } else {
    netRole = 2;
    serverConnection = link.joined;
  }
  openBusyMatch(input.classes, input.shipCount);
  bool more = true;
  std::string why;
  // The path every machine without a usable GPU takes.
  if (screenDrawingPath() != "own frame") why = "the match draws on \"" + screenDrawingPath() + "\"";
  for (int frame = 0; frame < maxFrames && why.empty(); frame++) {
    if (more) why = applyUntilFrame(in, input, more);
    if (why.empty() && !playMatchFrame()) why = "the match ended by itself at frame " + std::to_string(frame);
    if (why.empty() && ships.size() != static_cast<size_t>(input.shipCount)) why = "the ship table changed size";
  }
  if (why.empty()) {
    if (!leaveMatch()) why = "Escape and Yes did not end the match";
  } else {
    closeMatch();
  }
  clientConnection = serverConnection = 0;
  netRole = 0;
  return why;
}
