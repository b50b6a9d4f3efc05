// The match window and the event queue without any X display: SDL's dummy
// video driver only. Nothing here may open the FLTK display.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/events/events.h"
#include "platform/windows/windows.h"
#include "platform/windows/windows_shared.h"

namespace {

class GameWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    unsetenv("DISPLAY");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  }
  void SetUp() override { useManualClock(true); }
  void TearDown() override {
    closeAllWindows();
    scriptMessageBoxes({});
    useManualClock(false);
    EXPECT_FALSE(fltkDisplayOpen());
  }
};

TEST_F(GameWindowTest, MatchWindowCoversTheFirstDisplay) {
  SDL_Rect bounds;
  ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0);
  EXPECT_EQ(desktopWidth(), bounds.w);
  EXPECT_EQ(desktopHeight(), bounds.h);
  ASSERT_NE(openWindow(5, 0, 0, desktopWidth(), desktopHeight(), "Kaperwind",
                       windowGame | windowBorderless, noOwner),
            0);
  SDL_Window* window = gameSdlWindow(5);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_BORDERLESS);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Kaperwind");
  EXPECT_EQ(gameWindowNumberOf(SDL_GetWindowID(window)), 5);
  EXPECT_EQ(gameWindowNumberOf(SDL_GetWindowID(window) + 100), -1);
  EXPECT_EQ(windowExists(5), 1);
  EXPECT_EQ(windowTitle(5), "Kaperwind");
  int x, y, w, h;
  ASSERT_TRUE(windowGeometry(5, x, y, w, h));
  EXPECT_EQ(w, bounds.w);
  EXPECT_EQ(h, bounds.h);
  // Controls have no place in the match window.
  button(1, 0, 0, 10, 10, "Beenden");
  EXPECT_EQ(controlExists(1), 0);
  closeWindow(5);
  EXPECT_EQ(gameSdlWindow(5), nullptr);
  EXPECT_EQ(windowExists(5), 0);
}

TEST_F(GameWindowTest, CountdownTimerAndQueuedEventsOfTheMatchWindow) {
  ASSERT_NE(openWindow(5, 0, 0, 640, 480, "Kaperwind", windowGame | windowBorderless, noOwner),
            0);
  addWindowTimer(5, 280, 1000);
  queuePlatformEvent(eventCloseWindow, 5, -1, eventTypeClick, 0);
  ASSERT_EQ(waitEvent(2), eventCloseWindow);
  EXPECT_EQ(eventWindow(), 5);
  EXPECT_EQ(waitEvent(2), eventNone);
  int ticks = 0;
  for (int step = 0; step < 30; ++step) {
    advanceManualClock(100);
    while (waitEvent(2) == eventTimer) {
      EXPECT_EQ(eventTimerNumber(), 280);
      ++ticks;
    }
  }
  EXPECT_EQ(ticks, 3);
  closeWindow(5);
  advanceManualClock(5000);
  EXPECT_EQ(pollEvent(), eventNone);
}

TEST_F(GameWindowTest, BoxesAnswerNoWhenTheyCannotBeShown) {
  ASSERT_NE(openWindow(5, 0, 0, 640, 480, "Kaperwind", windowGame, noOwner), 0);
  // What no box could show goes to standard error, one line each.
  testing::internal::CaptureStderr();
  // No display for SDL's box: a box that fails counts as No.
  EXPECT_EQ(messageBox("Kaperwind", "Zum Hauptmenu?", messageYesNo | messageIconQuestion),
            messageNo);
  closeWindow(5);
  // Nor for an FLTK window or box.
  EXPECT_EQ(openWindow(0, 0, 0, 405, 180, "Kaperwind 2 - Build 18", windowCloseBox, noOwner), 0);
  EXPECT_EQ(windowExists(0), 0);
  EXPECT_EQ(messageBox("Fehler", "Konnte Server nicht finden", messageOk | messageIconError),
            messageNo);
  scriptMessageBoxes({messageYes});
  EXPECT_EQ(messageBox("Kaperwind", "Neustart?", messageYesNo), messageYes);
  EXPECT_EQ(messageBoxLog().size(), 1u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Kaperwind: Zum Hauptmenu?\nFehler: Konnte Server nicht finden\n");
}

}  // namespace
