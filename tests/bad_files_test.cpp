// Damaged and hostile data and highscore files: each gives a defined
// result, and "Speichern" leaves the file on disk either as it was or
// wholly rewritten, never half. Big files are made here, at run time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "files/highscores.h"
#include "files/ship_data.h"
#include "game/assets.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/store/prefs.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

using namespace std::string_literals;

// Names the result a case expects on disk after saving: untouched means the file's bytes must
// equal the snapshot taken before the save, and whole means reading the file back gives the values
// that were just written.
enum Disk { untouched, whole };

// The seed is fixed at 99, so every run makes the same bytes. Each char is the low 8 bits of one
// Mersenne Twister draw; the cases ask for 64 << 10 = 65536 of them.
std::string randomBytes(size_t size) {
  std::mt19937 pick(99);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(pick() & 0xFF);
  return out;
}

// A small valid file followed by 50 MB of long comment lines.
std::string fiftyMegabytes() {
  std::string out = "[Einstellungen]\nLautst\xE4rke=40\n[Brigg]\nHealth=30\n";
  // Each comment line is ';', then 1 << 20 = 1048576 'k' and a newline, so 1048578 bytes. The loop
  // appends until the total reaches 50u << 20 = 52428800 bytes, about 50 lines. The settings and
  // class lines come first, and the expected volume 40 and Health 30 show they are still read.
  const std::string line = ";" + std::string(1 << 20, 'k') + "\n";
  while (out.size() < (50u << 20)) out += line;
  return out;
}

// Beyond the store's limit of 64 MB: a sparse file of NUL bytes.
void makeSparse(const char* name, off_t size) {
  // writeFile with no content leaves an empty file. truncate then extends it to size, and the new
  // bytes read as zeros without being written. The cases pass (64 << 20) + 1 = 67108865, one byte
  // past 64 MiB.
  writeFile(name, "");
  ASSERT_EQ(truncate(name, size), 0);
}

// Writes fail once the file would grow beyond limit bytes, as on a full disk.
struct FileSizeLimit {
  rlimit old{};
  explicit FileSizeLimit(rlim_t limit) {
    // SIGXFSZ is ignored so that a write past the limit fails with an error instead of ending the
    // test process.
    signal(SIGXFSZ, SIG_IGN);
    // The previous limit is kept in old so the destructor can put it back when the scope ends.
    // Only the soft limit, rlim_cur, is lowered.
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = limit;
    setrlimit(RLIMIT_FSIZE, &small);
  }
  ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old); }
};

// Holds the seven settings globals in one fixed order. asList turns them into a vector, so a
// single EXPECT_EQ compares and prints all seven at once.
struct Settings {
  int volume, p1Device, p1KeySet, p1Joystick, p2Device, p2KeySet, p2Joystick;
};

Settings currentSettings() {
  return {soundVolume, p1Device, p1KeySet, p1Joystick, p2Device, p2KeySet, p2Joystick};
}

std::vector<int> asList(const Settings& s) {
  return {s.volume, s.p1Device, s.p1KeySet, s.p1Joystick, s.p2Device, s.p2KeySet, s.p2Joystick};
}

// The settings expected after reading a file that sets none of them: volume 5, player 1 device,
// key set and joystick 1, 1, 1, and player 2 1, 2, 2.
const Settings defaults{5, 1, 1, 1, 1, 2, 2};

// Gives class names in list order. Comparing the names before a save with those after reading back
// checks both the classes and their order.
std::vector<std::string> classNames() {
  std::vector<std::string> names;
  for (const ShipClass& c : shipClasses) names.push_back(c.name);
  return names;
}

struct DataCase {
  const char* what;
  std::function<std::string()> content;  // nullptr: made by prepare
  Settings settings;
  // A value of -1 skips the count check. The binary case uses it because random bytes make an
  // unknown number of classes.
  int classes;  // -1: any number
  std::function<void()> check;  // more about the classes read
  Disk onSave;
  std::function<void()> prepare = nullptr;
  // When set, writes during the save are limited to 100000 bytes. The case's content is over
  // 200000 bytes, so the rewrite cannot be completed.
  bool fullDisk = false;
};

