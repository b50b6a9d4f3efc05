// Finding a LAN host without its address, through real UDP sockets on
// loopback: hostile requests against the real waiting screen of a host,
// hostile and honest answers against the real join window in the menu
// loop (its timer on the manual clock), and a one-click join.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/match.h"
#include "game/menu_loop.h"
#include "lan/discovery.h"
#include "lan/discovery_messages.h"
#include "lan/messages.h"
#include "menu/join.h"
#include "menu/main_menu.h"
#include "platform/network/network.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// A test's own IPv4 UDP socket (not the game's), non-blocking.
struct Udp {
  int fd = -1;
  Udp(const char* address, int port) {
    fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in at = addressOf(address, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
      close(fd);
      fd = -1;
    }
  }
  ~Udp() {
    if (fd >= 0) close(fd);
  }
  static sockaddr_in addressOf(const char* address, int port) {
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &at.sin_addr);
    return at;
  }
  void send(const std::string& bytes, const char* address, int port) const {
    sockaddr_in to = addressOf(address, port);
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // One datagram if one waits: its bytes, sender address and port.
  bool receive(std::string& bytes, std::string& from, int& port) const {
    char buffer[70000];
    sockaddr_in sender{};
    socklen_t size = sizeof sender;
    ssize_t got = recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&sender), &size);
    if (got < 0) return false;
    bytes.assign(buffer, static_cast<size_t>(got));
    char text[16];
    inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
    from = text;
    port = ntohs(sender.sin_port);
    return true;
  }
  // Waits up to limitMs for one datagram.
  bool await(std::string& bytes, std::string& from, int& port, int limitMs = 3000) const {
    for (int ms = 0; ms < limitMs; ms++) {
      if (receive(bytes, from, port)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

std::string bytesOf(const DiscoveryDatagram d) {
  return std::string(reinterpret_cast<const char*>(d), discoverySize);
}

std::string requestBytes(uint8_t firstTokenByte, uint8_t version = lanProtocolVersion) {
  DiscoveryRequest request;
  request.version = version;
  for (int i = 0; i < discoveryTokenSize; i++) request.token[i] = static_cast<uint8_t>(firstTokenByte + i);
  DiscoveryDatagram out;
  encodeDiscoveryRequest(request, out);
  return bytesOf(out);
}

std::string answerBytes(const uint8_t* token, uint64_t id, uint8_t version = lanProtocolVersion,
                        uint8_t state = hostWaiting) {
  DiscoveryAnswer answer;
  std::memcpy(answer.token, token, discoveryTokenSize);
  answer.hostId = id;
  answer.version = version;
  answer.state = state;
  answer.name = "testwirt";
  DiscoveryDatagram out;
  encodeDiscoveryAnswer(answer, out);
  return bytesOf(out);
}

std::string garbage(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; i++) {
    seed = seed * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(seed >> 16);
  }
  return bytes;
}

// --- The host's waiting screen ----------------------------------------------

// What the hostile asker saw, checked on the test's thread.
struct AskerReport {
  bool hostFound = false;
  std::vector<std::string> faults;
  int floodRequests = 0, floodAnswers = 0;
  uint64_t hostId = 0;
};

// One hostile thing sent to the host, after which an honest probe must
// get the first (and only) answer.
struct Hostile {
  const char* name;
  std::function<void(const Udp&)> send;
};

// From another thread while the waiting screen runs: probes until the
// host answers, then each hostile case followed by a probe, then a flood,
// then the TCP connection that ends the wait.
class HostileAsker {
 public:
  AskerReport report;
  explicit HostileAsker(std::string name) : hostName(std::move(name)) {
    thread = std::thread([this] { run(); });
  }
  ~HostileAsker() {
    if (thread.joinable()) thread.join();
    if (tcp >= 0) close(tcp);
  }
  void finish() { thread.join(); }

 private:
  std::string hostName;
  std::thread thread;
  int tcp = -1;
  uint8_t nextToken = 1;

  void fault(const std::string& what) { report.faults.push_back(what); }

  // An honest request; the first datagram back must answer exactly it.
  // It is sent again every resendMs (0: once), as the join window does:
  // a host's full buffer drops what comes, honest or not.
  bool probe(const Udp& asker, const std::string& after, int limitMs = 5000, int resendMs = 0) {
    std::string request = requestBytes(nextToken);
    nextToken = static_cast<uint8_t>(nextToken + discoveryTokenSize);
    std::string bytes, from;
    int port;
    bool answered = false;
    for (int waited = 0; waited < limitMs && !answered; waited += resendMs > 0 ? resendMs : limitMs) {
      asker.send(request, "127.0.0.1", lanPort);
      answered = asker.await(bytes, from, port, resendMs > 0 ? resendMs : limitMs);
    }
    if (!answered) {
      fault(after + ": the honest request that followed got no answer");
      return false;
    }
    DiscoveryAnswer answer;
    if (!decodeDiscoveryAnswer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), answer)) {
      fault(after + ": the first datagram back is no answer");
      return false;
    }
    if (bytes.size() > request.size()) fault(after + ": an answer larger than its request");
    if (std::memcmp(answer.token, request.data() + 10, discoveryTokenSize) != 0)
      fault(after + ": something other than the honest request was answered");
    if (from != "127.0.0.1" || port != lanPort) fault(after + ": answered from " + from);
    if (answer.version != lanProtocolVersion || answer.state != hostWaiting)
      fault(after + ": the answer does not say it waits with our version");
    if (answer.name != hostName) fault(after + ": the answer names " + answer.name);
    if (report.hostId != 0 && answer.hostId != report.hostId) fault(after + ": the host changed its id");
    report.hostId = answer.hostId;
    return true;
  }

  void flood(const Udp& asker) {
    Udp flooder("127.0.0.1", 0);
    std::string request = requestBytes(200);
    for (int i = 0; i < 20000; i++) {
      asker.send(garbage(96, i), "127.0.0.1", lanPort);
      flooder.send(request, "127.0.0.1", lanPort);
      report.floodRequests++;
    }
    if (!probe(asker, "a flood of 20000 garbage and 20000 honest requests", 20000, 100)) return;
    std::string bytes, from;
    int port;
    while (flooder.receive(bytes, from, port)) {
      report.floodAnswers++;
      if (bytes.size() > request.size()) fault("a flood answer larger than its request");
    }
  }

  void connectTcp() {
    tcp = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Udp::addressOf("127.0.0.1", lanPort);
    connect(tcp, reinterpret_cast<sockaddr*>(&address), sizeof address);
  }

  // Until the waiting screen runs; late answers land on this socket only.
  void findHost() {
    Udp finder("127.0.0.1", 0);
    std::string bytes, from;
    int port;
    for (int attempt = 0; attempt < 200 && !report.hostFound; attempt++) {
      finder.send(requestBytes(0), "127.0.0.1", lanPort);
      report.hostFound = finder.await(bytes, from, port, 50);
    }
  }

  void run() {
    Udp asker("127.0.0.1", 0);
    findHost();
    if (report.hostFound) {
      std::string honest = requestBytes(100);
      std::string asAnswer = answerBytes(reinterpret_cast<const uint8_t*>(honest.data()) + 10, 7);
      const Hostile cases[] = {
          {"an empty datagram", [](const Udp& u) { u.send("", "127.0.0.1", lanPort); }},
          {"garbage", [](const Udp& u) { u.send(garbage(96, 1), "127.0.0.1", lanPort); }},
          {"a request cut short (an answer would be larger)",
           [&](const Udp& u) { u.send(honest.substr(0, 18), "127.0.0.1", lanPort); }},
          {"a request one byte short",
           [&](const Udp& u) { u.send(honest.substr(0, 95), "127.0.0.1", lanPort); }},
          {"a request with bytes after it",
           [&](const Udp& u) { u.send(honest + std::string(1000, 'x'), "127.0.0.1", lanPort); }},
          {"the largest datagram",
           [](const Udp& u) { u.send(garbage(65507, 3), "127.0.0.1", lanPort); }},
          {"an answer sent to the host (as from a host on this machine)",
           [&](const Udp& u) { u.send(asAnswer, "127.0.0.1", lanPort); }},
          {"a request under another magic word",
           [&](const Udp& u) { u.send("KAPERWNX" + honest.substr(8), "127.0.0.1", lanPort); }},
      };
      for (const Hostile& c : cases) {
        c.send(asker);
        probe(asker, c.name);
      }
      // Another protocol version is still answered: the answer tells it ours.
      asker.send(requestBytes(150, 99), "127.0.0.1", lanPort);
      std::string bytes, from;
      int port;
      DiscoveryAnswer answer;
      if (!asker.await(bytes, from, port) ||
          !decodeDiscoveryAnswer(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), answer) ||
          answer.version != lanProtocolVersion)
        fault("a request of another version was not told ours");
      flood(asker);
    }
    connectTcp();
  }
};

