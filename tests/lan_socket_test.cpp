// Real TCP over 127.0.0.1: the platform's connections, and a LAN server
// and client of the game inside one test process. The two machines share
// the globals here, so each side's ship table is swapped in before it acts.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <thread>
#include <vector>

#include "game/match.h"
#include "game/menu_loop.h"
#include "lan/lan.h"
#include "lan/messages.h"
#include "platform/input/input.h"
#include "platform/network/network.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Listen on some free port and return it.
int openFreeServer() {
  // Tries up to 100 random ports between 20000 and 49999. It returns 0 if none can be opened,
  // which SetUp asserts against.
  std::mt19937 pick(std::random_device{}());
  for (int attempt = 0; attempt < 100; attempt++) {
    int port = 20000 + static_cast<int>(pick() % 30000);
    if (openServer(port)) return port;
  }
  return 0;
}

// Other events that arrive while waiting are consumed and lost. The result is the connection
// behind the awaited event, or 0 if eventually gave up.
int awaitServerEvent(int kind) {
  int got = netNone;
  eventually([&] {
    got = serverEvent();
    return got == kind;
  });
  return got == kind ? eventConnection() : 0;
}

// Bytes seed, seed + 1 and so on, wrapping at 256, so blocks with different seeds differ.
std::vector<uint8_t> pattern(int size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  for (int i = 0; i < size; i++) bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

class TcpLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    startNetwork();
    port = openFreeServer();
    ASSERT_NE(port, 0);
  }
  void TearDown() override { stopNetwork(); }
  // A client and the server's side of it.
  void connectClient(int& client, int& accepted) {
    // The accepted handle is only known once the server reports netConnected for it.
    client = connectTo("127.0.0.1", port);
    ASSERT_NE(client, 0);
    accepted = awaitServerEvent(netConnected);
    ASSERT_NE(accepted, 0);
  }
  int port = 0;
};

TEST_F(TcpLayer, BlocksTravelBothWaysByAddressAndByName) {
  for (const char* host : {"127.0.0.1", "localhost"}) {
    SCOPED_TRACE(host);
    int client = connectTo(host, port);
    ASSERT_NE(client, 0);
    int accepted = awaitServerEvent(netConnected);
    ASSERT_NE(accepted, 0);
    EXPECT_NE(accepted, client);

    std::vector<uint8_t> up = pattern(messageSize, 1), down = pattern(messageSize, 50);
    // sendBytes returns how many bytes were taken. The data event comes once a whole message is
    // buffered, and receiving it empties the buffer.
    EXPECT_EQ(sendBytes(client, up.data(), up.size()), messageSize);
    EXPECT_EQ(awaitServerEvent(netData), accepted);
    ASSERT_TRUE(eventually([&] { return bufferedBytes(accepted) == messageSize; }));
    std::vector<uint8_t> got(messageSize);
    EXPECT_EQ(receiveBytes(accepted, got.data(), got.size()), messageSize);
    EXPECT_EQ(got, up);
    EXPECT_EQ(bufferedBytes(accepted), 0);

    EXPECT_EQ(sendBytes(accepted, down.data(), down.size()), messageSize);
    ASSERT_TRUE(eventually([&] { return clientEvent(client) == netData; }));
    EXPECT_EQ(receiveBytes(client, got.data(), got.size()), messageSize);
    EXPECT_EQ(got, down);
    // After the block is read, no further data event is pending.
    EXPECT_EQ(clientEvent(client), netNone);
  }
}

TEST_F(TcpLayer, UnreachableHostsGiveNoConnection) {
  // The port is kept after closing the server, so nothing listens on it and the loopback connect
  // is refused. The other hosts are empty, unresolvable or not a valid address.
  int unusedPort = port;
  closeServer();
  for (const char* host : {"", "no-such-host.invalid", "127.0.0.1", "999.1.2.3"}) {
    SCOPED_TRACE(host);
    EXPECT_EQ(connectTo(host, unusedPort), 0);
  }
  EXPECT_EQ(connectTo(nullptr, unusedPort), 0);
}

