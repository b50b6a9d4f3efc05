// The main menu, set-up, enemy configuration, ship editor and settings,
// driven through real FLTK windows and real passes of the menu loop.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/embedded.h"
#include "game/menu_loop.h"
#include "menu/main_menu.h"
#include "menu/settings.h"
#include "platform/network/network.h"
#include "platform/screen/drawing.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// A user action has been queued by its callback; a few passes take it
// and whatever it leads to (one event per pass).
void passes(int count = 3) {
  // The result of runMenuPass is dropped here, so a pass that ends the loop goes unnoticed. Tests
  // that check for the end call runMenuPass directly.
  for (int i = 0; i < count; i++) runMenuPass();
}

// The event is only queued. The handler has not run until the passes after it, so checks made
// right after simulateUserEvent alone would still see the old state.
void click(int control) {
  simulateUserEvent(control);
  passes();
}

// The value is set before the event, so the handler reads the new value. The other order would let
// it act on the old one.
void choose(int control, int value) {
  setState(control, value);
  click(control);
}

// Same order as choose: the text is in the field before the handler reads it.
void type(int field, const std::string& text) {
  setText(field, text);
  click(field);
}

// One expected row: the control's number, then the position and size that controlGeometry reports
// for it.
struct Geometry {
  int number, x, y, w, h;
};

// The outputs start at -1, so a lookup that reports success without filling them fails the checks
// instead of matching zeros. ASSERT_TRUE returns from this helper only, so the rows after a
// missing control go unchecked.
void expectGeometry(const std::vector<Geometry>& table) {
  for (const Geometry& g : table) {
    int x = -1, y = -1, w = -1, h = -1;
    ASSERT_TRUE(controlGeometry(g.number, x, y, w, h)) << "control " << g.number;
    EXPECT_EQ(x, g.x) << "control " << g.number;
    EXPECT_EQ(y, g.y) << "control " << g.number;
    EXPECT_EQ(w, g.w) << "control " << g.number;
    EXPECT_EQ(h, g.h) << "control " << g.number;
  }
}

// Only the client size is compared. The window's position is read but not checked.
void expectClientArea(int window, int w, int h) {
  int x, y, width = 0, height = 0;
  ASSERT_TRUE(windowGeometry(window, x, y, width, height));
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
}

// SetUp decodes the menu picture into image slot 0 and writes the data file before startMenu runs.
// The windows then show the file's values, or the defaults where MenuWithoutFile leaves the file
// out.
class Menu : public ::testing::Test {
 protected:
  TempDir dir;
  std::string dataFile;

  // seedRandom(7) makes the random enemy classes repeat from run to run, which
  // UnconfiguredEnemiesDrawEveryClass relies on. The empty message-box script is replaced by tests
  // that expect a box.
  void SetUp() override {
    resetGameState();
    networkAvailable = 1;
    fontSmall = loadFont(1, "Arial", 12, 0);
    decodeImageFromMemory(0, menuPictureJpeg, menuPictureJpegSize);
    menuPicture = 0;
    linkGameData();
    dataFile = dir.file(dataFileName);
    if (withDataFile()) writeFile(dataFile, readFile(testDataDir() + "/menu_classes.ini"));
    scriptMessageBoxes({});
    seedRandom(7);
    startMenu();
    // These passes build the main window and handle its first events, so every test starts from
    // the shown main page.
    passes();
  }

  // The server is closed and every window goes, so the next test's startMenu begins with none
  // open.
  void TearDown() override {
    closeServer();
    closeAllWindows();
  }

  // This hook is virtual and is read in SetUp, after construction, so the override in
  // MenuWithoutFile takes effect.
  virtual bool withDataFile() { return true; }
};

class MenuWithoutFile : public Menu {
  bool withDataFile() override { return false; }
};

