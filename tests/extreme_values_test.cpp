// Extreme values from everywhere outside numbers come from: every field of
// the ships, the classes, the cannonballs and the effects, the LAN messages
// over real loopback sockets both ways, the data file and the ship
// editor's fields. Each case plays a busy Deathmatch of 200 frames through
// the real frame loop, drawn into our own frame, and the match must go on
// and end when the player leaves it. Cases play side by side, one in each
// ship, class, ball or effect of a match; a field whose type narrows two
// values to the same stored one plays that case once.
#include <gtest/gtest.h>

#include <chrono>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "files/ship_data.h"
#include "game/embedded.h"
#include "game/match.h"
#include "game/menu_loop.h"
#include "lan/lan.h"
#include "lan/messages.h"
#include "menu/main_menu.h"
#include "platform/network/network.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/sound/sound.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "sim/ships.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

constexpr int framesPerCase = 200;

// One field of a record: sets the stored form of a value, and gives that
// form's bytes (empty when the type has none) so that equal ones are
// played once.
template <class Record>
struct Field {
  const char* name;
  std::function<void(Record&, double)> set;
  std::function<std::string(double)> stored;
};

template <class Record, class T>
Field<Record> field(const char* name, T Record::*member) {
  return {name,
          [member](Record& r, double v) { narrowed(v, r.*member); },
          [](double v) {
            T value{};
            if (!narrowed(v, value)) return std::string();
            return std::string(reinterpret_cast<const char*>(&value), sizeof value);
          }};
}

template <class Record>
bool firstOfItsKind(const Field<Record>& f, double v, std::set<std::string>& seen) {
  std::string bytes = f.stored(v);
  return !bytes.empty() && seen.insert(bytes).second;
}

const std::vector<Field<Ship>> shipFields = {
    field("x", &Ship::x), field("y", &Ship::y), field("speed", &Ship::speed),
    field("heading", &Ship::heading), field("targetBearing", &Ship::targetBearing),
    field("health", &Ship::health), field("sunk", &Ship::sunk),
    field("loadedLeft", &Ship::loadedLeft), field("loadedRight", &Ship::loadedRight),
    field("cooldownLeft", &Ship::cooldownLeft), field("cooldownRight", &Ship::cooldownRight),
    field("keyForward", &Ship::keyForward), field("keyBrake", &Ship::keyBrake),
    field("keyLeft", &Ship::keyLeft), field("keyRight", &Ship::keyRight),
    field("keyFireLeft", &Ship::keyFireLeft), field("keyFireRight", &Ship::keyFireRight),
    field("circle1X", &Ship::circle1X), field("circle1Y", &Ship::circle1Y),
    field("circle2X", &Ship::circle2X), field("circle2Y", &Ship::circle2Y),
    field("circle3X", &Ship::circle3X), field("circle3Y", &Ship::circle3Y),
    field("classIndex", &Ship::classIndex), field("burnSprite", &Ship::burnSprite),
    field("burnTimer", &Ship::burnTimer), field("sinkCounter", &Ship::sinkCounter),
    field("shipPicture", &Ship::shipPicture), field("shipSprite", &Ship::shipSprite),
    field("burnSpriteA", &Ship::burnSpriteA), field("burnSpriteB", &Ship::burnSpriteB),
    field("wantFireLeft", &Ship::wantFireLeft), field("wantFireRight", &Ship::wantFireRight),
    field("holdLeft", &Ship::holdLeft), field("holdRight", &Ship::holdRight),
    field("controlKind", &Ship::controlKind), field("joystickIndex", &Ship::joystickIndex),
};

const std::vector<Field<ShipClass>> classFields = {
    field("Beschleunigung", &ShipClass::Beschleunigung), field("Topspeed", &ShipClass::Topspeed),
    field("Health", &ShipClass::Health), field("Schusstempo", &ShipClass::Schusstempo),
    field("Kanonenanzahl", &ShipClass::Kanonenanzahl), field("Nachladezeit", &ShipClass::Nachladezeit),
    field("Schaden", &ShipClass::Schaden), field("Manövrierbarkeit", &ShipClass::Manövrierbarkeit),
    field("Reichweite", &ShipClass::Reichweite),
};

const std::vector<Field<Shot>> shotFields = {
    field("x", &Shot::x), field("y", &Shot::y), field("startX", &Shot::startX),
    field("startY", &Shot::startY), field("speed", &Shot::speed), field("heading", &Shot::heading),
    field("travelled", &Shot::travelled), field("owner", &Shot::owner),
};

