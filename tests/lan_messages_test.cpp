// The byte layout of the three LAN messages, and what a hostile or
// mismatched peer can do to the ship table through them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "lan/messages.h"
#include "state/state.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills shipClasses with count classes named Klasse0, Klasse1 and so on. Only the count matters to
// the class index checks.
void useClasses(int count) {
  shipClasses.assign(count, ShipClass{});
  for (int i = 0; i < count; i++) shipClasses[i].name = "Klasse" + std::to_string(i);
}

// Sets only the fields the LAN messages carry: position, heading and the two fire requests.
void placeShip(int index, double x, double y, double heading, int8_t left, int8_t right) {
  Ship& ship = ships[index];
  ship.x = x;
  ship.y = y;
  ship.heading = heading;
  ship.wantFireLeft = left;
  ship.wantFireRight = right;
}

// Writes value little-endian, lowest byte first. Going through uint32_t makes a negative value
// such as -1 come out as four 0xFF bytes.
void putInt(Message m, int offset, int32_t value) {
  for (int i = 0; i < 4; i++) m[offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

Bytes slice(const Message m, int from, int count) { return Bytes(m + from, m + from + count); }

// True when every byte from offset from up to messageSize - 1 is 0. When from equals messageSize,
// nothing is checked and the result is true.
bool zeroFrom(const Message m, int from) {
  for (int i = from; i < messageSize; i++)
    if (m[i] != 0) return false;
  return true;
}

// A layout example: setUp builds the ship table, encode fills a message, expected is compared
// starting at offset, and every byte from zeroAfter on must be 0.
struct LayoutCase {
  const char* what;
  std::function<void()> setUp;
  void (*encode)(Message);
  int offset;
  Bytes expected;
  int zeroAfter;  // first offset from which every byte is 0
};

class LanMessages : public ::testing::Test {
 protected:
  void SetUp() override {
    resetGameState();
    useClasses(4);
  }
};

TEST_F(LanMessages, LayoutExamples) {
  std::vector<LayoutCase> cases = {
      {"state: ship 0, halves round to even",
       [] {
         ships.assign(3, Ship{});
         // In the state, ship 0 sits at offset 1 and ship 1, the client's own ship, is skipped.
         // Ship 2 follows at offset 21, so with three ships everything from 21 is ship 2's zeroed
         // record.
         placeShip(0, 100.4, 200.5, 90, 0, 0);
       },
       encodeState, 0,
       {0x00, 0x64, 0, 0, 0, 0xC8, 0, 0, 0, 0, 0, 0xB4, 0x42, 0, 0, 0, 0, 0, 0, 0, 0}, 21},
      {"client ship: negative half rounds to even",
       [] {
         ships.assign(2, Ship{});
         // The client ship message starts at offset 0 with x. Here -3.5 rounds to even, giving -4,
         // and 2.5 gives 2.
         placeShip(1, -3.5, 2.5, 0, 0, 0);
       },
       encodeClientShip, 0, {0xFC, 0xFF, 0xFF, 0xFF, 0x02, 0, 0, 0}, 8},
      {"client ship: fire orders of ship 1",
       [] {
         ships.assign(2, Ship{});
         // Fire requests follow at offsets 12 and 16, so the client message ends at offset 20.
         placeShip(1, 1, 2, 45, 1, 1);
       },
       encodeClientShip, 12, {1, 0, 0, 0, 1, 0, 0, 0}, 20},
      {"state: three enemies end at offset 80",
       [] {
         ships.assign(5, Ship{});
         // Each ship takes 20 bytes. Ships 0, 2, 3 and 4 start at offsets 1, 21, 41 and 61, so
         // ship 4 ends at offset 80.
         placeShip(4, 1000, 500, 180, 1, 1);
       },
       encodeState, 61,
       {0xE8, 0x03, 0, 0, 0xF4, 0x01, 0, 0, 0, 0, 0x34, 0x43, 1, 0, 0, 0, 1, 0, 0, 0}, 81},
      {"state: ships beyond the message are left out",
       [] {
         ships.assign(7, Ship{});
         // A fifth sent ship would need offsets 81 to 100, one byte past the message. Offset 77 is
         // ship 4's right fire request, at 61 + 16.
         for (int k = 0; k < 7; k++) placeShip(k, 1, 1, 1, 1, 1);
       },
       encodeState, 77, {1, 0, 0, 0}, 81},
      {"state: a fire order widens with its sign",
       [] {
         ships.assign(3, Ship{});
         // Ship 2's left fire request is at 21 + 12 = 33. An int8 of -1 is widened with its sign
         // to four 0xFF bytes.
         placeShip(2, 0, 0, 0, -1, 0);
       },
       encodeState, 33, {0xFF, 0xFF, 0xFF, 0xFF}, 41},
      {"ship list of four ships",
       [] {
         ships.assign(4, Ship{});
         int classes[] = {2, 0, 1, 3};
         // The count written at offset 1 is the number of ships minus one, here 3. Four class
         // indices follow from offset 5, so the zeros start at offset 21.
         for (int k = 0; k < 4; k++) ships[k].classIndex = classes[k];
       },
       encodeShipList, 0,
       {0x01, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0}, 21},
      {"ship list of a table too long for the message",
       [] {
         ships.assign(30, Ship{});
         // The count is capped at 22, giving 23 classes at offsets 5 to 96. A 24th class would
         // need offsets 97 to 100.
         for (auto& ship : ships) ship.classIndex = 1;
       },
       encodeShipList, 1, {22, 0, 0, 0}, 97},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.setUp();
    Message m;
    // Prefilling with 0xAA means zeroFrom passes only if the encoder itself zeroes the tail.
    std::memset(m, 0xAA, messageSize);
    c.encode(m);
    EXPECT_EQ(slice(m, c.offset, static_cast<int>(c.expected.size())), c.expected);
    EXPECT_TRUE(zeroFrom(m, c.zeroAfter));
  }
}

TEST_F(LanMessages, StateRoundTripMovesOnlyTheTravellingFields) {
  ships.assign(5, Ship{});
  placeShip(0, 10.6, -20.2, 359.5, 1, 0);
  placeShip(2, 1679.5, 0.5, 1.25, 0, 1);
  placeShip(3, 333, 444, 123.456, 1, 1);
  placeShip(4, -149.5, 1049.5, 270, 0, 0);
  Message m;
  encodeState(m);
  std::vector<Ship> sent = ships;

  ships.assign(5, Ship{});
  for (Ship& ship : ships) ship.health = 77;
  placeShip(1, 5, 6, 7, 1, 1);
  // The receiving table has different healths and its own ship 1, to show which fields the state
  // overwrites and which it leaves alone.
  decodeState(m);
  for (int k : {0, 2, 3, 4}) {
    SCOPED_TRACE(k);
    // Positions come back rounded to the nearest integer, ties to even. Headings come back
    // narrowed to float precision.
    EXPECT_EQ(ships[k].x, std::nearbyint(sent[k].x));
    EXPECT_EQ(ships[k].y, std::nearbyint(sent[k].y));
    EXPECT_EQ(ships[k].heading, static_cast<double>(static_cast<float>(sent[k].heading)));
    EXPECT_EQ(ships[k].wantFireLeft, sent[k].wantFireLeft);
    EXPECT_EQ(ships[k].wantFireRight, sent[k].wantFireRight);
    EXPECT_EQ(ships[k].health, 77);
  }
  EXPECT_EQ(ships[1].x, 5);  // the client's own ship is not in the state
  EXPECT_EQ(ships[1].wantFireLeft, 1);
}

TEST_F(LanMessages, ClientShipRoundTripIntoShipOne) {
  ships.assign(3, Ship{});
  placeShip(1, 800.5, 601.5, 45.5, 0, 1);
  Message m;
  encodeClientShip(m);
  ships.assign(3, Ship{});
  decodeClientShip(m);
  // x = 800.5 rounds to the even 800, while y = 601.5 rounds to 602. A heading of 45.5 is exact in
  // a float.
  EXPECT_EQ(ships[1].x, 800);
  EXPECT_EQ(ships[1].y, 602);
  EXPECT_EQ(ships[1].heading, 45.5);
  EXPECT_EQ(ships[1].wantFireLeft, 0);
  EXPECT_EQ(ships[1].wantFireRight, 1);
  EXPECT_EQ(ships[0].x, 0);
  EXPECT_EQ(ships[2].x, 0);
}

TEST_F(LanMessages, ShipListRoundTrip) {
  ships.assign(6, Ship{});
  int classes[] = {3, 0, 1, 2, 3, 0};
  for (int k = 0; k < 6; k++) ships[k].classIndex = classes[k];
  Message m;
  encodeShipList(m);
  ships.assign(1, Ship{});
  ASSERT_TRUE(decodeShipList(m));
  ASSERT_EQ(ships.size(), 6u);
  for (int k = 0; k < 6; k++) EXPECT_EQ(ships[k].classIndex, classes[k]);
}

struct HostileList {
  int32_t n;
  size_t shipsAfter;
};

// Below 1 the two players still get their ships; above 22 the classes
// would lie beyond the 100 bytes.
TEST_F(LanMessages, HostileShipCountsAreCappedToWhatTheMessageHolds) {
  // Each case pairs a received count with the table size it must produce: the count plus one,
  // clamped to 2 to 23 ships. For example, 7 gives 8 ships.
  std::vector<HostileList> cases = {
      {-1, 2}, {0, 2}, {1, 2}, {7, 8}, {22, 23}, {23, 23}, {1000000, 23},
      {std::numeric_limits<int32_t>::min(), 2}, {std::numeric_limits<int32_t>::max(), 23},
  };
  for (const HostileList& c : cases) {
    SCOPED_TRACE(c.n);
    ships.assign(5, Ship{});
    ships[0].classIndex = 3;
    Message m{};
    m[0] = 1;
    putInt(m, 1, c.n);
    // Every class slot up to the end of the message holds class 2. So whatever count is decoded,
    // every ship, ship 0 included, must end up with class 2.
    for (int k = 0; 5 + 4 * k + 4 <= messageSize; k++) putInt(m, 5 + 4 * k, 2);
    EXPECT_TRUE(decodeShipList(m));
    ASSERT_EQ(ships.size(), c.shipsAfter);
    for (const Ship& ship : ships) EXPECT_EQ(ship.classIndex, 2);
  }
}

TEST_F(LanMessages, UnknownClassesBecomeTheFirst) {
  useClasses(3);
  // Five classes for a count of 4. With three classes known, 999, -5 and 3 are out of range and
  // become class 0.
  int32_t sent[] = {999, -5, 2, 3, 1};
  Message m{};
  m[0] = 1;
  putInt(m, 1, 4);
  for (int k = 0; k < 5; k++) putInt(m, 5 + 4 * k, sent[k]);
  ASSERT_TRUE(decodeShipList(m));
  std::vector<int32_t> got;
  for (const Ship& ship : ships) got.push_back(ship.classIndex);
  EXPECT_EQ(got, (std::vector<int32_t>{0, 0, 2, 0, 1}));
}

TEST_F(LanMessages, AStateMessageIsNotAShipList) {
  ships.assign(3, Ship{});
  Message m{};
  // Byte 0 stays 0, the state type, so decodeShipList refuses the message and leaves the table
  // alone.
  putInt(m, 1, 4);
  EXPECT_FALSE(decodeShipList(m));
  EXPECT_EQ(ships.size(), 3u);
}

TEST_F(LanMessages, StateNeverReachesShipsBeyondTheMessage) {
  ships.assign(8, Ship{});
  for (Ship& ship : ships) placeShip(static_cast<int>(&ship - ships.data()), 9, 9, 9, 0, 0);
  Message m;
  // With every byte 0x11 and the type set to state, ship 4's x reads 0x11111111. Ships 5 to 7 have
  // no room in the message and keep their values.
  std::memset(m, 0x11, messageSize);
  m[0] = 0;
  decodeState(m);
  EXPECT_EQ(ships[4].x, 0x11111111);
  for (int k = 5; k < 8; k++) {
    SCOPED_TRACE(k);
    EXPECT_EQ(ships[k].x, 9);
    EXPECT_EQ(ships[k].heading, 9);
    EXPECT_EQ(ships[k].wantFireLeft, 0);
  }
}

TEST_F(LanMessages, TablesTooShortForTheMessageStayIntact) {
  Message m;
  std::memset(m, 0x22, messageSize);
  m[0] = 0;
  // An empty table is not grown by either decoder.
  ships.clear();
  decodeState(m);
  decodeClientShip(m);
  EXPECT_TRUE(ships.empty());
  // With one ship, the state writes ship 0 only. The client ship message needs ship 1, so it is
  // ignored, and encodeClientShip writes all zeros.
  ships.assign(1, Ship{});
  decodeState(m);
  decodeClientShip(m);
  ASSERT_EQ(ships.size(), 1u);
  EXPECT_EQ(ships[0].x, 0x22222222);
  encodeClientShip(m);
  EXPECT_TRUE(zeroFrom(m, 0));
}

struct FireField {
  int32_t wire;
  int8_t flag;
};

TEST_F(LanMessages, FireFieldsCountByTheirLowestByte) {
  // Only the lowest byte of the wire value is kept, read as int8. For example, 0x1FF keeps 0xFF,
  // which is -1, and 0x102 keeps 2.
  std::vector<FireField> cases = {{0, 0},      {1, 1},     {0x100, 0}, {0x101, 1},
                                  {-1, -1},    {0x102, 2}, {0x1FF, -1}, {0x7F00, 0}};
  ships.assign(2, Ship{});
  for (const FireField& c : cases) {
    SCOPED_TRACE(c.wire);
    applyPose(1, Pose{0, 0, 90, c.wire, c.wire});
    EXPECT_EQ(ships[1].wantFireLeft, c.flag);
    EXPECT_EQ(ships[1].wantFireRight, c.flag);
  }
}

TEST_F(LanMessages, HeadingThatIsNoNumberKeepsTheShipsOwn) {
  ships.assign(2, Ship{});
  ships[1].heading = 135;
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    // A NaN or infinite heading is dropped while the position in the same pose is still applied.
    applyPose(1, Pose{5, 6, bad, 0, 0});
    EXPECT_EQ(ships[1].heading, 135);
    EXPECT_EQ(ships[1].x, 5);
  }
  applyPose(1, Pose{5, 6, 200.25f, 0, 0});
  EXPECT_EQ(ships[1].heading, 200.25);
}

}  // namespace