TEST_F(Menu, MainWindowMatchesItsLayout) {
  ASSERT_TRUE(windowExists(0));
  EXPECT_EQ(windowTitle(0), "Kaperwind 2 - Build 18");
  expectClientArea(0, 405, 180);
  // Controls 6, 7 and 13 are three pages on one rectangle, and each page's buttons stack in the
  // same column. Control 0, the picture, is 181 high in a client area of 180.
  expectGeometry({{0, 0, 0, 250, 181},   {6, 250, 0, 155, 180},  {7, 250, 0, 155, 180},
                  {13, 250, 0, 155, 180}, {1, 254, 144, 145, 30}, {2, 254, 109, 145, 30},
                  {3, 254, 74, 145, 30},  {4, 254, 39, 145, 30},  {5, 254, 4, 145, 30},
                  {8, 254, 4, 145, 15},   {9, 254, 24, 145, 30},  {10, 254, 59, 145, 30},
                  {11, 254, 94, 145, 30}, {12, 254, 144, 145, 30}, {14, 254, 4, 145, 15},
                  {15, 254, 144, 145, 30}, {16, 254, 24, 145, 30}, {17, 254, 59, 145, 30}});
  EXPECT_EQ(getText(4), " Lan Game");
  EXPECT_EQ(getText(10), "Überlebenskampf");
  EXPECT_EQ(getText(12), "Zurück");
  EXPECT_EQ(getText(14), "Lan-Game");
  // The picture control shows the image decoded into slot 0 in SetUp.
  EXPECT_EQ(getState(0), imageHandle(0));
  EXPECT_FALSE(isHidden(6));
  EXPECT_TRUE(isHidden(7));
  EXPECT_TRUE(isHidden(13));
}

TEST_F(Menu, PagesSwitchAndComeBack) {
  struct Step {
    int control, visible;
  };
  // Each step is a click and the page that must show after it: 5 opens page 7, 12 goes back to 6,
  // 4 opens page 13, and 15 goes back to 6.
  for (Step step : {Step{5, 7}, Step{12, 6}, Step{4, 13}, Step{15, 6}}) {
    click(step.control);
    // Exactly one of the three pages is visible after each step.
    for (int page : {6, 7, 13})
      EXPECT_EQ(isHidden(page) == 0, page == step.visible) << "after " << step.control << ", page " << page;
  }
}

// A single pass is enough for the button to follow networkAvailable, both ways.
TEST_F(Menu, LanButtonFollowsTheNetworkService) {
  networkAvailable = 0;
  passes(1);
  EXPECT_TRUE(isDisabled(4));
  networkAvailable = 1;
  passes(1);
  EXPECT_FALSE(isDisabled(4));
}

// Button 9 opens the set-up window (1) and button 2 opens the settings (4). Either a close request
// on window 0 or the event of control 1 makes runMenuPass return false.
TEST_F(Menu, QuitAndMainWindowCloseEndTheLoop) {
  // Open dialogs do not keep the program alive.
  click(9);
  click(2);
  ASSERT_TRUE(windowExists(1) && windowExists(4));
  simulateCloseRequest(0);
  EXPECT_FALSE(runMenuPass());
  // loopState goes back to 0 so the second check does not rest on the state the first close left.
  loopState = 0;
  simulateUserEvent(1);
  EXPECT_FALSE(runMenuPass());
}

// Slider 89 is moved before the settings window is closed by request. The volume stays 40 and the
// file is unchanged, so closing acts like cancelling.
TEST_F(Menu, OtherWindowsCloseAloneAndApplyNothing) {
  click(9);
  click(2);
  ASSERT_TRUE(windowExists(1));
  ASSERT_TRUE(windowExists(4));
  std::string before = readFile(dataFile);
  setState(89, 90);
  simulateCloseRequest(4);
  EXPECT_TRUE(runMenuPass());
  EXPECT_FALSE(windowExists(4));
  EXPECT_TRUE(windowExists(1));
  simulateCloseRequest(1);
  EXPECT_TRUE(runMenuPass());
  EXPECT_FALSE(windowExists(1));
  EXPECT_TRUE(windowExists(0));
  EXPECT_EQ(soundVolume, 40);
  EXPECT_EQ(readFile(dataFile), before);
}