const std::vector<Field<Effect>> effectFields = {
    field("x", &Effect::x), field("y", &Effect::y), field("life", &Effect::life)};

// Values are laid in anew every 50 frames: motion, the field wrap and the
// refit would soon take most of them away again.
bool refreshed(int frame) { return frame % 50 == 0; }

// A cannonball in flight from the player towards ship 3, and an effect on
// the sea in view.
Shot ordinaryShot() { return Shot{460, 120, 460, 120, 7, 90, 0, 0}; }
Effect ordinaryEffect() { return Effect{500, 300, 150}; }

// Ships in a match: seven at the Deathmatch places, two more where the
// match leaves them. Each carries a case of its own.
constexpr int lanes = 9;

// One field given one value.
template <class Record>
struct Case {
  const Field<Record>* field;
  const ExtremeValue* value;
  void layInto(Record& r) const { field->set(r, value->value); }
};

template <class Record>
std::string describe(const std::vector<Case<Record>>& group) {
  std::string text;
  for (size_t k = 0; k < group.size(); k++)
    text += (k ? "; " : "") + std::to_string(k) + ": " + group[k].field->name + " = " +
            group[k].value->name;
  return text;
}

// Every field with every value its type can hold apart, in groups of at
// most `width` cases: the cases of a group play side by side in one match,
// each in a record of its own.
template <class Record>
std::vector<std::vector<Case<Record>>> groupsOf(const std::vector<Field<Record>>& fields,
                                                size_t width) {
  std::vector<std::vector<Case<Record>>> groups(1);
  for (const Field<Record>& f : fields) {
    std::set<std::string> seen;
    for (const ExtremeValue& e : extremeValues) {
      if (!firstOfItsKind(f, e.value, seen)) continue;
      if (groups.back().size() == width) groups.emplace_back();
      groups.back().push_back({&f, &e});
    }
  }
  return groups;
}

// A data folder of the game's pictures and a frigate picture for each of
// nine classes, so that one file holds a case in each class key.
const char* const pictured[] = {"Klasse 1", "Klasse 2", "Klasse 3", "Klasse 4", "Klasse 5",
                                "Klasse 6", "Klasse 7", "Klasse 8", "Klasse 9"};
constexpr int classLanes = 9;

void linkDataWithNineClasses() {
  namespace fs = std::filesystem;
  fs::remove("Data");
  fs::create_directory("Data");
  for (const fs::directory_entry& entry : fs::directory_iterator(gameDir() + "/Data"))
    fs::create_symlink(entry.path(), fs::path("Data") / entry.path().filename());
  for (const char* name : pictured)
    fs::create_symlink(gameDir() + "/Data/Fregatte.bmp", std::string("Data/") + name + ".bmp");
}

struct ExtremeValues : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    resetGameState();
    startMatchServices();
    linkDataWithNineClasses();
    useManualClock(true);
    seedRandom(18);
  }
  void TearDown() override { useManualClock(false); }
};

// Ship k carries case k.
TEST_F(ExtremeValues, EveryShipFieldOfEveryShip) {
  for (const auto& group : groupsOf(shipFields, lanes)) {
    SCOPED_TRACE(describe(group));
    resetGameState();
    openBusyMatch({frigateClass()}, lanes);
    bool played = playThenLeave(framesPerCase, [&](int frame) {
      if (!refreshed(frame)) return;
      for (size_t k = 0; k < group.size(); k++) group[k].layInto(ships[k]);
    });
    if (!played) return;
  }
}

// Ship k sails class k, which carries case k from the start: the refit
// takes its Health and Kanonenanzahl too.
TEST_F(ExtremeValues, EveryClassField) {
  for (const auto& group : groupsOf(classFields, lanes)) {
    SCOPED_TRACE(describe(group));
    resetGameState();
    std::vector<ShipClass> classes(group.size(), frigateClass());
    for (size_t k = 0; k < group.size(); k++) group[k].layInto(classes[k]);
    openBusyMatch(classes, lanes);
    if (!playThenLeave(framesPerCase, [](int) {})) return;
  }
}