// Part of a message raises no data event on either side; the rest does.
TEST_F(TcpLayer, APartialBlockWaitsForItsRest) {
  int client, accepted;
  connectClient(client, accepted);
  std::vector<uint8_t> block = pattern(messageSize, 9);
  // Both sends are below messageSize. bufferedBytes shows that the platform has read them, yet
  // neither side may raise an event.
  sendBytes(client, block.data(), 60);
  sendBytes(accepted, block.data(), 99);
  ASSERT_TRUE(eventually([&] { return bufferedBytes(accepted) == 60; }));
  ASSERT_TRUE(eventually([&] { return bufferedBytes(client) == 99; }));
  EXPECT_EQ(serverEvent(), netNone);
  EXPECT_EQ(clientEvent(client), netNone);
  // The 40 bytes complete the client's 100-byte block.
  sendBytes(client, block.data() + 60, 40);
  EXPECT_EQ(awaitServerEvent(netData), accepted);
  ASSERT_EQ(bufferedBytes(accepted), messageSize);
  std::vector<uint8_t> got(messageSize);
  EXPECT_EQ(receiveBytes(accepted, got.data(), got.size()), messageSize);
  EXPECT_EQ(got, block);
  // The last byte completes the server's block of 99.
  sendBytes(accepted, block.data() + 99, 1);
  EXPECT_TRUE(eventually([&] { return clientEvent(client) == netData; }));
}

// Message i carries i in its first four bytes and i's low byte in the rest.
void makeNumbered(uint8_t* m, uint32_t i) {
  // The number is copied in host byte order. Sender and reader are the same process, so the order
  // matches.
  std::memcpy(m, &i, 4);
  std::memset(m + 4, static_cast<int>(i & 0xFF), messageSize - 4);
}