// A second click on 9 while the set-up is open resets everything: one player, one enemy,
// difficulty index 0 and class 0. Class k's picture is image slot k + 1, so class 0 shows slot 1.
TEST_F(Menu, DeathmatchOverAnOpenSetupGivesAFreshWindow) {
  click(9);
  choose(61, 2);
  choose(66, 4);
  setState(63, 2);
  choose(19, 2);
  ASSERT_EQ(countItems(64), 2);
  click(9);
  EXPECT_EQ(windowTitle(1), "Deathmatch");
  EXPECT_EQ(countItems(64), 1);
  EXPECT_EQ(getState(61), 1);
  EXPECT_EQ(getState(66), 1);
  EXPECT_EQ(getState(63), 0);
  EXPECT_EQ(getState(19), 0);
  EXPECT_EQ(getState(20), imageHandle(1));
  EXPECT_EQ(gameMode, 1);
  // Schaluppe: 0.12345 shows rounded, the labels are not in row order.
  EXPECT_EQ(getText(30), "0.123");
  EXPECT_EQ(getText(31), "100");
  EXPECT_EQ(getText(33), "2.500");
  EXPECT_EQ(getText(34), "4.000");
  EXPECT_EQ(getText(38), "600");
}

// Separator 67 is 525 wide in a 521-wide window. List 19 holds the four classes of the data file.
TEST_F(Menu, SetupWindowMatchesItsLayout) {
  click(9);
  expectClientArea(1, 521, 330);
  expectGeometry({{60, 5, 240, 90, 45},   {61, 10, 255, 80, 25},  {65, 100, 240, 90, 45},
                  {66, 105, 255, 80, 25}, {62, 200, 240, 120, 45}, {63, 205, 255, 110, 25},
                  {67, 0, 290, 525, 4},   {68, 370, 295, 145, 30}, {69, 255, 295, 105, 30},
                  {70, 5, 295, 120, 30},  {64, 5, 5, 510, 235}});
  EXPECT_EQ(getText(68), "Spiel Starten");
  EXPECT_EQ(countItems(19), 4);
  EXPECT_EQ(itemText(19, 3, 0), "Galeone");
  EXPECT_EQ(countItems(63), 3);
  EXPECT_EQ(itemText(63, 2, 0), "Schwer");
  int x, y, w, h;
  // Panel controls lie inside the tab; only their order and sizes are fixed here.
  ASSERT_TRUE(controlGeometry(21, x, y, w, h));
  EXPECT_EQ(w, 90);
  EXPECT_EQ(getText(21), "Beschleunigung:");
  EXPECT_EQ(getText(27), "Wendigkeit:");
}

// With two players the enemy count 66 may be 0, and buildShipTable then makes just the two
// players' ships. Going back to one player raises the count's lower bound to 1. setState(66, 0) is
// then held at 1 with no pass in between.
TEST_F(Menu, TwoPlayersAllowNoEnemiesAndGoingBackShowsOne) {
  click(9);
  choose(61, 2);
  EXPECT_EQ(countItems(64), 2);
  setState(66, 0);
  EXPECT_EQ(getState(66), 0);
  buildShipTable();
  EXPECT_EQ(ships.size(), 2u);
  EXPECT_EQ(localPlayers, 2);

  choose(61, 1);
  EXPECT_EQ(countItems(64), 1);
  EXPECT_EQ(getState(66), 1);
  setState(66, 0);
  EXPECT_EQ(getState(66), 1);
}

// Player 2's list 40 changes only player 2's panel: picture 41 shows slot 4 for class 3, and field
// 52 shows that class's 400 health. The table holds player 1 (class 1), player 2 (class 3) and one
// enemy, so it has three ships.
TEST_F(Menu, PlayerListsChangeOnlyTheirOwnPanel) {
  click(9);
  choose(61, 2);
  choose(40, 3);
  EXPECT_EQ(getState(41), imageHandle(4));
  EXPECT_EQ(getState(20), imageHandle(1));
  EXPECT_EQ(getText(52), "400");  // player 2's Health
  EXPECT_EQ(getText(31), "100");
  choose(19, 1);
  buildShipTable();
  ASSERT_EQ(ships.size(), 3u);
  EXPECT_EQ(ships[0].classIndex, 1);
  EXPECT_EQ(ships[1].classIndex, 3);
  EXPECT_EQ(netRole, 0);
}

