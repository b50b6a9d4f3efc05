// Start-up in order, with services that fail.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "game/startup.h"
#include "platform/screen/drawing.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/shown_box.h"
#include "tests/support.h"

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
  EXPECT_EQ(fontSmall, 1);
  EXPECT_EQ(fontLarge, 2);
  EXPECT_EQ(fontHuge, 3);
  EXPECT_EQ(fontPoints(fontSmall), 12);
  EXPECT_EQ(fontPoints(fontLarge), 50);
  EXPECT_EQ(fontPoints(fontHuge), 100);
  EXPECT_EQ(imageWidth(menuPicture), 250);
  EXPECT_EQ(imageHeight(menuPicture), 181);
  EXPECT_EQ(ships.size(), 1u);
  EXPECT_EQ(enemyClassChoice.size(), 1u);
}

TEST_F(StartupTest, WithoutNetworkTheProgramEndsWithCodeOneBeforeAnyWindow) {
  EXPECT_EXIT(
      {
        startupServices.network = failingService;
        scriptMessageBoxes({messageYes});
        std::atexit(reportAtExit);
        startGame();
        std::abort();  // start-up must not go on without the network
      },
      ::testing::ExitedWithCode(1),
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
      ::testing::ExitedWithCode(1), "box: Fehler\\|Konnte Sprite nicht initialisieren\n");
}

// Services record that they were started, so a fatal failure can show
// that no later step ran.
std::string started;
int startedOk(char name) {
  started += name;
  return 1;
}
void reportStarted() { std::fprintf(stderr, "started: %s\n", started.c_str()); }

using Service = int (*StartupServices::*)();
void startWithFailing(Service failing) {
  startupServices = {[] { return startedOk('s'); }, [] { return startedOk('t'); },
                     [] { return startedOk('k'); }, [] { return startedOk('m'); },
                     [] { return startedOk('j'); }, [] { return startedOk('a'); },
                     [] { return startedOk('n'); }};
  startupServices.*failing = failingService;
  scriptMessageBoxes({messageYes});
  std::atexit(reportStarted);
  std::atexit(reportAtExit);
  startGame();
  std::abort();
}

TEST_F(StartupTest, EachFatalFailureShowsItsMessageAndStopsTheSequence) {
  struct Case {
    Service service;
    const char* message;
    const char* startedBefore;
  } cases[] = {
      {&StartupServices::sprites, "Konnte Sprite nicht initialisieren", ""},
      {&StartupServices::transformableSprites, "Konnte Sprite3D nicht initialisieren", "s"},
      {&StartupServices::keyboard, "Konnte Tastatur nicht finden", "st"},
      {&StartupServices::mouse, "Konnte Maus nicht finden", "stk"},
      {&StartupServices::network, "Konnte keine Internetverbindung finden", "stkmja"},
  };
  for (const Case& c : cases) {
    std::string expected = std::string("box: Fehler\\|") + c.message +
                           "\nmain window open: 0\nstarted: " + c.startedBefore + "\n";
    EXPECT_EXIT(startWithFailing(c.service), ::testing::ExitedWithCode(1), expected);
  }
}

// The boxes as FLTK really shows them, not scripted: one "OK" button,
// pressed as the player would; start-up then goes on (and the player quits
// with code 0) or ends with code 1.
ShownBox startupBox;
void reportShownBox() {
  std::string buttons;
  for (const std::string& label : startupBox.buttons) buttons += "[" + label + "]";
  std::fprintf(stderr, "shown: %s|%s|%s\n", startupBox.title.c_str(), startupBox.texts.c_str(),
               buttons.c_str());
}

TEST_F(StartupTest, FailureBoxesHaveOneOkButton) {
  struct Case {
    Service service;
    const char* message;
    int exitCode;
  } cases[] = {
      {&StartupServices::sound, "Konnte kein angeschlossenes Audioausgabegerät finden", 0},
      {&StartupServices::sprites, "Konnte Sprite nicht initialisieren", 1},
      {&StartupServices::network, "Konnte keine Internetverbindung finden", 1},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          startupServices.*c.service = failingService;
          std::atexit(reportShownBox);
          watchForBox(startupBox);
          startGame();
          shutdown();  // past the sound box start-up goes on: quit as the player would
        },
        ::testing::ExitedWithCode(c.exitCode),
        std::string("shown: Fehler\\|.*") + c.message + ".*\\|\\[OK\\]\n");
  }
}

