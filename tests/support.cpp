#include "tests/support.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/match.h"
#include "platform/drawing.h"
#include "platform/input.h"
#include "platform/screen.h"
#include "platform/windows.h"

namespace fs = std::filesystem;

std::string gameDir() { return KAPERWIND_GAME_DIR; }
std::string testDataDir() { return KAPERWIND_TEST_DATA; }

TempDir::TempDir() {
  char pattern[] = "/tmp/kaperwind-test-XXXXXX";
  path = mkdtemp(pattern);
  previous = fs::current_path().string();
  fs::current_path(path);
}

TempDir::~TempDir() {
  fs::current_path(previous);
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void linkGameData() {
  std::error_code ignored;
  fs::create_directory_symlink(gameDir() + "/Data", "Data", ignored);
}

bool playThenLeave(int frames, const std::function<void(int frame)>& before) {
  for (int frame = 0; frame < frames; frame++) {
    before(frame);
    if (!playMatchFrame()) {
      ADD_FAILURE() << "the match ended by itself at frame " << frame;
      return false;
    }
  }
  bool left = leaveMatch();
  EXPECT_TRUE(left) << "Escape and Yes did not end the match";
  return left;
}

namespace {

pid_t glDisplay = 0;

void stopGlDisplay() {
  if (glDisplay <= 0) return;
  kill(glDisplay, SIGTERM);
  waitpid(glDisplay, nullptr, 0);
  glDisplay = 0;
}

}  // namespace

// Xvfb writes its display number to the pipe once it listens.
bool startGlDisplay() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  glDisplay = fork();
  if (glDisplay == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, however it ends
    close(fds[0]);
    std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1680x1050x24", "-dpi", "96",
           "-nolisten", "tcp", "+extension", "GLX", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::atexit(stopGlDisplay);  // after the test main has closed the windows
  return true;
}
