// Survival highscores: storing rules on real files, the name entry with
// real SDL key events under the dummy driver, and the table window
// (FLTK, needs an X display).
#include "files/highscores.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/store/prefs.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Set-1 scan codes of a few letters.
constexpr int keyC = 46, keyX = 45;

// Replaces only the first "{now}" and leaves the text as it is when there is none; each expected
// file below holds the mark at most once.
std::string replaceNow(std::string text, int64_t date) {
  const std::string mark = "{now}";
  size_t at = text.find(mark);
  if (at != std::string::npos) text.replace(at, mark.size(), std::to_string(date));
  return text;
}

// A survival match that has just ended with a highscore waiting, on difficulty 2, with the player
// ships of classes 1 and 2. Ship numbers are stored one higher than the class index, so the
// expected files read Schiff = 2 and Schiff2 = 3.
struct Highscores : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    resetGameState();
    shipClasses.assign(3, ShipClass{});
    shipClasses[0].name = "Kogge";
    shipClasses[1].name = "Brigg";
    shipClasses[2].name = "Fregatte";
    gameMode = 2;
    matchOver = 1;
    highscorePending = 1;
    difficulty = 2;
    localPlayers = 1;
    ships.assign(2, Ship{});
    ships[0].classIndex = 1;
    ships[1].classIndex = 2;
  }
};

// Written with bare line feeds and no spaces around "=", while a rewritten file has CRLF and " =
// ". A kept entry therefore shows up as this exact text coming back unchanged. Anna's count is 5;
// Zoe has no count at all.
const std::string annaFile =
    "[Anna]\nSchiff=1\nSchiff2=3\nAnzahlGegner=5\nSchwierigkeit=1\nDatum=100\n[Zoe]\nSchiff=2\n";

// Each case rewrites the file, stores once and compares the whole file byte for byte. Rewritten
// keys stay where they were and new keys are appended, as the last case shows. A single player
// zeroes an existing Schiff2 but never adds one.
TEST_F(Highscores, StoringRules) {
  struct Case {
    const char* what;
    std::string name;
    int counter, players;
    std::string before, after;  // "{now}" stands for the moment of storing
  };
  const std::vector<Case> cases = {
      {"a new name goes to the end, one player without Schiff2", "Bob", 3, 1, annaFile,
       "[Anna]\r\nSchiff = 1\r\nSchiff2 = 3\r\nAnzahlGegner = 5\r\nSchwierigkeit = 1\r\nDatum = "
       "100\r\n"
       "[Zoe]\r\nSchiff = 2\r\n[Bob]\r\nSchiff = 2\r\nAnzahlGegner = 3\r\nSchwierigkeit = 2\r\n"
       "Datum = {now}\r\n"},
      {"two players store both ships", "Bob", 3, 2, "",
       "[Bob]\r\nSchiff = 2\r\nSchiff2 = 3\r\nAnzahlGegner = 3\r\nSchwierigkeit = 2\r\nDatum = "
       "{now}\r\n"},
      {"a higher count of the same name in other case replaces in place; one player zeroes Schiff2",
       "aNNA", 6, 1, annaFile,
       "[Anna]\r\nSchiff = 2\r\nSchiff2 = 0\r\nAnzahlGegner = 6\r\nSchwierigkeit = 2\r\nDatum = "
       "{now}\r\n"
       "[Zoe]\r\nSchiff = 2\r\n"},
      {"a lower count keeps the old entry", "ANNA", 4, 1, annaFile, annaFile},
      {"an equal count keeps the old entry", "Anna", 5, 2, annaFile, annaFile},
      {"accented letters compare in upper case too", "jürgen", 2, 1,
       "[J\xDCRGEN]\nAnzahlGegner=1\n",
       "[J\xDCRGEN]\r\nAnzahlGegner = 2\r\nSchiff = 2\r\nSchwierigkeit = 2\r\nDatum = {now}\r\n"},
  };
  for (const Case& c : cases) {
    writeFile(highscoreFileName, c.before);
    playerName = c.name;
    enemyCounter = c.counter;
    localPlayers = static_cast<int8_t>(c.players);
    highscorePending = 1;
    // The stored date can only be checked as lying between these two readings of the clock taken
    // around the call.
    int64_t before = now();
    storeHighscore();
    int64_t after = now();
    EXPECT_EQ(highscorePending, 0) << c.what;
    std::string written = readFile(highscoreFileName);
    // The date is read from the group whose AnzahlGegner equals this case's counter, which is the
    // stored or replaced entry. It is then put into the expected text so the rest of the file can
    // be compared exactly.
    if (c.after.find("{now}") != std::string::npos) {
      openPrefs(highscoreFileName);
      examineGroups();
      int date = -1;
      while (nextGroup())
        if (readInt("AnzahlGegner", -1) == c.counter) date = readInt("Datum", -1);
      closePrefs();
      EXPECT_GE(date, before) << c.what;
      EXPECT_LE(date, after) << c.what;
      EXPECT_EQ(written, replaceNow(c.after, date)) << c.what;
    } else {
      EXPECT_EQ(written, c.after) << c.what;
    }
  }
}