TEST_F(TcpLayer, APeerThatStopsReadingNeverStallsTheSenderNorTearsAMessage) {
  int client, accepted;
  connectClient(client, accepted);
  uint8_t m[messageSize];
  std::vector<uint32_t> accepted_;
  int dropped = 0;
  // At 100 bytes each, 200000 messages are far more than the socket buffers hold, so some sends
  // must be refused without blocking.
  for (uint32_t i = 0; i < 200000; i++) {
    makeNumbered(m, i);
    int taken = sendBytes(accepted, m, messageSize);
    ASSERT_TRUE(taken == 0 || taken == messageSize) << "a message is sent whole or not at all";
    if (taken) accepted_.push_back(i);
    else dropped++;
  }
  EXPECT_GT(dropped, 0) << "the buffers filled up, and sending went on without waiting";

  // Now the client reads everything: every message arrives whole, in order.
  size_t next = 0;
  int idle = 0;
  // Stops once every taken message has been read, or after 3000 passes in a row without a whole
  // message, about three seconds.
  while (next < accepted_.size() && idle < 3000) {
    serverEvent();  // lets the server hand its queue to the kernel
    clientEvent(client);
    bool progress = false;
    // Only whole messages are read. A remainder waits for the next pass.
    while (bufferedBytes(client) >= messageSize) {
      ASSERT_EQ(receiveBytes(client, m, messageSize), messageSize);
      uint32_t number;
      std::memcpy(&number, m, 4);
      ASSERT_EQ(number, accepted_[next]) << "message " << next;
      // Every byte after the number must equal the number's low byte, so a torn or spliced message
      // fails here.
      for (int b = 4; b < messageSize; b++) ASSERT_EQ(m[b], number & 0xFF);
      next++;
      progress = true;
    }
    if (progress) {
      idle = 0;
    } else {
      idle++;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  EXPECT_EQ(next, accepted_.size());
  EXPECT_EQ(bufferedBytes(client), 0);
}

TEST_F(TcpLayer, ALeavingPeerIsNoticedAfterItsLastData) {
  int client, accepted;
  connectClient(client, accepted);
  std::vector<uint8_t> last = pattern(messageSize, 3);
  // The block is sent just before the close. The server must still deliver it before reporting
  // netGone.
  sendBytes(client, last.data(), last.size());
  closeConnection(client);
  EXPECT_EQ(connectionOpen(client), 0);

  EXPECT_EQ(awaitServerEvent(netData), accepted);
  std::vector<uint8_t> got(messageSize);
  EXPECT_EQ(receiveBytes(accepted, got.data(), got.size()), messageSize);
  EXPECT_EQ(got, last);
  EXPECT_EQ(awaitServerEvent(netGone), accepted);
  EXPECT_EQ(connectionOpen(accepted), 0);
  // Writing to the dead peer raises no SIGPIPE and takes nothing.
  for (int i = 0; i < 100; i++) EXPECT_EQ(sendBytes(accepted, got.data(), got.size()), 0);
}

// Sending into a connection the peer has closed is what raises SIGPIPE
// without care; here the sends just stop being taken.
TEST_F(TcpLayer, AServerThatLeavesIsNoticedByItsClient) {
  int client, accepted;
  connectClient(client, accepted);
  // After the server drops its side, the client's sends are taken until the kernel learns of the
  // reset. Then sendBytes returns 0 and the client sees netGone.
  closeConnection(accepted);
  std::vector<uint8_t> block = pattern(messageSize, 0);
  EXPECT_TRUE(eventually([&] { return sendBytes(client, block.data(), block.size()) == 0; }));
  EXPECT_EQ(clientEvent(client), netGone);
  EXPECT_EQ(connectionOpen(client), 0);
}

TEST_F(TcpLayer, ClientsComeOneByOneAndAReopenedServerStartsAfresh) {
  int first, firstAccepted, second, secondAccepted;
  connectClient(first, firstAccepted);
  connectClient(second, secondAccepted);
  EXPECT_NE(firstAccepted, secondAccepted);

  // Reopening the server on the same port drops both earlier clients. A third client then connects
  // normally.
  ASSERT_NE(openServer(port), 0) << "the port can be taken again at once";
  EXPECT_TRUE(eventually([&] { return clientEvent(first) == netGone; }));
  EXPECT_TRUE(eventually([&] { return clientEvent(second) == netGone; }));
  int third, thirdAccepted;
  connectClient(third, thirdAccepted);
  EXPECT_EQ(connectionOpen(thirdAccepted), 1);
}

// --- The game's LAN exchange on port 6700 -------------------------------

struct Machine {
  // One side's copy of the globals that differ between the LAN server and client.
  std::vector<Ship> ships;
  int8_t netRole = 0, localPlayers = 0;
  int32_t gameMode = 0;
};

// A peer on a socket of the test's own, which can tell when the kernel
// has delivered all it was given to the other side.
struct RawPeer {
  // fd is the connection to the game and listener is used only by listenAndAccept. out holds the
  // queued bytes and sent counts how many of them the kernel has taken.
  int fd = -1;
  int listener = -1;
  std::vector<uint8_t> out;
  size_t sent = 0;
  ~RawPeer() {
    if (fd >= 0) close(fd);
    if (listener >= 0) close(listener);
  }
  bool dial(int port) {
    fd = dialLoopback(port);
    return fd >= 0;
  }
  // Listens on a free port and lets the game connect to it as to its server.
  bool listenAndAccept(int& connection) {
    int port = 0;
    listener = listenOnLoopback(port);
    if (listener < 0) return false;
    // The connect completes against the listen backlog before accept runs, so both can happen in
    // this one thread.
    connection = connectTo("127.0.0.1", port);
    fd = accept(listener, nullptr, nullptr);
    return connection != 0 && fd >= 0;
  }
  void queue(const std::vector<uint8_t>& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
  // Sends on without waiting; true once everything has reached the peer.
  bool flushed() {
    while (sent < out.size()) {
      // MSG_DONTWAIT keeps this from blocking and MSG_NOSIGNAL keeps a closed peer from raising
      // SIGPIPE. A return of 0 or less means try again later.
      ssize_t n = send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    int unacknowledged = -1;
    // SIOCOUTQ reports bytes still in the send queue. Zero means everything queued has left this
    // socket.
    return ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
  }
};

class LanGame : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    shipClasses.assign(3, frigateClass());
    startNetwork();
    server.ships.assign(4, Ship{});
    int classes[] = {2, 0, 1, 2};
    for (int k = 0; k < 4; k++) server.ships[k].classIndex = classes[k];
    server.netRole = 1;
    server.localPlayers = 1;
    // current is set before the first actAs so that actAs saves the globals into the server
    // machine.
    current = &server;
    load(server);
    ASSERT_NE(openServer(lanPort), 0);
  }
  void TearDown() override { stopNetwork(); }

  void load(const Machine& m) {
    ships = m.ships;
    netRole = m.netRole;
    localPlayers = m.localPlayers;
    gameMode = m.gameMode;
  }
  // Saves the shared globals into the machine now acting, then loads m. Each side must be swapped
  // in before it polls or sends, or one side's table overwrites the other's.
  void actAs(Machine& m) {
    current->ships = ships;
    current->netRole = netRole;
    current->localPlayers = localPlayers;
    current->gameMode = gameMode;
    current = &m;
    load(m);
  }
  // The client joins and takes the ship list as pollLanClient reads it.
  void join() {
    actAs(client);
    serverConnection = connectTo("127.0.0.1", lanPort);
    ASSERT_NE(serverConnection, 0);
    // The role is set after the connect, as a client, and is saved into the client machine by the
    // next actAs.
    netRole = 2;
    actAs(server);
    ASSERT_TRUE(eventually([] {
      pollLanServer();
      return clientConnected == 1;
    }));
    actAs(client);
    Message list;
    // The server sends the ship list when it accepts. The client reads it only once a whole
    // message is buffered.
    ASSERT_TRUE(eventually([] { return bufferedBytes(serverConnection) >= messageSize; }));
    ASSERT_EQ(receiveBytes(serverConnection, list, messageSize), messageSize);
    ASSERT_TRUE(decodeShipList(list));
    actAs(server);
  }
  // Poll on the current machine until the test holds.
  template <class Done>
  bool pollUntil(void (*poll)(), Done done) {
    // Runs poll before each check. The result is whether done held before eventually gave up.
    return eventually([&] {
      poll();
      return done();
    });
  }

  Machine server, client;
  Machine* current = nullptr;
};

TEST_F(LanGame, ShipListGivesTheClientTheServersTable) {
  join();
  actAs(client);
  ASSERT_EQ(ships.size(), 4u);
  for (int k = 0; k < 4; k++) EXPECT_EQ(ships[k].classIndex, server.ships[k].classIndex);
}

TEST_F(LanGame, FramesOfExchangeMoveEachSidesShips) {
  join();
  for (int frame = 1; frame <= 5; frame++) {
    SCOPED_TRACE(frame);
    // The fire request alternates between 1 and 0 frame by frame, so a value left over from the
    // previous frame would fail.
    int8_t fire = static_cast<int8_t>(frame % 2);
    actAs(server);
    ships[0].x = 100 + frame;
    ships[0].wantFireLeft = fire;
    ships[3].y = 300 + frame;
    ships[3].heading = 10.5 * frame;
    ships[2].wantFireRight = 1;
    sendServerState();
    actAs(client);
    ships[1].x = 700 + frame;
    ships[1].wantFireRight = fire;
    sendClientShip();
    ASSERT_TRUE(pollUntil(pollLanClient, [&] { return ships[0].x == 100 + frame; }));
    EXPECT_EQ(ships[0].wantFireLeft, fire);
    EXPECT_EQ(ships[3].y, 300 + frame);
    EXPECT_EQ(ships[3].heading, 10.5 * frame);
    EXPECT_EQ(ships[2].wantFireRight, 1);
    EXPECT_EQ(ships[1].x, 700 + frame) << "the state leaves the client's own ship alone";
    actAs(server);
    ASSERT_TRUE(pollUntil(pollLanServer, [&] { return ships[1].x == 700 + frame; }));
    EXPECT_EQ(ships[1].wantFireRight, fire);
    EXPECT_EQ(ships[0].x, 100 + frame) << "the client message moves ship 1 only";
  }
}

// Messages that piled up while this side's frames stood still (a question
// box, a slower display) are applied in one poll, oldest first, so the
// newest pose and fire requests are in force; unknown types are skipped.
// The peer is a socket of the test's own, so it can tell when the kernel
// has delivered all it sent: 5 s of a peer sending 150 messages a second.
TEST_F(LanGame, OnePollAppliesEveryMessageThatPiledUp) {
  constexpr int piled = 750;
  std::vector<uint8_t> stream;
  auto add = [&](Message m) { stream.insert(stream.end(), m, m + messageSize); };
  struct Side {
    const char* name;
    void (*poll)();
    int* connection;
  } sides[] = {{"server", pollLanServer, &clientConnection}, {"client", pollLanClient, &serverConnection}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.name);
    // The server side gets a raw peer that dials in. The client side gets a listener that the game
    // connects to as its server.
    bool server = side.poll == pollLanServer;
    stream.clear();
    ships.assign(4, Ship{});
    RawPeer peer;
    if (server) {
      ASSERT_TRUE(peer.dial(lanPort));
      ASSERT_TRUE(pollUntil(pollLanServer, [] { return clientConnected == 1; }));
    } else {
      netRole = 2;
      ASSERT_TRUE(peer.listenAndAccept(serverConnection));
    }
    for (int i = 1; i <= piled; i++) {
      Message m;
      // The peer sends client ship messages (ship 1) to the server side and state messages (ship 0
      // pose, ship 3 fire) to the client side. The last message, i = 750, has x = 750 and fire 0.
      ships[server ? 1 : 0].x = i;
      ships[server ? 1 : 3].wantFireLeft = static_cast<int8_t>(i % 2);
      if (server) encodeClientShip(m); else encodeState(m);
      add(m);
      if (i == piled / 2) {
        Message strange{};
        // A message of type 7 in the middle, which the poll must skip without letting its bytes
        // change any ship.
        strange[0] = 7;
        std::memset(strange + 1, 0x40, 20);
        add(strange);
      }
    }
    // Clearing the table leaves only the received messages able to set the checked values.
    ships.assign(4, Ship{});
    peer.queue(stream);
    ASSERT_TRUE(eventually([&] {
      bufferedBytes(*side.connection);  // the platform reads; the game does not poll
      return peer.flushed();
    }));
    side.poll();
    EXPECT_EQ(ships[server ? 1 : 0].x, piled) << "the newest pose after one poll";
    EXPECT_EQ(ships[server ? 1 : 3].wantFireLeft, 0) << "and the newest fire request";
    EXPECT_EQ(bufferedBytes(*side.connection), 0) << "nothing is left queued";
    // Closing and zeroing the connection lets the other side start fresh.
    closeConnection(*side.connection);
    *side.connection = 0;
  }
}

// A peer that sends part of a message and stops raises no event, so the
// server's state keeps going to the client that plays.
TEST_F(LanGame, APeerWithHalfAMessageDoesNotTakeTheStateAway) {
  join();
  int player = clientConnection;
  RawPeer stranger;
  ASSERT_TRUE(stranger.dial(lanPort));
  // The stranger becomes the current connection. The player's next whole message must win it back,
  // because half a message raises no event.
  ASSERT_TRUE(pollUntil(pollLanServer, [&] { return clientConnection != player; }));
  stranger.queue(std::vector<uint8_t>(50, 1));
  ASSERT_TRUE(eventually([&] { return stranger.flushed(); }));
  for (int frame = 1; frame <= 20; frame++) {
    SCOPED_TRACE(frame);
    actAs(client);
    ships[1].x = frame;
    sendClientShip();
    actAs(server);
    ASSERT_TRUE(pollUntil(pollLanServer, [&] { return ships[1].x == frame; }));
    ships[0].x = 100 + frame;
    sendServerState();
    pollLanServer();
    EXPECT_EQ(clientConnection, player);
  }
  actAs(client);
  // 120 is 100 plus the last frame, 20, so the client received every state through the end.
  EXPECT_TRUE(pollUntil(pollLanClient, [] { return ships[0].x == 120; }));
}

TEST_F(LanGame, AClientMessageInTwoPiecesAppliesWhenWhole) {
  join();
  actAs(client);
  ships[1].x = 555;
  ships[1].y = 444;
  Message m;
  encodeClientShip(m);
  // Only 60 of the 100 bytes are sent, and five polls must not apply them.
  sendBytes(serverConnection, m, 60);
  actAs(server);
  ships[1].x = 1;
  ASSERT_TRUE(eventually([] { return bufferedBytes(clientConnection) == 60; }));
  for (int i = 0; i < 5; i++) pollLanServer();
  EXPECT_EQ(ships[1].x, 1) << "part of a message is not applied";
  actAs(client);
  sendBytes(serverConnection, m + 60, messageSize - 60);
  actAs(server);
  ASSERT_TRUE(pollUntil(pollLanServer, [] { return ships[1].x == 555; }));
  EXPECT_EQ(ships[1].y, 444);
}

TEST_F(LanGame, ALeavingClientIsDroppedAndTheServerPlaysOn) {
  join();
  actAs(client);
  ships[1].wantFireLeft = 1;
  sendClientShip();
  closeConnection(serverConnection);
  serverConnection = 0;
  actAs(server);
  ships[2].wantFireRight = 1;
  // The leaving client is noticed, and its last fire order is cleared. clientConnected stays 1,
  // and ships the server controls keep their orders.
  ASSERT_TRUE(pollUntil(pollLanServer, [] { return clientConnection == 0; }));
  EXPECT_EQ(clientConnected, 1) << "no new waiting screen in the running match";
  EXPECT_EQ(ships[1].wantFireLeft, 0) << "the gone client's last order does not fire on";
  EXPECT_EQ(ships[2].wantFireRight, 1) << "the server's own pilots keep theirs";
  for (int frame = 0; frame < 10; frame++) {
    // With no client, sending states and polling must go on without reconnecting anything.
    sendServerState();
    pollLanServer();
  }
  EXPECT_EQ(clientConnection, 0);
}

TEST_F(LanGame, ALeavingServerStopsTheClientsPolling) {
  join();
  ships[0].x = 77;
  ships[0].wantFireLeft = 1;
  ships[3].wantFireRight = 1;
  sendServerState();
  // The state sent before the close must still arrive before the client notices the server is
  // gone.
  closeServer();
  actAs(client);
  ships[1].wantFireLeft = 1;
  ASSERT_TRUE(pollUntil(pollLanClient, [] { return serverConnection == 0; }));
  EXPECT_EQ(ships[0].x, 77) << "the last state still arrived";
  EXPECT_EQ(ships[0].wantFireLeft, 0) << "the gone server's orders do not fire on";
  EXPECT_EQ(ships[3].wantFireRight, 0);
  EXPECT_EQ(ships[1].wantFireLeft, 1) << "the client's own ship is its own";
  sendClientShip();
  pollLanClient();
  EXPECT_EQ(serverConnection, 0);
}

TEST_F(LanGame, ASecondClientGetsTheShipListAndTheState) {
  join();
  int firstClient = clientConnection;
  int second = connectTo("127.0.0.1", lanPort);
  ASSERT_NE(second, 0);
  ASSERT_TRUE(pollUntil(pollLanServer, [&] { return clientConnection != firstClient; }));
  Message m;
  ASSERT_TRUE(eventually([&] { return bufferedBytes(second) >= messageSize; }));
  receiveBytes(second, m, messageSize);
  // The new client gets the list first (type 1), then states (type 0). m[1] | m[2] << 8 is the low
  // 16 bits of ship 0's x, here 321.
  EXPECT_EQ(m[0], 1);
  ships[0].x = 321;
  sendServerState();
  ASSERT_TRUE(eventually([&] { return bufferedBytes(second) >= messageSize; }));
  receiveBytes(second, m, messageSize);
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1] | m[2] << 8, 321);
}