// enemyCounter is cleared when survival opens. For both player counts, the enemy count stays at 1
// and is locked along with the configuration button 70. Difficulty index 2 becomes difficulty 3,
// and the table has one player ship plus one enemy.
TEST_F(Menu, SurvivalFixesTheEnemyCount) {
  enemyCounter = 9;
  click(10);
  EXPECT_EQ(windowTitle(1), "Überlebenskampf");
  EXPECT_EQ(gameMode, 2);
  EXPECT_EQ(enemyCounter, 0);
  for (int players : {2, 1}) {
    choose(61, players);
    EXPECT_EQ(getState(66), 1);
    EXPECT_TRUE(isDisabled(66));
    EXPECT_TRUE(isDisabled(70));
  }
  setState(63, 2);
  buildShipTable();
  EXPECT_EQ(ships.size(), 2u);
  EXPECT_EQ(difficulty, 3);
}

// The host set-up keeps one local player and caps the enemy count at 3, so 5 is held at 3. With 2
// enemies and a connected client the table has 4 ships. Building it sets netRole 1 and gameMode 1
// and clears clientConnected.
TEST_F(Menu, LanHostPlaysAloneAgainstAtMostThree) {
  gameMode = 2;
  click(5);
  click(16);
  EXPECT_EQ(windowTitle(1), "Lan Server Erstellen");
  EXPECT_EQ(gameMode, 2);  // opening the host set-up changes nothing yet
  choose(61, 2);
  EXPECT_EQ(getState(61), 1);
  EXPECT_EQ(countItems(64), 1);
  setState(66, 5);
  EXPECT_EQ(getState(66), 3);

  setState(66, 2);
  choose(19, 2);
  clientConnection = 0;
  clientConnected = 1;
  buildShipTable();
  ASSERT_EQ(ships.size(), 4u);
  EXPECT_EQ(ships[0].classIndex, 2);
  EXPECT_EQ(ships[1].classIndex, 0);
  EXPECT_EQ(netRole, 1);
  EXPECT_EQ(gameMode, 1);
  EXPECT_EQ(clientConnected, 0);
  EXPECT_EQ(localPlayers, 1);
}

// A netRole of 2 left from a LAN game goes back to 0 once a local set-up is built.
TEST_F(Menu, LocalSetupAfterALanGameIsLocal) {
  netRole = 2;
  click(9);
  buildShipTable();
  EXPECT_EQ(netRole, 0);
}

// Each enemy gets one row of 25 pixels. Three rows put the buttons at 5 + 3 × 25 = 80 and make the
// client height 110. The zero-enemy case has no rows and a height of 35.
TEST_F(Menu, EnemyChoicesForThreeAndAMatchWithFive) {
  click(9);
  choose(66, 3);
  click(70);
  ASSERT_TRUE(windowExists(3));
  EXPECT_EQ(windowTitle(3), "Gegner Konfiguration");
  expectClientArea(3, 120, 110);
  expectGeometry({{78, 5, 5, 10, 20}, {83, 20, 5, 95, 20}, {85, 20, 55, 95, 20},
                  {72, 5, 80, 70, 25}, {71, 90, 80, 25, 25}});
  EXPECT_FALSE(controlExists(86));
  EXPECT_EQ(countItems(83), 4);
  setState(83, 2);
  setState(84, 1);
  setState(85, 3);
  click(71);
  EXPECT_FALSE(windowExists(3));
  // Slot 0 of enemyClassChoice stays 0, and slots 1 to 3 hold the three rows' classes.
  EXPECT_EQ(enemyClassChoice, (std::vector<int32_t>{0, 2, 1, 3}));

  // Reopening shows the stored choices. Cancel (72) then leaves them as they were, even though row
  // 83 was changed.
  click(70);
  EXPECT_EQ(getState(83), 2);
  EXPECT_EQ(getState(84), 1);
  EXPECT_EQ(getState(85), 3);
  setState(83, 0);
  click(72);
  EXPECT_FALSE(windowExists(3));
  EXPECT_EQ(enemyClassChoice, (std::vector<int32_t>{0, 2, 1, 3}));

  // With five enemies the first three take the stored classes. Enemies 4 and 5 have none and are
  // drawn from 0 to 3.
  setState(66, 5);
  buildShipTable();
  ASSERT_EQ(ships.size(), 6u);
  EXPECT_EQ(ships[1].classIndex, 2);
  EXPECT_EQ(ships[2].classIndex, 1);
  EXPECT_EQ(ships[3].classIndex, 3);
  for (int k : {4, 5}) {
    EXPECT_GE(ships[k].classIndex, 0);
    EXPECT_LE(ships[k].classIndex, 3);
  }

  // The choices outlive the set-up window and apply to a survival enemy.
  click(10);
  buildShipTable();
  ASSERT_EQ(ships.size(), 2u);
  EXPECT_EQ(ships[1].classIndex, 2);
}