TEST_F(Highscores, MissingFileStoresNothing) {
  playerName = "Bob";
  enemyCounter = 4;
  storeHighscore();
  EXPECT_EQ(highscorePending, 0);
  // Without a highscore file the pending flag is still cleared, but no file is created.
  struct stat info {};
  EXPECT_NE(stat(highscoreFileName, &info), 0);
}

// The name entry with key events pushed into SDL, as the match window
// would receive them.
struct NameEntry : Highscores {
  // SDL video is initialised so pushed key events have a queue. The file starts empty, so a stored
  // name is the only group in it.
  void SetUp() override {
    Highscores::SetUp();
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    resetKeyboard();
    writeFile(highscoreFileName, "");
  }
  void TearDown() override { resetKeyboard(); }
  // All presses are pushed before all releases, and then a single call to the name entry runs.
  // Every key in the lists therefore arrives within one frame, in the given order.
  void tap(const std::vector<int>& downs, const std::vector<int>& ups) {
    for (int code : downs) pushKey(code, true);
    for (int code : ups) pushKey(code, false);
    enterHighscoreName();
  }
};

// A typed letter and Backspace in the same frame leave the name as it was. A letter alone is
// appended in lower case, and without Return nothing is stored yet.
TEST_F(NameEntry, LetterAndBackspaceInOneFrameCancelOut) {
  playerName = "Ab";
  tap({keyC, scanCode::backspace}, {keyC, scanCode::backspace});
  EXPECT_EQ(playerName, "Ab");
  tap({keyC}, {keyC});
  EXPECT_EQ(playerName, "Abc");
  EXPECT_EQ(highscorePending, 1);
}

// The last character is two bytes in UTF-8 and goes with a single Backspace. A Backspace on an
// already empty name keeps it empty.
TEST_F(NameEntry, BackspaceRemovesOneWholeCharacter) {
  playerName = "Kä";
  tap({scanCode::backspace}, {scanCode::backspace});
  EXPECT_EQ(playerName, "K");
  tap({scanCode::backspace}, {scanCode::backspace});
  tap({scanCode::backspace}, {scanCode::backspace});
  EXPECT_EQ(playerName, "");
}

TEST_F(NameEntry, ReturnOnAnEmptyNameIsRefused) {
  tap({scanCode::enter}, {scanCode::enter});
  EXPECT_EQ(highscorePending, 1);
  EXPECT_EQ(readFile(highscoreFileName), "");
}

// The letter is applied before Return stores the name, so the file gets "Abx" with this counter as
// its only group.
TEST_F(NameEntry, LetterAndReturnInOneFrameStoreTheNameWithTheLetter) {
  playerName = "Ab";
  enemyCounter = 7;
  tap({keyX, scanCode::enter}, {keyX, scanCode::enter});
  EXPECT_EQ(highscorePending, 0);
  EXPECT_EQ(playerName, "Abx");
  openPrefs(highscoreFileName);
  ASSERT_EQ(examineGroups(), 1);
  ASSERT_EQ(nextGroup(), 1);
  EXPECT_EQ(groupName(), "Abx");
  EXPECT_EQ(readInt("AnzahlGegner", 0), 7);
  EXPECT_EQ(nextGroup(), 0);
  closePrefs();
}

