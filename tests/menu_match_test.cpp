// "Spiel Starten" and the restart step with the real match loop, left
// at once through its scripted "Zum Hauptmenu?" question.
#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ship_data.h"
#include "game/menu_loop.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

void passes(int count = 3) {
  for (int i = 0; i < count; i++) runMenuPass();
}

// Keys pushed before a match are taken by the menu or forgotten when the
// match starts; so the tap goes in when the match window shows itself.
bool escapeArmed = false;

int tapEscapeOnMatchWindow(void*, SDL_Event* event) {
  if (!escapeArmed || event->type != SDL_WINDOWEVENT) return 0;
  escapeArmed = false;
  pushKey(scanCode::escape, true);
  pushKey(scanCode::escape, false);
  return 0;
}

// The next match sees Escape let go and answers its question with Yes.
void leaveNextMatch() {
  scriptMessageBoxes({messageYes});
  escapeArmed = true;
}

bool asked(const std::string& question) {
  for (const std::string& entry : messageBoxLog())
    if (entry.find(question) != std::string::npos) return true;
  return false;
}

std::vector<int> classesOfShips() {
  std::vector<int> classes;
  for (const Ship& s : ships) classes.push_back(s.classIndex);
  return classes;
}

class MenuMatch : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override {
    resetGameState();
    networkAvailable = 1;
    initSprites();
    initTransformableSprites();
    initKeyboard();
    prepareMenuFolder();
    fontLarge = loadFont(2, "Arial", 50, 0);
    fontHuge = loadFont(3, "Arial", 100, fontHighQuality);
    seedRandom(3);
    SDL_AddEventWatch(tapEscapeOnMatchWindow, nullptr);
    startMenu();
    passes();
  }
  void TearDown() override {
    SDL_DelEventWatch(tapEscapeOnMatchWindow, nullptr);
    escapeArmed = false;
    closeAllWindows();
  }
};

TEST_F(MenuMatch, StartBuildsTheTableRunsTheMatchAndRestartReusesIt) {
  netRole = 2;
  simulateUserEvent(9);
  passes();
  setState(66, 2);
  setState(19, 3);
  simulateUserEvent(19);
  passes();
  leaveNextMatch();
  simulateUserEvent(68);
  passes(1);

  EXPECT_TRUE(asked("Zum Hauptmenu?"));
  EXPECT_FALSE(windowExists(1));
  EXPECT_TRUE(windowExists(0));
  EXPECT_EQ(loopState, 0);
  ASSERT_EQ(ships.size(), 3u);
  EXPECT_EQ(ships[0].classIndex, 3);
  EXPECT_EQ(localPlayers, 1);
  EXPECT_EQ(difficulty, 1);
  EXPECT_EQ(gameMode, 1);
  EXPECT_EQ(netRole, 0);

  std::vector<int> first = classesOfShips();
  loopState = 2;
  leaveNextMatch();
  EXPECT_TRUE(runMenuPass());
  EXPECT_TRUE(asked("Zum Hauptmenu?"));
  EXPECT_EQ(loopState, 0);
  EXPECT_EQ(classesOfShips(), first);
}

}  // namespace