// Every case in one match: each is a cannonball of its own, fired anew
// every 10 frames.
TEST_F(ExtremeValues, EveryCannonballField) {
  const std::vector<Case<Shot>> all = groupsOf(shotFields, SIZE_MAX)[0];
  SCOPED_TRACE(describe(all));
  openBusyMatch({frigateClass()}, lanes);
  playThenLeave(framesPerCase, [&](int frame) {
    if (frame % 10 != 0) return;
    for (const Case<Shot>& c : all) {
      Shot shot = ordinaryShot();
      c.layInto(shot);
      shots.push_back(shot);
    }
  });
}

TEST_F(ExtremeValues, EveryEffectFieldOfWakesAndHits) {
  const std::vector<Case<Effect>> all = groupsOf(effectFields, SIZE_MAX)[0];
  SCOPED_TRACE(describe(all));
  openBusyMatch({frigateClass()}, lanes);
  playThenLeave(framesPerCase, [&](int frame) {
    if (frame % 10 != 0) return;
    for (const Case<Effect>& c : all) {
      Effect effect = ordinaryEffect();
      c.layInto(effect);
      waterEffects.push_back(effect);
      hitEffects.push_back(effect);
    }
  });
}

// --- LAN -----------------------------------------------------------------

struct WirePose {
  int32_t x, y;
  float heading;
  int32_t fireLeft, fireRight;
};

const std::vector<Field<WirePose>> poseFields = {
    field("x", &WirePose::x), field("y", &WirePose::y), field("heading", &WirePose::heading),
    field("fireLeft", &WirePose::fireLeft), field("fireRight", &WirePose::fireRight)};

WirePose ordinaryPose() { return WirePose{700, 500, 90, 0, 0}; }

void putPose(uint8_t* at, const WirePose& pose) {
  std::memcpy(at, &pose.x, 4);  // little-endian, as on the wire
  std::memcpy(at + 4, &pose.y, 4);
  std::memcpy(at + 8, &pose.heading, 4);
  std::memcpy(at + 12, &pose.fireLeft, 4);
  std::memcpy(at + 16, &pose.fireRight, 4);
}

// The client's ship 1.
void clientMessage(Message m, const WirePose& pose) {
  std::memset(m, 0, messageSize);
  putPose(m, pose);
}

// A state of the server's ship 0, then ships 2 to 4: one pose each.
constexpr int posesInAState = 4;

void stateMessage(Message m, const std::vector<WirePose>& poses) {
  std::memset(m, 0, messageSize);
  for (size_t k = 0; k < poses.size() && k < posesInAState; k++)
    putPose(m + (k == 0 ? 1 : 1 + 20 * k), poses[k]);
}

struct LanPeers : ExtremeValues {
  void SetUp() override {
    ExtremeValues::SetUp();
    startNetwork();
  }
  void TearDown() override {
    stopNetwork();
    ExtremeValues::TearDown();
  }

  // The game hosts; the hostile client sends its ship every frame.
  void hostAgainst(const WirePose& pose) {
    resetGameState();
    ASSERT_NE(openServer(lanPort), 0);
    int peer = connectTo("127.0.0.1", lanPort);
    ASSERT_NE(peer, 0);
    netRole = 1;
    ASSERT_TRUE(eventually([] {
      pollLanServer();
      return clientConnected == 1;
    }));
    openBusyMatch({frigateClass()}, lanes);
    Message m;
    clientMessage(m, pose);
    sendBytes(peer, m, messageSize);
    ASSERT_TRUE(eventually([] { return bufferedBytes(clientConnection) >= messageSize; }));
    playThenLeave(framesPerCase, [&](int) { sendBytes(peer, m, messageSize); });
    closeConnection(peer);
    closeServer();
  }

  // The game joined a hostile server, which sends states every frame.
  void joinAgainst(const std::vector<WirePose>& poses) {
    resetGameState();
    ASSERT_NE(openServer(lanPort), 0);
    int joined = connectTo("127.0.0.1", lanPort);
    ASSERT_NE(joined, 0);
    int hostile = 0;
    ASSERT_TRUE(eventually([&] {
      if (serverEvent() == netConnected) hostile = eventConnection();
      return hostile != 0;
    }));
    netRole = 2;
    serverConnection = joined;
    openBusyMatch({frigateClass()}, lanes);
    Message m;
    stateMessage(m, poses);
    sendBytes(hostile, m, messageSize);
    ASSERT_TRUE(eventually([] { return bufferedBytes(serverConnection) >= messageSize; }));
    playThenLeave(framesPerCase, [&](int) { sendBytes(hostile, m, messageSize); });
    if (serverConnection != 0) closeConnection(serverConnection);
    serverConnection = 0;
    closeServer();
  }
};