// The screen is cleared to pure green so that every pixel the panel leaves alone can be told apart
// from the panel.
TEST_F(NameEntry, PanelIsDrawnOverTheFrame) {
  ASSERT_NE(openWindow(5, 0, 0, 1680, 1050, "Kaperwind", windowBorderless | windowGame, noOwner),
            0);
  ASSERT_NE(openGameScreen(5, 1680, 1050), 0);
  fontSmall = loadFont(1, "Arial", 12, 0);
  playerName = "Kapitän";
  clearScreen(0x00FF00);
  enterHighscoreName();
  std::string pixels;
  int width = 0, height = 0;
  ASSERT_TRUE(readScreenPixels(pixels, width, height));
  ASSERT_EQ(width, 1680);
  // Packs the RGB24 triplet at (x, y) into 0xRRGGBB.
  auto pixel = [&](int x, int y) {
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(pixels.data()) + (y * width + x) * 3;
    return (p[0] << 16) | (p[1] << 8) | p[2];
  };
  // Counts the pixels of a colour in the half-open box [x0, x1) by [y0, y1).
  auto countIn = [&](int x0, int y0, int x1, int y1, int rgb) {
    int count = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) count += pixel(x, y) == rgb;
    return count;
  };
  ASSERT_EQ(static_cast<int>(pixels.size()), width * height * 3);
  // The two blue points lie just inside the panel. The green corner points show that its corners
  // are rounded, and the green point at x 689 shows its left edge lies to the right of that
  // column.
  EXPECT_EQ(pixel(695, 760), 0x000087);
  EXPECT_EQ(pixel(985, 815), 0x000087);
  EXPECT_EQ(pixel(690, 700), 0x00FF00) << "rounded corner";
  EXPECT_EQ(pixel(989, 819), 0x00FF00) << "rounded corner";
  EXPECT_EQ(pixel(689, 760), 0x00FF00);
  EXPECT_EQ(pixel(960, 755), 0xFFFFFF) << "name box";
  EXPECT_GT(countIn(720, 745, 800, 768, 0x000000), 20) << "the name in black";
  // The name has no padding or cursor drawn right of it inside the white box.
  EXPECT_EQ(countIn(870, 745, 965, 768, 0x000000), 0) << "nothing right of the name";
  EXPECT_GT(countIn(760, 708, 920, 728, 0xFFFFFF), 20) << "the prompt in white";
  EXPECT_GT(countIn(760, 778, 920, 798, 0xFFFFFF), 20) << "the hint in white";
  EXPECT_EQ(countIn(0, 0, 1680, 690, 0x00FF00), 1680 * 690) << "nothing drawn above the panel";
  closeGameScreen();
  closeWindow(5);
}

// Rows keep the file's order, not the order of the counts. Ship numbers are one-based, and two
// ships are joined with " + ". Out-of-range ship numbers and a Schiff2 of 0 show nothing, and a
// missing count shows "0". An unknown difficulty is blank, and a missing or zero date shows the
// epoch.
TEST_F(Highscores, TableShowsTheRowsInFileOrder) {
  writeFile(highscoreFileName,
            "[Zoe]\nSchiff=3\nAnzahlGegner=12\nSchwierigkeit=3\nDatum=1796835909\n"
            "[Anna]\nSchiff=1\nSchiff2=2\nAnzahlGegner=4\nSchwierigkeit=1\nDatum=0\n"
            "[Max]\nSchiff=4\nSchiff2=9\nSchwierigkeit=7\n"
            "[Eva]\nSchiff=2\nSchiff2=0\nSchwierigkeit=2\n");
  // Window 0 is opened first to stand beside the table. The table itself opens as window 7, with
  // list control 104 and button 105.
  ASSERT_NE(openWindow(0, 0, 0, 800, 600, "Kaperwind", windowCloseBox | windowCentred, noOwner), 0);
  showHighscores();
  ASSERT_TRUE(windowExists(7));
  EXPECT_EQ(windowTitle(7), "Überlebenskampf Highscores");
  int x, y, w = 0, h = 0;
  ASSERT_TRUE(windowGeometry(7, x, y, w, h));
  EXPECT_EQ(w, 580);
  EXPECT_EQ(h, 300);
  ASSERT_TRUE(controlGeometry(104, x, y, w, h));
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({5, 5, 570, 260}));
  ASSERT_TRUE(controlGeometry(105, x, y, w, h));
  EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({500, 270, 75, 25}));
  EXPECT_EQ(getText(105), "Ok");
  const std::vector<std::vector<std::string>> rows = {
      {"Zoe", "Fregatte", "12", "Schwer", "09/12/2026, 17:05:09"},
      {"Anna", "Kogge + Brigg", "4", "Einfach", "01/01/1970, 00:00:00"},
      {"Max", "", "0", "", "01/01/1970, 00:00:00"},
      {"Eva", "Brigg", "0", "Mittel", "01/01/1970, 00:00:00"}};
  ASSERT_EQ(countItems(104), 4);
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(itemText(104, row, column), rows[row][column]) << row << "/" << column;
  closeWindow(7);
  closeWindow(0);
}

TEST_F(Highscores, TableWithoutFileIsEmpty) {
  // With no file the table still opens, with no rows.
  showHighscores();
  ASSERT_TRUE(windowExists(7));
  EXPECT_EQ(countItems(104), 0);
  closeWindow(7);
}

}  // namespace
