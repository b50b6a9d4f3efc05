// The match's questions as the player meets them where SDL cannot show a
// box (the dummy video driver here, an X server without core fonts on a
// desktop): Escape or Space in the real frame loop, FLTK's box with "Ja"
// and "Nein", one of them pressed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/shown_box.h"
#include "tests/support.h"

namespace {

struct QuestionCase {
  int key;
  const char* question;
  const char* press;
  bool goesOn;
  int loopStateAfter;
};

TEST(MatchQuestionBoxes, AskWithJaAndNein) {
  startMatchServices();
  const QuestionCase cases[] = {
      {scanCode::escape, "Zum Hauptmenu?", "Nein", true, 0},
      {scanCode::escape, "Zum Hauptmenu?", "Ja", false, 0},
      {scanCode::space, "Neustart?", "Nein", true, 0},
      {scanCode::space, "Neustart?", "Ja", false, 2},
  };
  for (const QuestionCase& c : cases) {
    SCOPED_TRACE(std::string(c.question) + " " + c.press);
    resetGameState();
    scriptMessageBoxes({});
    setUpOneOnOne(1);
    openMatch();
    ASSERT_TRUE(playMatchFrame());
    pushKey(c.key, true);
    pushKey(c.key, false);
    ShownBox box;
    box.press = c.press;
    watchForBox(box);
    bool goesOn = playMatchFrame();
    stopWatching(box);
    EXPECT_EQ(box.answered, 1);
    EXPECT_EQ(box.title, "Kaperwind");
    EXPECT_NE(box.texts.find(c.question), std::string::npos) << box.texts;
    EXPECT_EQ(box.buttons, (std::vector<std::string>{"Ja", "Nein"}));
    EXPECT_EQ(goesOn, c.goesOn);
    closeMatch();
    EXPECT_EQ(loopState, c.loopStateAfter);
  }
}

}  // namespace