class HostAnswers : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    seedRandom(7);
    scriptMessageBoxes({});
    setUpOneOnOne(1);
    ASSERT_NE(startNetwork(), 0);
    ASSERT_NE(openServer(lanPort), 0);
    netRole = 1;
    ships.assign(3, Ship{});
  }
  void TearDown() override {
    if (windowExists(matchWindow)) closeMatch();
    closeServer();
  }
};

TEST_F(HostAnswers, OnlyWellFormedRequestsAndNeverMoreBytes) {
  openMatch();
  HostileAsker asker(machineName());
  ASSERT_TRUE(playMatchFrame()) << "the waiting screen ends with the client";
  asker.finish();
  EXPECT_EQ(clientConnected, 1);
  ASSERT_TRUE(asker.report.hostFound) << "the waiting host never answered";
  for (const std::string& fault : asker.report.faults) ADD_FAILURE() << fault;
  EXPECT_GT(asker.report.floodAnswers, 0) << "the flood's honest requests were answered in part";
  EXPECT_LE(asker.report.floodAnswers, asker.report.floodRequests);
  // The wait is over: the UDP port is free again, and the match goes on.
  Udp after("0.0.0.0", lanPort);
  EXPECT_GE(after.fd, 0) << "the host still listens for requests after its wait";
  EXPECT_TRUE(playMatchFrame());
}