// The player leaves the match at its first frame: Escape, then Yes. Keys
// pressed before the match would go with the menu's events.
void pressEscapeOnce() {
  // The callback clears itself first, so the key goes in only once. The press and release make one
  // Escape.
  onFramePresented(nullptr);
  pushKey(scanCode::escape, true);
  pushKey(scanCode::escape, false);
}

// The ship list starts the client's match: a Deathmatch as client, ended
// here by the player's Escape and Yes.
TEST_F(LanGame, ShipListRunsTheClientsMatch) {
  // Match services must run before the client's match can start.
  startMatchServices();
  actAs(client);
  serverConnection = connectTo("127.0.0.1", lanPort);
  ASSERT_NE(serverConnection, 0);
  netRole = 2;
  localPlayers = 1;
  actAs(server);
  ASSERT_TRUE(pollUntil(pollLanServer, [] { return clientConnected == 1; }));
  // -999 marks ship 1 on the server. Only a frame from the client's match can change it.
  ships[1].x = -999;
  actAs(client);
  ASSERT_TRUE(eventually([] { return bufferedBytes(serverConnection) >= messageSize; }));
  scriptMessageBoxes({messageYes});
  onFramePresented(pressEscapeOnce);
  runMenuPass();  // the client's poll takes the list, the menu loop runs the match
  EXPECT_EQ(messageBoxLog().size(), 1u) << "the match ran and asked to leave";
  EXPECT_EQ(gameMode, 1);
  EXPECT_EQ(netRole, 2);
  EXPECT_EQ(localPlayers, 0);
  EXPECT_EQ(ships.size(), 4u);
  EXPECT_EQ(ships[0].classIndex, 2);
  // Window 5, the match window, is closed again after the player leaves.
  EXPECT_FALSE(windowExists(5));
  actAs(server);
  EXPECT_TRUE(pollUntil(pollLanServer, [] { return ships[1].x != -999; }))
      << "the client's match frame sent its ship";
}