// Forty builds of five enemies make 200 draws. Under seed 7 every one of the four classes turns
// up.
TEST_F(Menu, UnconfiguredEnemiesDrawEveryClass) {
  click(9);
  setState(66, 5);
  std::set<int> seen;
  for (int round = 0; round < 40; round++) {
    buildShipTable();
    for (size_t k = 1; k < ships.size(); k++) seen.insert(ships[k].classIndex);
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3}));
}

// The count is raised from 2 to 4 while the window still shows two rows. OK stores those two
// choices and class 0 for enemies 3 and 4, which had no rows.
TEST_F(Menu, RaisingTheCountBeforeOkStoresTheFirstClass) {
  click(9);
  choose(66, 2);
  click(70);
  setState(83, 3);
  setState(84, 2);
  setState(66, 4);
  click(71);
  EXPECT_EQ(enemyClassChoice, (std::vector<int32_t>{0, 3, 2, 0, 0}));

  // The window opens with five rows, but the count falls to 2 before OK. The stored list shrinks
  // to slot 0 plus two enemies.
  setState(66, 5);
  click(70);
  setState(66, 2);
  click(71);
  EXPECT_EQ(enemyClassChoice, (std::vector<int32_t>{0, 3, 2}));
}

// With no enemies the window holds only its two buttons and is 35 high. OK leaves the earlier
// choices {0, 1} untouched.
TEST_F(Menu, ConfigurationForNoEnemiesStoresNothing) {
  enemyClassChoice = {0, 1};
  click(9);
  choose(61, 2);
  setState(66, 0);
  click(70);
  ASSERT_TRUE(windowExists(3));
  expectClientArea(3, 120, 35);
  expectGeometry({{72, 5, 5, 70, 25}, {71, 90, 5, 25, 25}});
  EXPECT_FALSE(controlExists(83));
  click(71);
  EXPECT_EQ(enemyClassChoice, (std::vector<int32_t>{0, 1}));
}

// The fields 118 to 126 show the selected class with three decimals for fractional values.
TEST_F(Menu, EditorRowsEditTheirAttributes) {
  click(3);
  ASSERT_TRUE(windowExists(2));
  EXPECT_EQ(windowTitle(2), "Schiffseditor");
  expectClientArea(2, 510, 250);
  expectGeometry({{106, 5, 5, 500, 200}, {107, 10, 20, 150, 177}, {108, 165, 20, 150, 150},
                  {109, 325, 20, 90, 15}, {115, 325, 140, 90, 15}, {118, 425, 20, 70, 15},
                  {126, 425, 180, 70, 15}, {128, -5, 210, 545, 4}, {127, 385, 215, 120, 30},
                  {129, 280, 215, 90, 30}});
  EXPECT_EQ(getText(115), "Wendigkeit:");
  EXPECT_EQ(getText(118), "0.123");
  EXPECT_EQ(getText(124), "2.500");
  EXPECT_EQ(getText(125), "0.150");

  // "12abc" keeps its leading number, 12, and an empty field gives 0. Beschleunigung was never
  // typed into, so its exact 0.12345 survives the rounded display.
  type(124, "3.75");
  type(119, "12abc");
  type(120, "");
  EXPECT_FLOAT_EQ(shipClasses[0].Manövrierbarkeit, 3.75f);
  EXPECT_FLOAT_EQ(shipClasses[0].Health, 12.0f);
  EXPECT_FLOAT_EQ(shipClasses[0].Schusstempo, 0.0f);
  EXPECT_FLOAT_EQ(shipClasses[0].Beschleunigung, 0.12345f);  // shown rounded, kept exact

  // Class 1's picture is slot 2. Edits now go to class 1 only, while class 0 keeps 3.75.
  choose(107, 1);
  EXPECT_EQ(getState(108), imageHandle(2));
  EXPECT_EQ(getText(119), "150");
  // "$10" becomes 16, which is 10 read as hexadecimal. "7.9" becomes 7, so the fraction is cut off
  // and not rounded.
  type(126, "$10");
  type(122, "7.9");
  EXPECT_EQ(shipClasses[1].Reichweite, 16);
  EXPECT_FLOAT_EQ(shipClasses[1].Kanonenanzahl, 7.0f);
  EXPECT_FLOAT_EQ(shipClasses[0].Manövrierbarkeit, 3.75f);
}