// The volume 300 is expected back as 44, which is 300 − 256. 99999999999 saturates to INT_MAX,
// while -1, 0 and 7 are kept as they are. The class values go past both the int and the float
// ranges.
const std::string rangeFile =
    "[Einstellungen]\nLautst\xE4rke=300\nP1_JoystickOrKey=7\nP1_Keyboard=-1\nP1_Joystick=0\n"
    "P2_JoystickOrKey=2147483647\nP2_Keyboard=-2147483648\nP2_Joystick=99999999999\n"
    "[Extrem]\nReichweite=2147483647\nSchusstempo=0\nHealth=0\nBeschleunigung=nan\n"
    "Topspeed=inf\nSchaden=1e999\nMan\xF6vrierbarkeit=-inf\nKanonenanzahl=2147483647\n"
    "Nachladezeit=-1e999\n";

struct BadDataFiles : ::testing::Test {
  TempDir dir;
  // Resets all global game state, so no case starts with settings or classes left over from an
  // earlier test.
  void SetUp() override { resetGameState(); }
};

TEST_F(BadDataFiles, EachGivesADefinedResultAndSavesWholeOrNotAtAll) {
  const std::vector<DataCase> cases = {
      {"empty", [] { return std::string(); }, defaults, 0, nullptr, whole},
      {"binary", [] { return randomBytes(64 << 10); }, defaults, -1, nullptr, whole},
      {"50 MB", fiftyMegabytes, {40, 1, 1, 1, 1, 2, 2}, 1,
       [] { EXPECT_EQ(shipClasses[0].Health, 30.0f); }, whole},
      {"over 64 MB is refused", nullptr, defaults, 1,
       [] { EXPECT_EQ(shipClasses[0].name, "Vorher") << "the list stays as it was"; }, untouched,
       [] { makeSparse(dataFileName, (64 << 20) + 1); }},
      {"one 10 MB line as class name",
       [] { return "[" + std::string(10 << 20, 'x') + "]\nHealth=5\n"; }, defaults, 1,
       [] {
         // The name keeps its full 10 << 20 = 10485760 bytes and is not cut to some shorter
         // length.
         EXPECT_EQ(shipClasses[0].name.size(), 10u << 20);
         EXPECT_EQ(shipClasses[0].Health, 5.0f);
       },
       whole},
      {"one 10 MB line as value",
       [] { return "[Brigg]\nReichweite=" + std::string(10 << 20, '9') + "\nHealth=4\n"; },
       defaults, 1,
       [] {
         // Ten million '9' digits saturate at INT_MAX instead of wrapping. The Health line after
         // the long value is still read.
         EXPECT_EQ(shipClasses[0].Reichweite, INT_MAX);
         EXPECT_EQ(shipClasses[0].Health, 4.0f);
       },
       whole},
      {"missing ]", [] { return "[Einstellungen\nLautst\xE4rke=40\n[Brigg\nHealth=7"; },
       {40, 1, 1, 1, 1, 2, 2}, 1,
       [] {
         // A header with no ']' still names its class up to the end of the line, and "Health=7"
         // counts even though the file has no final newline.
         EXPECT_EQ(shipClasses[0].name, "Brigg");
         EXPECT_EQ(shipClasses[0].Health, 7.0f);
       },
       whole},
      {"keys without =", [] { return "[Brigg]\nHealth 50\nReichweite\n=12\n"; }, defaults, 1,
       [] {
         // "Health 50" has no '=', so Health keeps 0. The bare "Reichweite" line and "=12", which
         // has no key, leave Reichweite at the expected 700.
         EXPECT_EQ(shipClasses[0].Health, 0.0f);
         EXPECT_EQ(shipClasses[0].Reichweite, 700);
       },
       whole},
      {"duplicate keys: the first counts",
       [] { return "[Einstellungen]\nLautst\xE4rke=10\nlautst\xC4rke=90\n[Brigg]\nHealth=5\nHEALTH=9\n"; },
       {10, 1, 1, 1, 1, 2, 2}, 1, [] { EXPECT_EQ(shipClasses[0].Health, 5.0f); }, whole},
      {"NUL bytes",
       [] { return "[Einstellungen]\nLautst\xE4rke=4\0 0\n[Bri\0gg]\nHealth=\0 5\n"s; },
       {4, 1, 1, 1, 1, 2, 2}, 1,
       [] {
         // The "s" literal keeps the NUL bytes in the expected name, and the name compares equal
         // including them. In the values, reading stops at the NUL: "4\0 0" gives 4 and "\0 5"
         // gives 0.
         EXPECT_EQ(shipClasses[0].name, "Bri\0gg"s);
         EXPECT_EQ(shipClasses[0].Health, 0.0f);
       },
       whole},
      {"values out of every range", [] { return rangeFile; },
       {44, 7, -1, 0, INT_MAX, INT_MIN, INT_MAX}, 1,
       [] {
         const ShipClass& c = shipClasses[0];
         EXPECT_EQ(c.Reichweite, INT_MAX);
         EXPECT_EQ(c.Schusstempo, 0.0f);
         EXPECT_EQ(c.Health, 0.0f);
         EXPECT_EQ(c.Beschleunigung, 0.0f) << "nan reads as 0";
         EXPECT_EQ(c.Topspeed, 0.0f) << "inf reads as 0";
         // "1e999" is too large even for double, yet it saturates to FLT_MAX. The texts "inf" and
         // "-inf" read as 0.
         EXPECT_EQ(c.Schaden, FLT_MAX);
         EXPECT_EQ(c.Manövrierbarkeit, 0.0f);
         // 2147483647 cannot be held exactly in a float. The stored value and this literal both
         // round to 2147483648, so they compare equal.
         EXPECT_EQ(c.Kanonenanzahl, 2147483647.0f);
         EXPECT_EQ(c.Nachladezeit, -FLT_MAX);
       },
       whole},
      {"class names that climb out of Data", [] { return "[../../etc/x]\n[a/b]\n[..\\x]\n"; },
       defaults, 3,
       [] {
         // Each of the three names has a "..", '/' or '\\' part, and shipPictureFile must give an
         // empty name for every one.
         for (const ShipClass& c : shipClasses) EXPECT_EQ(shipPictureFile(c.name), "") << c.name;
       },
       whole},
      {"read-only file", [] { return "[Brigg]\nHealth=5\n"; }, defaults, 1, nullptr, untouched,
       [] { chmod(dataFileName, 0444); }},
      {"disk full while saving", [] { return "[Brigg]\nHealth=5\n;" + std::string(200000, 'f'); },
       defaults, 1, nullptr, untouched, nullptr, true},
  };
  for (const DataCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetGameState();
    // Makes the file writable again after the read-only case, so the writeFile that follows can
    // replace its content.
    chmod(dataFileName, 0644);
    // Only the oversized case has no content; its prepare makes the sparse file instead.
    if (c.content) writeFile(dataFileName, c.content());
    if (c.prepare) c.prepare();
    // The list is seeded with one class named "Vorher". A refused read must leave that entry in
    // place, and every other case must replace it.
    shipClasses.assign(1, ShipClass{});
    shipClasses[0].name = "Vorher";
    // The snapshot is taken after prepare, so an untouched case compares against exactly what lay
    // on disk before saving.
    const std::string original = readFile(dataFileName);

    readSettings();
    EXPECT_EQ(asList(currentSettings()), asList(c.settings));
    readShipClasses();
    if (c.classes >= 0) {
      // ASSERT ends the test on a wrong count, because each check reads shipClasses[0].
      ASSERT_EQ(shipClasses.size(), static_cast<size_t>(c.classes));
    }
    if (c.check) c.check();

    // "Speichern" in the settings dialog and in the ship editor.
    const std::vector<std::string> names = classNames();
    // 77 and 12 differ from every volume and Health in the cases, so reading back shows whether
    // the save really wrote the file.
    soundVolume = 77;
    for (ShipClass& shipClass : shipClasses) shipClass.Health = 12;
    {
      // The size limit lasts only across the two writes. Leaving the block restores the old limit
      // before the file is read back. The pointer is null when the disk is not full.
      std::unique_ptr<FileSizeLimit> limit(c.fullDisk ? new FileSizeLimit(100000) : nullptr);
      writeSettings();
      writeShipClasses();
    }
    if (c.onSave == untouched) {
      EXPECT_TRUE(readFile(dataFileName) == original) << "the file changed";
      continue;
    }
    // Apart from the volume, the out-of-range settings read in must come back unchanged after they
    // are written and read again.
    Settings written = c.settings;
    written.volume = 77;
    readSettings();
    EXPECT_EQ(asList(currentSettings()), asList(written));
    readShipClasses();
    EXPECT_EQ(classNames(), names);
    for (const ShipClass& shipClass : shipClasses) EXPECT_EQ(shipClass.Health, 12.0f);
  }
  // Leaves the data file writable once the test ends.
  chmod(dataFileName, 0644);
}

