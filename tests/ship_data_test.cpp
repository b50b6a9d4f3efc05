// The ship data and settings file through real files in a temp folder;
// the settings window part needs an X display (FLTK).
#include "files/ship_data.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "menu/settings.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Collects the names of shipClasses in table order, so a test can check the whole set of read
// classes, and their order, with one comparison.
std::vector<std::string> classNames() {
  std::vector<std::string> names;
  for (const ShipClass& shipClass : shipClasses) names.push_back(shipClass.name);
  return names;
}

// Each test works in a fresh TempDir with the game state reset. useFile writes raw bytes as the
// file dataFileName names, and file() reads it back unchanged, so tests can check line ends and
// spacing exactly.
struct ShipData : ::testing::Test {
  TempDir dir;
  void SetUp() override { resetGameState(); }
  void useFile(const std::string& bytes) { writeFile(dataFileName, bytes); }
  void useFixture(const std::string& name) { useFile(readFile(testDataDir() + "/" + name)); }
  std::string file() { return readFile(dataFileName); }
};

// The fixture holds both the settings group and two class groups. readSettings and readShipClasses
// each read the same file on their own.
TEST_F(ShipData, ReadsClassesAndSettingsOfTheDeliveredForm) {
  useFixture("prefs_ships.ini");
  readSettings();
  EXPECT_EQ(soundVolume, 40);
  EXPECT_EQ(p1Device, 2);
  EXPECT_EQ(p1KeySet, 2);
  EXPECT_EQ(p1Joystick, 2);
  EXPECT_EQ(p2Device, 1);
  EXPECT_EQ(p2KeySet, 1);
  EXPECT_EQ(p2Joystick, 1);
  readShipClasses();
  // Classes come out in the order their groups appear in the file.
  ASSERT_EQ(classNames(), (std::vector<std::string>{"Fregatte", "Brigg"}));
  const ShipClass& fregatte = shipClasses[0];
  // Decimal values that binary floats can't hold exactly use EXPECT_FLOAT_EQ. Values such as 12
  // and 4.5 are exact, so plain equality is used for them.
  EXPECT_FLOAT_EQ(fregatte.Beschleunigung, 0.05f);
  EXPECT_EQ(fregatte.Health, 12.0f);
  EXPECT_EQ(fregatte.Kanonenanzahl, 20.0f);
  EXPECT_FLOAT_EQ(fregatte.Manövrierbarkeit, 1.2f);
  EXPECT_EQ(fregatte.Schaden, 3.0f);
  EXPECT_EQ(fregatte.Schusstempo, 40.0f);
  EXPECT_EQ(fregatte.Topspeed, 4.5f);
  EXPECT_FLOAT_EQ(fregatte.Nachladezeit, 0.15f);
  EXPECT_EQ(fregatte.Reichweite, 700);
  EXPECT_EQ(shipClasses[1].Kanonenanzahl, 2.0f);
  EXPECT_FLOAT_EQ(shipClasses[1].Nachladezeit, 0.2f);
  EXPECT_EQ(shipClasses[1].Reichweite, 650);
}

// Only the cannon counts change. The whole output must match the rewritten fixture byte for byte,
// so that fixture fixes the key order, the spacing and the line ends of the written form.
TEST_F(ShipData, WriteShipClassesRewritesInTheWrittenForm) {
  useFixture("prefs_ships.ini");
  readShipClasses();
  ASSERT_EQ(shipClasses.size(), 2u);
  shipClasses[0].Kanonenanzahl = 3.5f;
  shipClasses[1].Kanonenanzahl = 2.5f;
  writeShipClasses();
  EXPECT_EQ(file(), readFile(testDataDir() + "/prefs_ships_rewritten.ini"));
}

// Exclusion matches the group names only as spelled exactly. In the second case the lower-case and
// upper-case groups become classes, while the exactly spelled settings group does not.
TEST_F(ShipData, ClassGroupSelection) {
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::string> classes;
  };
  const std::vector<Case> cases = {
      {"only the settings and highscore groups",
       "[Einstellungen]\nP1_Keyboard=2\n[Highscore]\n",
       {}},
      {"exclusion respects letter case",
       "[einstellungen]\nHealth=5\n[HIGHSCORE]\n[Einstellungen]\n",
       {"einstellungen", "HIGHSCORE"}},
      {"names differing only in case are two classes", "[Kogge]\n[KOGGE]\n", {"Kogge", "KOGGE"}},
      {"names with path characters are kept", "[../Data/x]\n[a/b]\n", {"../Data/x", "a/b"}},
  };
  for (const Case& c : cases) {
    useFile(c.file);
    // Three blank entries are put in first; the expected lists show that reading replaces the
    // table instead of appending to it.
    shipClasses.assign(3, ShipClass{});
    readShipClasses();
    EXPECT_EQ(classNames(), c.classes) << c.what;
  }
}

TEST_F(ShipData, SettingsLookupIgnoresCaseAndTakesTheFirstGroup) {
  // Two groups match the settings name when case is ignored. The volume 9 comes from the first
  // one, and the later 3 is never used.
  useFile("[einstellungen]\nLautst\xE4rke=9\n[Einstellungen]\nLautst\xE4rke=3\n");
  readSettings();
  EXPECT_EQ(soundVolume, 9);
  // This file starts with a UTF-8 byte order mark and spells the group and the key in other letter
  // cases; the lookup still finds them.
  useFile("\xEF\xBB\xBF[EINSTELLUNGEN]\nlautSTärke=300\nP2_Keyboard=abc\n");
  readSettings();
  // 300 is kept in 8 bits, so 300 - 256 = 44.
  EXPECT_EQ(soundVolume, 300 - 256) << "the volume keeps its low 8 bits";
  EXPECT_EQ(p2KeySet, 0) << "not a number reads as 0";
  // P2_Joystick is absent from this file, so it keeps its default of 2.
  EXPECT_EQ(p2Joystick, 2);
}