// --- The join window --------------------------------------------------------

constexpr int hostField = 74;

// A request the join window sent to 127.0.0.1, with where it came from.
struct Request {
  DiscoveryRequest decoded;
  std::string bytes, from;
  int port = 0;
};

class JoinSearch : public ::testing::Test {
 protected:
  Udp fakeHost{"127.0.0.1", lanPort};  // receives what is sent to 127.0.0.1
  Request last;

  void SetUp() override {
    ASSERT_GE(fakeHost.fd, 0) << "UDP " << lanPort << " on 127.0.0.1 is taken";
    resetGameState();
    startNetwork();
    scriptMessageBoxes({});
    useManualClock(true);
    shipClasses.assign(1, frigateClass());
    ASSERT_TRUE(openWindow(0, 0, 0, 405, 180, "Kaperwind", windowCloseBox | windowCentred, noOwner));
    openJoinDialog();
    ASSERT_TRUE(nextRequest(0)) << "the first request goes out as the window opens";
  }
  void TearDown() override {
    closeAllWindows();
    runMenuPass();
    useManualClock(false);
    stopNetwork();
  }
  // One tick of the window's timer through the menu loop.
  void tick() {
    advanceManualClock(hostSearchTickMs);
    runMenuPass();
  }
  // Requests of another test program's join window (other tests open
  // one without holding the LAN port) are passed over.
  static bool fromThisProgram(int port) {
    for (int fd = 3; fd < 1024; fd++) {
      sockaddr_in at{};
      socklen_t size = sizeof at;
      int type = 0;
      socklen_t typeSize = sizeof type;
      if (getsockname(fd, reinterpret_cast<sockaddr*>(&at), &size) == 0 && at.sin_family == AF_INET &&
          ntohs(at.sin_port) == port && getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &typeSize) == 0 &&
          type == SOCK_DGRAM)
        return true;
    }
    return false;
  }
  bool takeRequest(int waitMs) {
    Request r;
    do {
      if (!fakeHost.await(r.bytes, r.from, r.port, waitMs)) return false;
    } while (!fromThisProgram(r.port));
    if (!decodeDiscoveryRequest(reinterpret_cast<const uint8_t*>(r.bytes.data()), r.bytes.size(),
                                r.decoded)) {
      ADD_FAILURE() << "a malformed request";
      return false;
    }
    last = r;
    return true;
  }
  // Ticks until the next request has come (at most maxTicks); true when
  // it came.
  bool nextRequest(int maxTicks, int* ticks = nullptr) {
    for (int n = 0; n <= maxTicks; n++) {
      if (takeRequest(n == maxTicks ? 2000 : 20)) {
        if (ticks) *ticks = n;
        return true;
      }
      if (n < maxTicks) tick();
    }
    return false;
  }
  // A host answering the last request honestly from an address of its own.
  void answer(const char* from, uint64_t id) {
    Udp host(from, 0);
    host.send(answerBytes(last.decoded.token, id), last.from.c_str(), last.port);
  }
  // Ticks until the field holds text (at most maxTicks).
  bool fieldBecomes(const std::string& text, int maxTicks, const std::function<void()>& eachRequest) {
    for (int n = 0; n < maxTicks; n++) {
      if (getText(hostField) == text) return true;
      tick();
      if (takeRequest(20) && eachRequest) eachRequest();
    }
    return getText(hostField) == text;
  }
};