TEST_F(LanGame, AShipListDuringARunningMatchIsIgnored) {
  startMatchServices();
  join();
  actAs(client);
  gameMode = 1;
  localPlayers = 0;
  // A table of 3 ships would visibly change size if the incoming 4-ship list were applied.
  ships.resize(3);
  openMatch();
  actAs(server);
  sendShipList();
  actAs(client);
  ASSERT_TRUE(eventually([] { return bufferedBytes(serverConnection) >= messageSize; }));
  pollLanClient();
  EXPECT_EQ(bufferedBytes(serverConnection), 0) << "the list was taken";
  EXPECT_EQ(ships.size(), 3u);
  EXPECT_TRUE(windowExists(5));
  closeMatch();
}

// --- Hostile peers on port 6700 -----------------------------------------
// Every poll returns at once whatever the peer does, and afterwards a
// well-behaved client can still join and play.

std::vector<uint8_t> randomBytes(size_t size, uint32_t seed) {
  // The same seed always gives the same bytes, so a failing case can be repeated.
  std::mt19937 pick(seed);
  std::vector<uint8_t> bytes(size);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(pick());
  return bytes;
}

// Makes the protected helpers public so the behaviour lambdas, which receive a HostilePeer
// reference, can call them.
class HostilePeer : public LanGame {
 public:
  using LanGame::actAs;
  using LanGame::client;
  using LanGame::pollUntil;
  using LanGame::server;
  // A raw connection to the game's server, taken in by its poll.
  int connectPeer() {
    int peer = connectTo("127.0.0.1", lanPort);
    EXPECT_NE(peer, 0);
    int before = clientConnection;
    // Waits until the server has taken the new connection as its client.
    EXPECT_TRUE(pollUntil(pollLanServer, [&] { return clientConnection != before; }));
    return peer;
  }
  void expectTableIntact() {
    // Four ships with finite headings: no decoded message resized the table or left a NaN or
    // infinite heading.
    ASSERT_EQ(ships.size(), 4u);
    for (const Ship& ship : ships) EXPECT_TRUE(std::isfinite(ship.heading));
  }
  // A proper client joins after the peer and one frame travels each way.
  void expectUsable() {
    // Resetting clientConnected makes join's wait for it meaningful. The client is closed at the
    // end and the server is acting again for the next case.
    clientConnected = 0;
    join();
    ships[0].x = 4321;
    sendServerState();
    actAs(client);
    EXPECT_TRUE(pollUntil(pollLanClient, [] { return ships[0].x == 4321; }));
    ships[1].x = 1234;
    sendClientShip();
    closeConnection(serverConnection);
    serverConnection = 0;
    actAs(server);
    EXPECT_TRUE(pollUntil(pollLanServer, [] { return ships[1].x == 1234; }));
  }
};