// Classes whose names differ only by case are read as two entries. When they are written, both go
// into the first group matched without regard to case, so [Kogge] ends up with the second class's
// Health of 2.
TEST_F(ShipData, ClassesWrittenTwiceByCaseGoIntoTheFirstGroup) {
  useFile("[Kogge]\nHealth=1\n[KOGGE]\nHealth=2\n");
  readShipClasses();
  ASSERT_EQ(shipClasses.size(), 2u);
  EXPECT_EQ(shipClasses[0].Health, 1.0f);
  EXPECT_EQ(shipClasses[1].Health, 2.0f);
  writeShipClasses();
  std::string written = file();
  // Written lines take the form "key = value" with CRLF line ends, even though the input used
  // "key=value" and LF.
  EXPECT_NE(written.find("[Kogge]\r\nHealth = 2\r\n"), std::string::npos) << written;
  EXPECT_EQ(written.substr(written.find("[KOGGE]")), "[KOGGE]\r\nHealth = 2\r\n");
}

// The fresh temp folder has no data file at all.
TEST_F(ShipData, MissingFileGivesDefaultsAndCreatesNothing) {
  // Each of these is set to a value that is not its default, to show that readSettings overwrites
  // it instead of leaving it.
  p1Device = p1KeySet = p1Joystick = p2Device = p2KeySet = p2Joystick = 9;
  soundVolume = 99;
  readSettings();
  EXPECT_EQ(soundVolume, 5);
  EXPECT_EQ(p1Device, 1);
  EXPECT_EQ(p1KeySet, 1);
  EXPECT_EQ(p1Joystick, 1);
  EXPECT_EQ(p2Device, 1);
  EXPECT_EQ(p2KeySet, 2);
  EXPECT_EQ(p2Joystick, 2);
  // With no file, readShipClasses leaves the existing table alone, so the Reichweite of 9 set here
  // survives.
  shipClasses.assign(1, ShipClass{"Kogge", 1, 2, 3, 4, 5, 6, 7, 8, 9});
  readShipClasses();
  ASSERT_EQ(shipClasses.size(), 1u);
  EXPECT_EQ(shipClasses[0].Reichweite, 9);
  writeShipClasses();
  writeSettings();
  // stat fails when neither write has created the file.
  struct stat info {};
  EXPECT_NE(stat(dataFileName, &info), 0);
  EXPECT_EQ(soundVolume, 5);
}

// The file has no settings group yet. writeSettings appends one with the default values after the
// existing groups, and rewrites the class group in the written form.
TEST_F(ShipData, WriteSettingsAddsTheGroupAtTheEnd) {
  useFile("[Kogge]\nHealth=1\n");
  readSettings();
  writeSettings();
  EXPECT_EQ(
      file(),
      "[Kogge]\r\nHealth = 1\r\n[Einstellungen]\r\nLautst\xE4rke = 5\r\nP1_JoystickOrKey = 1\r\n"
      "P1_Keyboard = 1\r\nP1_Joystick = 1\r\nP2_JoystickOrKey = 1\r\nP2_Keyboard = 2\r\n"
      "P2_Joystick = 2\r\n");
}

// With window 4 open, readSettings copies the file's values into the window's states. The volume
// of 40 shows up as state 89, and writeSettings later takes state 89's 63 back into soundVolume.
TEST_F(ShipData, SettingsWindowShowsAndTakesBackTheValues) {
  useFixture("prefs_ships.ini");
  openSettings();
  ASSERT_TRUE(windowExists(4));
  readSettings();
  EXPECT_EQ(getState(89), 40);
  EXPECT_EQ(getState(96), 0);
  EXPECT_EQ(getState(97), 1);
  EXPECT_EQ(getState(100), 1);
  EXPECT_EQ(getState(101), 1);
  EXPECT_EQ(getState(98), 1);
  EXPECT_EQ(getState(99), 0);
  EXPECT_EQ(getState(102), 0);
  EXPECT_EQ(getState(103), 0);

  setState(89, 63);
  setState(96, 1);
  setState(99, 1);
  setState(102, 1);
  setState(103, 1);
  writeSettings();
  EXPECT_EQ(soundVolume, 63);
  EXPECT_EQ(p1Device, 1);
  EXPECT_EQ(p2Device, 2);
  EXPECT_EQ(p2KeySet, 2);
  EXPECT_EQ(p2Joystick, 2);
  // The window is closed and the globals are cleared, so the values that readSettings brings back
  // can only have come from the file on disk.
  closeWindow(4);
  soundVolume = 0;
  p2Device = 0;
  readSettings();
  EXPECT_EQ(soundVolume, 63);
  // p1KeySet was not touched through the window, so it keeps the fixture's 2.
  EXPECT_EQ(p1KeySet, 2);
  EXPECT_EQ(p2Device, 2);
  EXPECT_NE(file().find("[Einstellungen]\r\nLautst\xE4rke = 63\r\nP1_JoystickOrKey = 1\r\n"),
            std::string::npos);
}

}  // namespace