TEST_F(LanPeers, AHostileClientSendsEveryPoseFieldToTheHost) {
  for (const auto& group : groupsOf(poseFields, 1)) {
    SCOPED_TRACE(describe(group));
    WirePose pose = ordinaryPose();
    group[0].layInto(pose);
    hostAgainst(pose);
    if (HasFatalFailure()) return;
  }
}

// The two messages that once ended a hosted match at once.
TEST_F(LanPeers, TheTwoClientShipsThatOnceCrashedTheHost) {
  const float nan = std::nanf("");
  for (const WirePose& pose : {WirePose{INT_MAX, INT_MIN, nan, 0, 0},
                               WirePose{INT_MIN, INT_MAX, 3e38f, 0, 0}}) {
    SCOPED_TRACE(std::to_string(pose.x) + ", " + std::to_string(pose.y));
    hostAgainst(pose);
    if (HasFatalFailure()) return;
  }
}

// Ship 0 and ships 2 to 4 each carry a case.
TEST_F(LanPeers, AHostileServerSendsEveryPoseFieldToItsClient) {
  for (const auto& group : groupsOf(poseFields, posesInAState)) {
    SCOPED_TRACE(describe(group));
    std::vector<WirePose> poses(group.size(), ordinaryPose());
    for (size_t k = 0; k < group.size(); k++) group[k].layInto(poses[k]);
    joinAgainst(poses);
    if (HasFatalFailure()) return;
  }
}

// --- The data file and the ship editor -------------------------------------

const char* const classKeys[] = {"Beschleunigung", "Topspeed",  "Health",
                                 "Schusstempo",    "Kanonenanzahl", "Nachladezeit",
                                 "Schaden",        "Man\xF6vrierbarkeit", "Reichweite"};
constexpr int keyCount = 9;
static_assert(classLanes == keyCount, "one class for each key");
// The editor's field of each of classKeys.
const int fieldOfKey[keyCount] = {118, 121, 119, 120, 122, 125, 123, 124, 126};

// Texts beyond the table's: one past INT_MAX, past 64 bits, and a speed
// that sends a ship far beyond INT_MIN in one frame.
std::vector<std::string> extremeTexts() {
  std::vector<std::string> texts;
  for (const ExtremeValue& e : extremeValues) texts.push_back(e.text);
  for (const char* more : {"2147483648", "99999999999999999999", "-1e20"}) texts.push_back(more);
  return texts;
}

// Classes of frigate values, class k with classKeys[k] = text; an empty
// text leaves every value ordinary.
std::string classFile(const std::string& text) {
  const char* const values[keyCount] = {"0.05", "3", "100", "10", "10", "0.15", "10", "1.5", "700"};
  std::string file;
  for (int k = 0; k < classLanes; k++) {
    file += "[" + std::string(pictured[k]) + "]\n";
    for (int key = 0; key < keyCount; key++)
      file += std::string(classKeys[key]) + "=" + (key == k && !text.empty() ? text : values[key]) + "\n";
  }
  return file;
}

std::string describeFile(const std::string& text) {
  std::string out;
  for (int k = 0; k < classLanes; k++)
    out += std::string(pictured[k]) + ": " + classKeys[k] + "=" + text + "; ";
  return out;
}

// The player settings bind the controls: devices, then key sets and
// joysticks far out of range steer nothing, and the match goes on.
TEST_F(ExtremeValues, EverySettingOfTheDataFile) {
  const std::vector<std::vector<const char*>> keyGroups = {
      {"P1_JoystickOrKey", "P2_JoystickOrKey"},
      {"P1_Keyboard", "P1_Joystick", "P2_Keyboard", "P2_Joystick"}};
  for (const char* text : {"-2147483648", "2147483647", "99999999999999999999"})
    for (const auto& keys : keyGroups) {
      std::string settings = "[Einstellungen]\n";
      for (const char* key : keys) settings += std::string(key) + "=" + text + "\n";
      SCOPED_TRACE(settings);
      resetGameState();
      writeFile(dataFileName, settings + classFile(""));
      readSettings();
      readShipClasses();
      int32_t devices[] = {p1Device, p1KeySet, p1Joystick, p2Device, p2KeySet, p2Joystick};
      openBusyMatch(shipClasses, lanes);
      // Bound anew with the file's settings, which the one-on-one set-up replaced.
      p1Device = devices[0], p1KeySet = devices[1], p1Joystick = devices[2];
      p2Device = devices[3], p2KeySet = devices[4], p2Joystick = devices[5];
      prepareShips();
      ships[3].x = 400;
      if (!playThenLeave(framesPerCase, [](int) {})) return;
    }
}