struct ClientBehaviour {
  const char* what;
  std::function<void(int peer, HostilePeer& test)> act;
};

TEST_F(HostilePeer, ClientsThatMisbehave) {
  const std::vector<ClientBehaviour> behaviours = {
      {"connects and sends nothing",
       [](int, HostilePeer&) {
         // 200 polls of silence must leave ship 1 untouched.
         for (int poll = 0; poll < 200; poll++) pollLanServer();
         EXPECT_EQ(ships[1].x, 0);
       }},
      {"sends one byte at a time",
       [](int peer, HostilePeer&) {
         Message m{};
         m[0] = 55;  // x = 55
         for (int i = 0; i < messageSize; i++) {
           EXPECT_EQ(ships[1].x, 0) << "applied after " << i << " bytes";
           sendBytes(peer, m + i, 1);
           ASSERT_TRUE(eventually([&] {
             pollLanServer();
             // Each step waits until the server has buffered the byte, or has applied the finished
             // message.
             return bufferedBytes(clientConnection) == i + 1 || ships[1].x == 55;
           }));
         }
         EXPECT_EQ(ships[1].x, 55);
       }},
      {"sends garbage",
       [](int peer, HostilePeer& test) {
         // Twenty whole messages of garbage are consumed, and the 37 extra bytes stay buffered as
         // an unfinished message.
         std::vector<uint8_t> junk = randomBytes(20 * messageSize + 37, 5);
         sendBytes(peer, junk.data(), junk.size());
         EXPECT_TRUE(eventually([] {
           pollLanServer();
           return bufferedBytes(clientConnection) == 37;
         }));
         test.expectTableIntact();
       }},
      {"stops reading",
       [](int peer, HostilePeer&) {
         // The frames go on at once; what the peer's buffers cannot take is dropped.
         for (int frame = 1; frame <= 20000; frame++) {
           ships[0].x = frame;
           sendServerState();
           pollLanServer();
         }
         // What did arrive comes in whole messages: the list, then states in order.
         int messages = 0, lastX = 0;
         Message m;
         for (int idle = 0; idle < 300;) {
           pollLanServer();  // hands the server's queue on
           if (bufferedBytes(peer) < messageSize) {
             idle++;
             std::this_thread::sleep_for(std::chrono::milliseconds(1));
             continue;
           }
           idle = 0;
           receiveBytes(peer, m, messageSize);
           // The first message must be the ship list (type 1) and every later one a state (type
           // 0).
           ASSERT_EQ(m[0], messages++ == 0 ? 1 : 0) << "message " << messages;
           int32_t x;
           std::memcpy(&x, m + 1, 4);
           if (messages > 1) {
             // Frames whose messages were dropped leave gaps in x, but x never goes back.
             ASSERT_GT(x, lastX);
             lastX = x;
           }
         }
         EXPECT_GT(messages, 1);
       }},
      {"closes in the middle of a message",
       [](int peer, HostilePeer& t) {
         Message m{};
         m[0] = 66;
         // Half a message followed by a close: the server notices the peer is gone and applies
         // none of it.
         sendBytes(peer, m, 50);
         closeConnection(peer);
         EXPECT_TRUE(t.pollUntil(pollLanServer, [] { return clientConnection == 0; }));
         EXPECT_EQ(ships[1].x, 0) << "half a message is not applied";
       }},
  };
  for (const ClientBehaviour& b : behaviours) {
    SCOPED_TRACE(b.what);
    // Each behaviour gets a fresh 4-ship table and a new peer. The peer is closed afterwards and a
    // proper client must still be able to play.
    ships.assign(4, Ship{});
    int peer = connectPeer();
    b.act(peer, *this);
    closeConnection(peer);
    expectUsable();
  }
}