// The class of values out of every range, read from the file, in a real
// Deathmatch: ships of Health 0 burn down and sink, endless range and no
// shot pause keep the ball list bounded, and the match comes to its end.
TEST_F(BadDataFiles, ClassOutOfEveryRangePlaysAMatchToItsEnd) {
  startMatchServices();
  linkGameData();
  // Besides "Extrem": a class that fires at every chance, as far as it likes.
  writeFile(dataFileName, rangeFile +
                              "[Dauerfeuer]\nReichweite=2147483647\nSchusstempo=0\nHealth=30\n"
                              "Kanonenanzahl=2147483647\nSchaden=1e999\nTopspeed=2\n"
                              "Beschleunigung=0.1\nMan\xF6vrierbarkeit=2\n");
  readSettings();
  readShipClasses();
  // Classes keep file order, so "Extrem" is index 0 and "Dauerfeuer" is index 1.
  ASSERT_EQ(classNames(), (std::vector<std::string>{"Extrem", "Dauerfeuer"}));
  useManualClock(true);
  scriptMessageBoxes({});
  gameMode = 1;
  localPlayers = 1;
  difficulty = 3;
  ships.assign(4, Ship{});
  // Ships 0 and 3 are Dauerfeuer with Health 30. Ships 1 and 2 are Extrem with Health 0, and they
  // are the ships expected to sink.
  const int classes[] = {1, 0, 0, 1};  // the player's device 7 steers nothing
  for (int k = 0; k < 4; k++) ships[k].classIndex = classes[k];
  openMatch();
  countdown = 0;
  ships[3].x = 400;  // close to the player, so the fight is short
  size_t mostShots = 0;
  // Stops at 1500 frames or as soon as matchOver is set, so a match that never ends fails the
  // check on matchOver instead of hanging.
  for (int frame = 0; frame < 1500 && matchOver == 0; frame++) {
    // A false return ends the match loop early, so the match must not end that way here.
    ASSERT_TRUE(playMatchFrame());
    mostShots = std::max(mostShots, shots.size());
  }
  EXPECT_EQ(matchOver, 1);
  for (int k = 1; k < 3; k++) EXPECT_EQ(ships[k].sunk, 1) << "ship " << k << " of Health 0";
  EXPECT_GT(mostShots, 0u);
  // Even with Schusstempo 0 and a range of INT_MAX, the largest ball list seen at any one time
  // must stay below 2000.
  EXPECT_LT(mostShots, 2000u);
  closeMatch();
  useManualClock(false);
}

