// The survival name entry as a player meets it: the match is lost, keys
// arrive as SDL events, and every frame runs the whole match loop, which
// polls the keyboard several times before the name entry reads it.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "files/highscores.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/store/prefs.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// Set-1 scan codes of the letters used here.
constexpr int keyA = 30, keyB = 48, keyC = 46, keyO = 24, keyV = 47, keyX = 45;
constexpr int keyBracket = 27;  // "]"

// One frame of input: keys that go down, then keys that come up, before
// the frame runs; the answers of the question boxes it may raise.
struct Step {
  std::vector<int> downs;
  std::vector<int> ups;
  std::vector<int> answers;
};

struct TypingCase {
  const char* name;
  std::string before;          // playerName from an earlier match
  std::vector<Step> beforePanel;  // while the player's ship burns
  std::vector<Step> steps;     // once the panel is shown
  std::string typed;           // playerName afterwards
  bool stored;                 // Return took it
  std::vector<std::string> asked;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class SurvivalName : public ::testing::TestWithParam<TypingCase> {
 protected:
  TempDir dir;
  void SetUp() override {
    startMatchServices();
    resetGameState();
    seedRandom(3);
    useManualClock(true);
    scriptMessageBoxes({});
    linkGameData();
    writeFile(highscoreFileName, "");
    setUpOneOnOne(2);
    difficulty = 2;
    enemyCounter = 4;
  }
  void TearDown() override {
    if (windowExists(5)) closeMatch();
    useManualClock(false);
  }

  void play(const Step& step) {
    if (!step.answers.empty()) scriptMessageBoxes(step.answers);
    for (int code : step.downs) pushKey(code, true);
    for (int code : step.ups) pushKey(code, false);
    ASSERT_TRUE(playMatchFrame());
  }

  // The player's ship burns down; the panel appears in the frame that
  // finds it gone. The steps before it run in the first frames.
  void loseMatch(const std::vector<Step>& beforePanel) {
    openMatch();
    ships[0].health = 0;
    for (const Step& step : beforePanel) play(step);
    for (int frame = 0; frame < 200 && matchOver == 0; frame++) play(Step{});
    ASSERT_EQ(matchOver, 1) << "the burning ship sank";
    ASSERT_EQ(highscorePending, 1);
  }

  // The groups of the highscore file with their counts.
  std::vector<std::string> storedEntries() {
    std::vector<std::string> entries;
    if (!openPrefs(highscoreFileName)) return entries;
    examineGroups();
    while (nextGroup()) entries.push_back(groupName() + "=" + std::to_string(readInt("AnzahlGegner", -1)));
    closePrefs();
    return entries;
  }
};

TEST_P(SurvivalName, TypedKeysReachTheName) {
  const TypingCase& c = GetParam();
  playerName = c.before;
  loseMatch(c.beforePanel);
  for (const Step& step : c.steps) play(step);
  EXPECT_EQ(playerName, c.typed);
  EXPECT_EQ(highscorePending, c.stored ? 0 : 1);
  std::vector<std::string> expected;
  if (c.stored) expected.push_back(c.typed + "=4");
  EXPECT_EQ(storedEntries(), expected);
  std::vector<std::string> asked;
  for (const std::string& q : c.asked) asked.push_back("Kaperwind|" + q);
  EXPECT_EQ(messageBoxLog(), asked);
  ASSERT_TRUE(playMatchFrame()) << "the decided match runs on until the player leaves";
}

// Keys held over several frames, as a person types.
std::vector<Step> typeSlowly(const std::vector<int>& codes) {
  std::vector<Step> steps;
  for (int code : codes) {
    steps.push_back(Step{{code}, {}, {}});
    steps.push_back(Step{{}, {code}, {}});
  }
  return steps;
}

std::vector<Step> concat(std::vector<Step> a, const std::vector<Step>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const Step returnKey{{scanCode::enter}, {scanCode::enter}, {}};

INSTANTIATE_TEST_SUITE_P(
    Cases, SurvivalName,
    ::testing::Values(
        TypingCase{"LettersTypedOverSeveralFramesAndReturn", "", {},
                   concat(typeSlowly({keyB, keyO, keyB}), {returnKey}), "bob", true, {}},
        TypingCase{"NameOfAnEarlierMatchIsContinued", "Kap", {},
                   concat(typeSlowly({keyA}), {returnKey}), "Kapa", true, {}},
        TypingCase{"LetterAndBackspaceInOneFrameCancelOut", "ab",
                   {},
                   {Step{{keyC, scanCode::backspace}, {keyC, scanCode::backspace}, {}}}, "ab", false, {}},
        TypingCase{"LetterAndReturnInOneFrameStoreTheLetter", "ab",
                   {},
                   {Step{{keyX, scanCode::enter}, {keyX, scanCode::enter}, {}}}, "abx", true, {}},
        TypingCase{"BackspaceOnAnEmptyNameAndReturnDoNothing", "",
                   {},
                   {Step{{scanCode::backspace}, {scanCode::backspace}, {}}, returnKey}, "", false, {}},
        TypingCase{"KeyHeldWhenThePanelAppearsCountsWhenLetGo", "",
                   {Step{{scanCode::w}, {}, {}}},
                   {Step{{}, {scanCode::w}, {}}}, "w", false, {}},
        TypingCase{"KeysLetGoBeforeThePanelAreNotTyped", "",
                   {Step{{keyV}, {keyV}, {}}, Step{{scanCode::a}, {}, {}}, Step{{}, {scanCode::a}, {}}},
                   typeSlowly({keyO}), "o", false, {}},
        TypingCase{"SpaceAsksToRestartAndAfterNoAddsABlank", "ab",
                   {},
                   {Step{{scanCode::space}, {scanCode::space}, {messageNo}}}, "ab ", false,
                   {"Neustart?"}},
        TypingCase{"ClosingBracketIsLeftOut", "",
                   {},
                   concat(typeSlowly({keyA, keyBracket, keyB, keyC}), {returnKey}), "abc", true, {}}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

// A name that differs only in letter case is the same player: the group
// keeps its first spelling and takes the higher count.
TEST_F(SurvivalName, SameNameInOtherCaseRaisesTheStoredCount) {
  writeFile(highscoreFileName, "[Bob]\r\nSchiff = 1\r\nAnzahlGegner = 2\r\n");
  loseMatch({});
  for (const Step& step : concat(typeSlowly({keyB, keyO, keyB}), {returnKey})) play(step);
  EXPECT_EQ(storedEntries(), std::vector<std::string>{"Bob=4"});
}

}  // namespace