// The real program with arguments and what it should see of the
// environment, in the given folder, standard output and error into
// stdout.txt and stderr.txt there; its exit code, or -1 when it did not end
// in time.
int runProgram(const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, const TempDir& folder) {
  std::vector<char*> envp;
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);
  std::vector<std::string> words = {"kaperwind"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.path.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, folder.file("stdout.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, folder.file("stderr.txt").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t child = 0;
  int spawned = posix_spawn(&child, KAPERWIND_BINARY, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // Generous: other work may share the machine.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Started from a terminal with no display at all, where SDL falls back to
// its offscreen stand-in: the program ends as after any fatal start-up
// failure, with code 1, and says why on standard error instead of in a box.
std::vector<std::string> environmentWithoutDisplays() {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string text = *entry;
    for (const char* dropped : {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER="})
      if (text.rfind(dropped, 0) == 0) text.clear();
    if (!text.empty()) environment.push_back(text);
  }
  return environment;
}

TEST(StartupWithoutDisplay, ProgramEndsAndSaysWhyOnStandardError) {
  const std::vector<std::string> environment = environmentWithoutDisplays();
  for (const char* videoDriver : {"", "SDL_VIDEODRIVER="}) {
    SCOPED_TRACE(*videoDriver ? "SDL_VIDEODRIVER empty" : "SDL_VIDEODRIVER unset");
    TempDir dir;
    std::vector<std::string> childEnvironment = environment;
    if (*videoDriver) childEnvironment.push_back(videoDriver);
    EXPECT_EQ(runProgram({}, childEnvironment, dir), 1);
    std::string errors = "\n" + readFile(dir.file("stderr.txt"));
    EXPECT_NE(errors.find("\nFehler: Konnte Sprite nicht initialisieren\n"), std::string::npos)
        << errors;
  }
}

// SDL opens its video, but the menu's X display cannot be had: a Wayland
// desktop without XWayland, or a DISPLAY whose server is gone. The game
// must end as without any display, not silently.
TEST(StartupWithoutMenuDisplay, ProgramEndsAndSaysWhyOnStandardError) {
  int unused = 4000;  // a display number no server listens on
  while (access(("/tmp/.X11-unix/X" + std::to_string(unused)).c_str(), F_OK) == 0) ++unused;
  const std::string deadDisplay = "DISPLAY=:" + std::to_string(unused);
  const std::string waylandOnly = "WAYLAND_DISPLAY=wayland-kaperwind-test";
  const std::vector<std::vector<std::string>> cases = {
      {deadDisplay, "SDL_VIDEODRIVER=dummy"},
      {deadDisplay, "SDL_VIDEODRIVER=offscreen"},
      {deadDisplay + ".0", waylandOnly, "SDL_VIDEODRIVER=offscreen"},
      {waylandOnly, "SDL_VIDEODRIVER=dummy"},
      {waylandOnly, "SDL_VIDEODRIVER=offscreen"},
  };
  for (const std::vector<std::string>& added : cases) {
    std::string name;
    for (const std::string& entry : added) name += entry + " ";
    SCOPED_TRACE(name);
    TempDir dir;
    std::vector<std::string> environment = environmentWithoutDisplays();
    environment.insert(environment.end(), added.begin(), added.end());
    EXPECT_EQ(runProgram({}, environment, dir), 1);
    std::string errors = "\n" + readFile(dir.file("stderr.txt"));
    EXPECT_NE(errors.find("\nFehler: Konnte Sprite nicht initialisieren\n"), std::string::npos)
        << errors;
    EXPECT_EQ(errors.find("Fehler: Konnte Sprite3D"), std::string::npos) << errors;
  }
}

// The command line is answered before anything starts, in an empty folder:
// with an empty environment (no display, no home), and with the test's own,
// whose display would show the menu if the game went on (it would then not
// end: -1).
TEST(CommandLine, IsAnsweredBeforeTheGameStarts) {
  std::vector<std::string> withDisplay;
  for (char** entry = environ; *entry; ++entry) withDisplay.push_back(*entry);
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under Xvfb, as test.sh runs it";
  const std::string version = std::string("Kaperwind ") + KAPERWIND_VERSION + "\n";
  const std::string usage = "Usage: kaperwind [--help | --version]\n";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string output;  // whole, or its first line for the help
    std::string refused;  // the word the one line on standard error names
  } cases[] = {
      {{"--version"}, 0, version, ""},
      {{"--vers"}, 0, version, ""},  // long options may be shortened
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--bogus"}, 2, "", "'--bogus'"},
      {{"-x"}, 2, "", "'-x'"},
      {{"--version=3"}, 2, "", "'--version=3'"},
      {{"--fullscreen", "--help"}, 2, "", "'--fullscreen'"},
      {{"Fregatte"}, 2, "", "'Fregatte'"},
  };
  const std::vector<std::string> empty;
  const std::vector<std::string>* environments[] = {&withDisplay, &empty};
  for (const std::vector<std::string>* environment : environments) {
    for (const Case& c : cases) {
      std::string name;
      for (const std::string& word : c.arguments) name += word + " ";
      SCOPED_TRACE(name + (environment->empty() ? "(empty environment)" : "(with a display)"));
      TempDir dir;
      EXPECT_EQ(runProgram(c.arguments, *environment, dir), c.exitCode);
      std::string output = readFile(dir.file("stdout.txt"));
      std::string errors = readFile(dir.file("stderr.txt"));
      if (c.output == usage) {
        EXPECT_EQ(output.substr(0, usage.size()), usage) << output;
        EXPECT_NE(output.find("--help"), std::string::npos) << output;
        EXPECT_NE(output.find("--version"), std::string::npos) << output;
        EXPECT_NE(output.find("kaperwind(6)"), std::string::npos) << output;
      } else {
        EXPECT_EQ(output, c.output);
      }
      if (c.refused.empty()) {
        EXPECT_EQ(errors, "");
      } else {
        EXPECT_EQ(errors.rfind("kaperwind: ", 0), 0u) << errors;
        EXPECT_NE(errors.find(c.refused), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        EXPECT_TRUE(!errors.empty() && errors.back() == '\n') << errors;
      }
    }
  }
}

// A desktop's "log out" sends SIGTERM: the game must end, not swallow it.
TEST_F(StartupTest, TerminationSignalEndsTheGame) {
  EXPECT_EXIT(
      {
        startGame();
        std::raise(SIGTERM);
        for (int i = 0; i < 10; ++i) pollEvent();
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