struct HighscoreCase {
  const char* what;
  std::function<std::string()> content;  // nullptr: made by prepare
  Disk onStore;
  // The row count of list 104 in window 7; -1 skips the check, for the binary case.
  int rows;  // in the table window afterwards
  std::function<void()> prepare = nullptr;
};

// Reuses the data-file fixture: its TempDir and the reset of game state before the test.
struct BadHighscoreFiles : BadDataFiles {};

// Anna's survival result of 5 enemies, stored and then shown.
TEST_F(BadHighscoreFiles, EachGivesADefinedResultAndStoresWholeOrNotAtAll) {
  const std::vector<HighscoreCase> cases = {
      {"empty", [] { return std::string(); }, whole, 1},
      {"binary", [] { return randomBytes(64 << 10); }, whole, -1},
      {"NUL bytes", [] { return "[Zoe\0]\nAnzahlGegner=\0 9\n"s; }, whole, 2},
      {"duplicate groups: the first counts",
       [] { return "[Anna]\nAnzahlGegner=9\n[anna]\nAnzahlGegner=1\n"; }, untouched, 2},
      {"missing ]", [] { return "[Anna\nAnzahlGegner=2\nSchiff=1"; }, whole, 1},
      {"count beyond the int range", [] { return "[Anna]\nAnzahlGegner=99999999999\n"; },
       untouched, 1},
      {"one 10 MB line", [] { return "[" + std::string(10 << 20, 'z') + "]\nSchiff=1\n"; }, whole, 2},
      {"over 64 MB is refused", nullptr, untouched, 0,
       [] { makeSparse(highscoreFileName, (64 << 20) + 1); }},
      {"read-only file", [] { return "[Zoe]\nAnzahlGegner=1\n"; }, untouched, 1,
       [] { chmod(highscoreFileName, 0444); }},
  };
  // Window 0 is opened once for all cases. Each case opens highscore window 7 with showHighscores
  // and closes it again.
  ASSERT_NE(openWindow(0, 0, 0, 800, 600, "Kaperwind", windowCloseBox | windowCentred, noOwner), 0);
  for (const HighscoreCase& c : cases) {
    SCOPED_TRACE(c.what);
    resetGameState();
    shipClasses.assign(1, ShipClass{});
    shipClasses[0].name = "Brigg";
    ships.assign(2, Ship{});
    gameMode = 2;
    localPlayers = 1;
    difficulty = 3;
    // The result to be stored: 5 enemies for player "Anna", at difficulty 3, in game mode 2, with
    // the only class "Brigg".
    enemyCounter = 5;
    playerName = "Anna";
    chmod(highscoreFileName, 0644);
    if (c.content) writeFile(highscoreFileName, c.content());
    if (c.prepare) c.prepare();
    const std::string original = readFile(highscoreFileName);

    storeHighscore();
    // Besides the refused and read-only files, the untouched cases are the ones whose first Anna
    // group already holds 9, or 99999999999, which is read as a count beyond int. Against these, a
    // result of 5 must not change the file's bytes.
    if (c.onStore == untouched) {
      EXPECT_TRUE(readFile(highscoreFileName) == original) << "the file changed";
    } else {
      // The defaults of -1 make a missing key fail the check instead of passing on a default that
      // happens to match.
      ASSERT_EQ(openPrefs(highscoreFileName), 1);
      selectGroup("Anna");
      EXPECT_EQ(readInt("AnzahlGegner", -1), 5);
      EXPECT_EQ(readInt("Schwierigkeit", -1), 3);
      EXPECT_EQ(readInt("Schiff", -1), 1);
      closePrefs();
    }
    showHighscores();
    ASSERT_TRUE(windowExists(7));
    if (c.rows >= 0) {
      EXPECT_EQ(countItems(104), c.rows);
    }
    closeWindow(7);
  }
  // Leaves the highscore file writable and closes the owner window after the last case.
  chmod(highscoreFileName, 0644);
  closeWindow(0);
}

}  // namespace