// Saving writes all four classes. After a fresh read the edited values are kept and the untouched
// classes 2 and 3 keep their own. The key is written with the single byte \xF6 for ö and six
// decimals.
TEST_F(Menu, EditorSaveWritesEveryClass) {
  click(3);
  type(119, "12abc");
  choose(107, 1);
  type(124, "4.5");
  click(127);
  EXPECT_FALSE(windowExists(2));
  shipClasses.clear();
  readShipClasses();
  ASSERT_EQ(shipClasses.size(), 4u);
  EXPECT_FLOAT_EQ(shipClasses[0].Health, 12.0f);
  EXPECT_FLOAT_EQ(shipClasses[1].Manövrierbarkeit, 4.5f);
  EXPECT_FLOAT_EQ(shipClasses[2].Health, 250.0f);
  EXPECT_EQ(shipClasses[3].Reichweite, 750);
  EXPECT_NE(readFile(dataFile).find("Man\xF6vrierbarkeit = 4.500000"), std::string::npos);
}

// Cancel (129) closes without writing, but the edit stays in memory. Reopening the editor shows
// 100 again, which means opening it reads the file anew.
TEST_F(Menu, EditorCancelAndCloseWriteNothing) {
  std::string before = readFile(dataFile);
  click(3);
  type(119, "1");
  click(129);
  EXPECT_FALSE(windowExists(2));
  EXPECT_FLOAT_EQ(shipClasses[0].Health, 1.0f);  // in memory until the next read
  click(3);
  EXPECT_EQ(getText(119), "100");
  type(119, "2");
  simulateCloseRequest(2);
  passes();
  EXPECT_FALSE(windowExists(2));
  EXPECT_EQ(readFile(dataFile), before);
}

// Radio pairs 96/97 and 98/99 choose the device for players 1 and 2. Next to each radio button is
// an option (100 to 103), and only the option beside the chosen button is enabled. Choosing 96
// clears 97 and swaps which of 100 and 101 is enabled.
TEST_F(Menu, SettingsShowTheStoredValuesAndFollowTheSelectorRule) {
  click(2);
  ASSERT_TRUE(windowExists(4));
  EXPECT_EQ(windowTitle(4), "Einstellungen");
  expectClientArea(4, 220, 220);
  expectGeometry({{88, 5, 5, 210, 50}, {89, 10, 20, 200, 25}, {93, 10, 124, 200, 1},
                  {92, 5, 65, 210, 120}, {94, 10, 93, 50, 20}, {96, 60, 80, 55, 20},
                  {97, 60, 100, 55, 20}, {100, 120, 80, 85, 20}, {101, 120, 100, 85, 20},
                  {95, 10, 147, 50, 20}, {98, 60, 135, 55, 20}, {99, 60, 155, 55, 20},
                  {102, 120, 135, 85, 20}, {103, 120, 155, 85, 20}, {91, 5, 190, 80, 25},
                  {90, 115, 190, 100, 25}});
  EXPECT_EQ(getText(88), "Lautstärke");
  EXPECT_EQ(getState(89), 40);
  EXPECT_EQ(getState(96), 0);
  EXPECT_EQ(getState(97), 1);
  EXPECT_EQ(getState(100), 1);
  EXPECT_EQ(getState(101), 1);
  EXPECT_EQ(getState(98), 1);
  EXPECT_EQ(getState(102), 0);
  EXPECT_EQ(getState(103), 0);
  EXPECT_TRUE(isDisabled(100));
  EXPECT_FALSE(isDisabled(101));
  EXPECT_FALSE(isDisabled(102));
  EXPECT_TRUE(isDisabled(103));

  choose(96, 1);
  EXPECT_EQ(getState(97), 0);
  EXPECT_FALSE(isDisabled(100));
  EXPECT_TRUE(isDisabled(101));
  EXPECT_FALSE(isDisabled(102));
  EXPECT_TRUE(isDisabled(103));
}