TEST_F(JoinSearch, AsksLoopbackEverySecondWithOneToken) {
  EXPECT_EQ(last.bytes.size(), static_cast<size_t>(discoverySize));
  EXPECT_EQ(last.from, "127.0.0.1");
  EXPECT_EQ(last.decoded.version, lanProtocolVersion);
  DiscoveryRequest first = last.decoded;
  for (int round = 0; round < 3; round++) {
    int ticks = -1;
    ASSERT_TRUE(nextRequest(8, &ticks));
    EXPECT_EQ(ticks * hostSearchTickMs, hostRequestMs);
    EXPECT_EQ(std::memcmp(last.decoded.token, first.token, discoveryTokenSize), 0);
  }
  EXPECT_EQ(getText(hostField), "") << "nothing changes when no host answers";
  // Closing the window ends the asking.
  simulateCloseRequest(6);
  runMenuPass();
  ASSERT_FALSE(windowExists(6));
  EXPECT_FALSE(nextRequest(8)) << "asked on after the window closed";
}

TEST_F(JoinSearch, HostileAnswersChangeNothing) {
  const uint8_t* token = last.decoded.token;
  uint8_t wrongToken[discoveryTokenSize];
  std::memcpy(wrongToken, token, discoveryTokenSize);
  wrongToken[3] ^= 0x40;
  std::string honest = answerBytes(token, 5);
  std::string badName = honest;
  badName[27] = static_cast<char>(200);
  std::string controlInName = honest;
  controlInName[28] = '\n';
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"garbage", garbage(96, 9)},
      {"an empty datagram", ""},
      {"a forged answer without our token", answerBytes(wrongToken, 5)},
      {"an answer with bytes after it", honest + "xyz"},
      {"an answer cut short", honest.substr(0, 50)},
      {"another protocol version", answerBytes(token, 5, lanProtocolVersion + 1)},
      {"a host that waits for no one", answerBytes(token, 5, lanProtocolVersion, 0)},
      {"a name longer than it can be", badName},
      {"a line break in the name", controlInName},
      {"our own request sent back", last.bytes},
      {"the largest datagram", garbage(65507, 4)},
  };
  Udp forger("127.0.0.2", 0);
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    forger.send(bytes, last.from.c_str(), last.port);
    ASSERT_TRUE(nextRequest(8));  // the answers that had come were taken first
    EXPECT_EQ(getText(hostField), "");
    EXPECT_EQ(foundHostCount(), 0);
  }
  // A flood of forged answers, and then an honest host: it is found.
  std::string forged = answerBytes(wrongToken, 6);
  for (int i = 0; i < 20000; i++) forger.send(i % 2 ? forged : garbage(96, i), last.from.c_str(), last.port);
  EXPECT_TRUE(fieldBecomes("127.0.0.3", 40, [&] { answer("127.0.0.3", 5); }));
  EXPECT_EQ(foundHostCount(), 1);
}