// "Lautst\xE4rke" holds any number: every shot and hit of a busy match plays
// at it, with sound on (SDL's dummy driver), and nothing breaks.
TEST_F(ExtremeValues, TheVolumeOfTheDataFileWithSoundOn) {
  ASSERT_EQ(initSound(), 1);
  ASSERT_EQ(loadSoundFromMemory(shotSound, shotSoundWav, shotSoundWavSize), 1);
  ASSERT_EQ(loadSoundFromMemory(hitSound, hitSoundWav, hitSoundWavSize), 1);
  for (const char* text : {"-2147483648", "2147483647", "99999999999999999999", "-1", "101", "127",
                           "128", "255", "-129", "nan", "1e300", "-1e300"}) {
    SCOPED_TRACE(std::string("Lautst\xE4rke=") + text);
    resetGameState();
    writeFile(dataFileName, std::string("[Einstellungen]\nLautst\xE4rke=") + text + "\n" + classFile(""));
    readSettings();
    readShipClasses();
    openBusyMatch(shipClasses, lanes);
    soundAvailable = 1;
    int shots = soundPlayCount(shotSound);
    bool left = playThenLeave(framesPerCase, [](int) {});
    soundAvailable = 0;
    EXPECT_GT(soundPlayCount(shotSound), shots) << "volume " << int(soundVolume);
    if (!left) break;
  }
  stopSound();
}

// The numbers of each class as the data file's reader gave them.
void expectSameNumbers(const std::vector<ShipClass>& got, const std::vector<ShipClass>& read,
                       const char* how) {
  ASSERT_EQ(got.size(), read.size());
  const size_t numbers = offsetof(ShipClass, Reichweite) + sizeof(int32_t) -
                         offsetof(ShipClass, Beschleunigung);
  for (size_t k = 0; k < got.size(); k++)
    EXPECT_EQ(std::memcmp(&got[k].Beschleunigung, &read[k].Beschleunigung, numbers), 0)
        << pictured[k] << " " << how << " as the data file reads it: Beschleunigung "
        << got[k].Beschleunigung << " / " << read[k].Beschleunigung << ", Health "
        << got[k].Health << " / " << read[k].Health << ", Reichweite " << got[k].Reichweite
        << " / " << read[k].Reichweite;
}

void menuPasses() {
  for (int i = 0; i < 3; i++) runMenuPass();
}

// Each text in each class key, read from the data file, and typed into
// the real editor: the main menu's "Schiffseditor", each class chosen in
// its list and one field typed, then "Speichern". The editor must make of
// a text what the file's reader makes of it, and the saved file plays a
// match, as every later match would.
TEST_F(ExtremeValues, EveryClassKeyOfTheDataFileAndTheEditor) {
  fontSmall = loadFont(1, "Arial", 12, 0);
  decodeImageFromMemory(0, menuPictureJpeg, menuPictureJpegSize);
  menuPicture = 0;
  scriptMessageBoxes({});
  startMenu();
  menuPasses();
  for (const std::string& text : extremeTexts()) {
    SCOPED_TRACE(describeFile(text));
    writeFile(dataFileName, classFile(text));
    readShipClasses();
    ASSERT_EQ(shipClasses.size(), static_cast<size_t>(classLanes));
    const std::vector<ShipClass> fromFile = shipClasses;

    writeFile(dataFileName, classFile(""));
    simulateUserEvent(3);  // "Schiffseditor"
    menuPasses();
    ASSERT_TRUE(windowExists(2));
    for (int k = 0; k < classLanes; k++) {
      setState(107, k);
      simulateUserEvent(107);
      menuPasses();
      int field = fieldOfKey[k];
      setText(field, text);
      simulateUserEvent(field);
      menuPasses();
    }
    expectSameNumbers(shipClasses, fromFile, "typed in the editor");
    simulateUserEvent(127);  // "Speichern"
    menuPasses();
    ASSERT_FALSE(windowExists(2));

    shipClasses.clear();
    readShipClasses();
    expectSameNumbers(shipClasses, fromFile, "saved by the editor");
    openBusyMatch(shipClasses, lanes);
    if (!playThenLeave(framesPerCase, [](int) {})) break;
  }
  closeAllWindows();
}

}  // namespace