struct ServerBehaviour {
  const char* what;
  std::function<void(HostilePeer& test)> act;
};

// The server's side sends raw bytes to a joined client, which polls.
TEST_F(HostilePeer, ServersThatMisbehave) {
  // Ship lists start a match on the client, which needs the match services.
  startMatchServices();
  const std::vector<ServerBehaviour> behaviours = {
      {"sends one byte at a time",
       [](HostilePeer& t) {
         Message m{};
         m[1] = 77;  // a state with ship 0 at x = 77
         for (int i = 0; i < messageSize; i++) {
           t.actAs(t.server);
           sendBytes(clientConnection, m + i, 1);
           t.actAs(t.client);
           EXPECT_NE(ships[0].x, 77) << "applied after " << i << " bytes";
           ASSERT_TRUE(eventually([&] {
             pollLanClient();
             return bufferedBytes(serverConnection) == i + 1 || ships[0].x == 77;
           }));
         }
         EXPECT_EQ(ships[0].x, 77);
       }},
      {"sends garbage types",
       [](HostilePeer& t) {
         std::vector<uint8_t> junk = randomBytes(30 * messageSize, 9);
         // Every third message gets type 0, a state with a random body. The rest get type 2 + 7k
         // taken modulo 256, which for these k never equals 1.
         for (int k = 0; k < 30; k++) junk[k * messageSize] = static_cast<uint8_t>(k % 3 == 0 ? 0 : 2 + k * 7);
         sendBytes(clientConnection, junk.data(), junk.size());
         t.actAs(t.client);
         EXPECT_TRUE(eventually([] {
           pollLanClient();
           return bufferedBytes(serverConnection) == 0;
         }));
         t.expectTableIntact();
       }},
      {"sends ship lists with n = -1, 0, 23, 1000000 and classes 999 and -5",
       [](HostilePeer& t) {
         for (int32_t n : {-1, 0, 23, 1000000}) {
           SCOPED_TRACE(n);
           Message m{};
           m[0] = 1;
           // For each n the decoded table must hold 2 to 23 ships, and 999 and -5 must turn into
           // class indices within shipClasses.
           std::memcpy(m + 1, &n, 4);
           for (int k = 0; 5 + 4 * k + 4 <= messageSize; k++) {
             int32_t cls = k % 3 == 0 ? 999 : k % 3 == 1 ? -5 : 1;
             std::memcpy(m + 5 + 4 * k, &cls, 4);
           }
           t.actAs(t.server);
           sendBytes(clientConnection, m, messageSize);
           t.actAs(t.client);
           // A list starts the client's match; Escape and Yes end it.
           scriptMessageBoxes({messageYes});
           onFramePresented(pressEscapeOnce);
           // Menu passes run until the list is consumed. The Escape and Yes end the match the list
           // started.
           ASSERT_TRUE(eventually([] {
             runMenuPass();
             return bufferedBytes(serverConnection) == 0;
           }));
           onFramePresented(nullptr);
           EXPECT_EQ(messageBoxLog().size(), 1u) << "the list started a match, left with Escape";
           EXPECT_FALSE(windowExists(5));
           EXPECT_GE(ships.size(), 2u);
           EXPECT_LE(ships.size(), 23u);
           for (const Ship& ship : ships) {
             EXPECT_GE(ship.classIndex, 0);
             EXPECT_LT(ship.classIndex, static_cast<int>(shipClasses.size()));
           }
           // The script is cleared so no unused answer carries over to the next n.
           scriptMessageBoxes({});
         }
       }},
      {"closes in the middle of a message",
       [](HostilePeer& t) {
         Message m{};
         // Byte 1 is ship 0's x in a state. Only 50 bytes are sent before the close, so x must not
         // become 88.
         m[1] = 88;
         sendBytes(clientConnection, m, 50);
         closeConnection(clientConnection);
         t.actAs(t.client);
         EXPECT_TRUE(t.pollUntil(pollLanClient, [] { return serverConnection == 0; }));
         EXPECT_NE(ships[0].x, 88) << "half a message is not applied";
       }},
  };
  for (const ServerBehaviour& b : behaviours) {
    SCOPED_TRACE(b.what);
    // Each behaviour starts from a fresh join, then the client is closed. The server must still
    // accept a proper client and exchange a frame with it.
    clientConnected = 0;
    join();
    b.act(*this);
    actAs(client);
    if (serverConnection != 0) closeConnection(serverConnection);
    serverConnection = 0;
    actAs(server);
    expectUsable();
  }
}

}  // namespace