// Host A answers through two addresses, host B through one; A is found
// first, holds the field while it answers, and gives way to B 3 s after
// it fell silent. When B falls silent too, its address stays.
TEST_F(JoinSearch, FirstHostHoldsTheFieldUntilItFallsSilent) {
  auto bothAnswer = [&] {
    answer("127.0.0.2", 0xA);
    answer("127.0.0.4", 0xA);
    answer("127.0.0.3", 0xB);
  };
  bothAnswer();
  ASSERT_TRUE(fieldBecomes("127.0.0.2", 8, bothAnswer)) << "the address the answer came from";
  for (int round = 0; round < 3; round++) {
    ASSERT_TRUE(nextRequest(8));
    bothAnswer();
    EXPECT_EQ(getText(hostField), "127.0.0.2");
    EXPECT_EQ(foundHostCount(), 2) << "one host through two addresses counts once";
  }
  // From A's last answer on, only B answers.
  int ticks = 0;
  for (; ticks < 40 && getText(hostField) == "127.0.0.2"; ticks++) {
    tick();
    if (takeRequest(20)) answer("127.0.0.3", 0xB);
  }
  EXPECT_EQ(getText(hostField), "127.0.0.3");
  EXPECT_GE(ticks * hostSearchTickMs, hostSilenceMs) << "A was dropped before 3 s of silence";
  EXPECT_LE(ticks * hostSearchTickMs, hostSilenceMs + hostRequestMs);
  EXPECT_EQ(foundHostCount(), 1);
  for (int n = 0; n < 20; n++) tick();
  EXPECT_EQ(foundHostCount(), 0);
  EXPECT_EQ(getText(hostField), "127.0.0.3") << "no host answers: nothing changes";
}

TEST_F(JoinSearch, WhatThePlayerTypedStays) {
  setText(hostField, "meinserver");
  answer("127.0.0.2", 1);
  ASSERT_TRUE(nextRequest(8));
  EXPECT_EQ(foundHostCount(), 1);
  EXPECT_EQ(getText(hostField), "meinserver");
  // Emptied by the player: the field is free for the search again, and a
  // name typed over the found address stays after its host fell silent.
  setText(hostField, "");
  EXPECT_TRUE(fieldBecomes("127.0.0.2", 8, [&] { answer("127.0.0.2", 1); }));
  setText(hostField, "10.1.2.3");
  for (int n = 0; n < 20; n++) {
    tick();
    if (takeRequest(20)) answer("127.0.0.3", 2);
  }
  EXPECT_EQ(getText(hostField), "10.1.2.3");
}

// The host found waits on this machine: one click on "Beitreten" joins it.
TEST_F(JoinSearch, OneClickOnBeitretenJoinsTheHostFound) {
  ASSERT_NE(openServer(lanPort), 0);
  answer("127.0.0.1", 3);
  ASSERT_TRUE(fieldBecomes("127.0.0.1", 8, [&] { answer("127.0.0.1", 3); }));
  simulateUserEvent(77);
  runMenuPass();
  EXPECT_TRUE(messageBoxLog().empty());
  EXPECT_NE(serverConnection, 0);
  EXPECT_EQ(netRole, 2);
  EXPECT_FALSE(windowExists(6));
  closeServer();
}

}  // namespace
