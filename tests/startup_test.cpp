// Start-up in order, with services that fail.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "game/startup.h"
#include "game/state.h"
#include "platform/drawing.h"
#include "platform/windows.h"

namespace {

int failingService() { return 0; }

// Prints what a child process showed before it ended, for EXPECT_EXIT.
void reportAtExit() {
  for (const std::string& entry : messageBoxLog()) std::fprintf(stderr, "box: %s\n", entry.c_str());
  std::fprintf(stderr, "main window open: %d\n", windowExists(0));
}

class StartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    saved = startupServices;
    scriptMessageBoxes({});
  }
  void TearDown() override { startupServices = saved; }
  StartupServices saved{};
};

TEST_F(StartupTest, CheckStartupPassesResultsOnAndReportsFailures) {
  EXPECT_EQ(checkStartup(7, "nie gezeigt", true), 7);
  EXPECT_TRUE(messageBoxLog().empty());
  scriptMessageBoxes({messageYes});
  EXPECT_EQ(checkStartup(0, "Konnte kein angeschlossenes Audioausgabegerät finden", false), 0);
  ASSERT_EQ(messageBoxLog().size(), 1u);
  EXPECT_EQ(messageBoxLog()[0], "Fehler|Konnte kein angeschlossenes Audioausgabegerät finden");
}

TEST_F(StartupTest, WithoutSoundTheGameStartsSilently) {
  startupServices.sound = failingService;
  scriptMessageBoxes({messageYes});
  startGame();
  EXPECT_EQ(soundAvailable, 0);
  EXPECT_EQ(networkAvailable, 1);
  ASSERT_EQ(messageBoxLog().size(), 1u);
  EXPECT_EQ(messageBoxLog()[0], "Fehler|Konnte kein angeschlossenes Audioausgabegerät finden");
  EXPECT_NE(fontSmall, 0);
  EXPECT_NE(fontLarge, 0);
  EXPECT_NE(fontHuge, 0);
  EXPECT_EQ(imageWidth(menuPicture), 250);
  EXPECT_EQ(imageHeight(menuPicture), 181);
  EXPECT_EQ(ships.size(), 1u);
  EXPECT_EQ(enemyClassChoice.size(), 1u);
}

TEST_F(StartupTest, WithoutNetworkTheProgramEndsWithCodeZeroBeforeAnyWindow) {
  EXPECT_EXIT(
      {
        startupServices.network = failingService;
        scriptMessageBoxes({messageYes});
        std::atexit(reportAtExit);
        startGame();
        std::abort();  // start-up must not go on without the network
      },
      ::testing::ExitedWithCode(0),
      "box: Fehler\\|Konnte keine Internetverbindung finden\nmain window open: 0");
}

TEST_F(StartupTest, MissingSpriteSystemIsFatal) {
  EXPECT_EXIT(
      {
        startupServices.sprites = failingService;
        scriptMessageBoxes({messageYes});
        std::atexit(reportAtExit);
        startGame();
        std::abort();
      },
      ::testing::ExitedWithCode(0), "box: Fehler\\|Konnte Sprite nicht initialisieren\n");
}

}  // namespace