// Cancel (91) keeps the volume at 40 and leaves the file as it was. Save (90) applies 77, and
// choosing 99 gives p2Device 2. readSettings then reads both back from the file, along with
// p1KeySet 2.
TEST_F(Menu, SettingsCancelKeepsAndSaveWrites) {
  std::string before = readFile(dataFile);
  click(2);
  setState(89, 77);
  click(91);
  EXPECT_FALSE(windowExists(4));
  EXPECT_EQ(soundVolume, 40);
  EXPECT_EQ(readFile(dataFile), before);

  click(2);
  EXPECT_EQ(getState(89), 40);
  setState(89, 77);
  choose(99, 1);
  click(90);
  EXPECT_FALSE(windowExists(4));
  EXPECT_EQ(soundVolume, 77);
  EXPECT_EQ(p2Device, 2);
  soundVolume = 0;
  readSettings();
  EXPECT_EQ(soundVolume, 77);
  EXPECT_EQ(p2Device, 2);
  EXPECT_EQ(p1KeySet, 2);
}

// Field 124 and list 61 react to change events only. A click event leaves the editor at 2.5 and
// the tab at one player.
TEST_F(Menu, ChangeOnlyControlsIgnoreOtherEvents) {
  click(3);
  setText(124, "9");
  dispatchControl(124, eventTypeClick);
  EXPECT_FLOAT_EQ(shipClasses[0].Manövrierbarkeit, 2.5f);
  dispatchControl(124, eventTypeChange);
  EXPECT_FLOAT_EQ(shipClasses[0].Manövrierbarkeit, 9.0f);

  click(9);
  setState(61, 2);
  dispatchControl(61, eventTypeClick);
  EXPECT_EQ(countItems(64), 1);
  dispatchControl(61, eventTypeChange);
  EXPECT_EQ(countItems(64), 2);
}

// Button 11 opens window 7, which 105 closes. Button 17 opens window 6, and a close request shuts
// only that window.
TEST_F(Menu, HighscoreAndJoinWindowsOpenFromTheirButtons) {
  click(11);
  EXPECT_TRUE(windowExists(7));
  click(105);
  EXPECT_FALSE(windowExists(7));
  click(17);
  EXPECT_TRUE(windowExists(6));
  simulateCloseRequest(6);
  passes();
  EXPECT_FALSE(windowExists(6));
  EXPECT_TRUE(windowExists(0));
}

// Without a data file the window shows the defaults. Saving leaves the volume at 5 and the file
// reading as empty.
TEST_F(MenuWithoutFile, SettingsShowTheDefaults) {
  click(2);
  ASSERT_TRUE(windowExists(4));
  EXPECT_EQ(getState(89), 5);
  EXPECT_EQ(getState(96), 1);
  EXPECT_EQ(getState(98), 1);
  EXPECT_EQ(getState(100), 0);
  EXPECT_EQ(getState(101), 0);
  EXPECT_EQ(getState(102), 1);
  EXPECT_EQ(getState(103), 1);
  setState(89, 60);
  click(90);
  EXPECT_FALSE(windowExists(4));
  EXPECT_EQ(soundVolume, 5);
  EXPECT_TRUE(readFile(dataFile).empty());
}

// With no classes the class list is empty and the fields are blank, but the tab still follows the
// player count. Start (68) shows the scripted box, keeps the set-up open and builds no table.
// Saving the empty editor writes nothing.
TEST_F(MenuWithoutFile, EmptyClassListRefusesToStart) {
  click(9);
  ASSERT_TRUE(windowExists(1));
  EXPECT_EQ(countItems(19), 0);
  EXPECT_EQ(getText(30), "");
  choose(61, 2);
  EXPECT_EQ(countItems(64), 2);
  scriptMessageBoxes({messageYes});
  click(68);
  ASSERT_EQ(messageBoxLog().size(), 1u);
  EXPECT_NE(messageBoxLog()[0].find("Keine Schiffsklassen gefunden"), std::string::npos);
  EXPECT_TRUE(windowExists(1));
  EXPECT_EQ(ships.size(), 1u);

  click(3);
  ASSERT_TRUE(windowExists(2));
  EXPECT_EQ(getText(118), "");
  type(118, "5");
  click(127);
  EXPECT_FALSE(windowExists(2));
  EXPECT_TRUE(readFile(dataFile).empty());
}

}  // namespace
