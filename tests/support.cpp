/*
 * Implements the shared test helpers: temporary working folders, whole-file reads and writes, raw
 * loopback sockets, the menu fixtures, a polling wait, frame-driven match play and a private Xvfb
 * display. TempDir changes the process's working directory for its lifetime, so the helpers that
 * use bare file names (linkGameData, prepareMenuFolder) must run while a TempDir is alive.
 * startOwnDisplay keeps the child's pid in file-local state, which stopDisplay clears at process
 * exit.
 */
#include "tests/support.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "files/ship_data.h"
#include "game/embedded.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"

namespace fs = std::filesystem;

std::string gameDir() { return KAPERWIND_GAME_DIR; }
std::string testDataDir() { return KAPERWIND_TEST_DATA; }

// mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable array and
// not a literal; the old directory is saved so the destructor can return to it.
TempDir::TempDir() {
  char pattern[] = "/tmp/kaperwind-test-XXXXXX";
  path = mkdtemp(pattern);
  previous = fs::current_path().string();
  fs::current_path(path);
}

// The working directory is restored before removal so later tests never run inside a deleted
// folder; owner permissions are added back in case a test took them away, and errors are ignored
// so the destructor cannot throw.
TempDir::~TempDir() {
  fs::current_path(previous);
  std::error_code ignored;
  fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path, ignored);
}

// Binary mode keeps bytes such as \r\n exactly as stored.
std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Truncation makes the file hold exactly the given bytes, whatever it held before.
void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

void linkGameData() {
  std::error_code ignored;
  // The error is ignored, so a Data link that already exists is left as it is.
  fs::create_directory_symlink(gameDir() + "/Data", "Data", ignored);
}

int listenOnLoopback(int& port) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed address leaves sin_port at 0, so bind lets the kernel pick a free port, which
  // getsockname then reads back into address.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  sockaddr* any = reinterpret_cast<sockaddr*>(&address);
  // The checks run left to right and stop at the first failure; the socket is closed on any
  // failure after it was created.
  if (listener < 0 || bind(listener, any, size) != 0 || listen(listener, 1) != 0 ||
      getsockname(listener, any, &size) != 0) {
    if (listener >= 0) close(listener);
    return -1;
  }
  port = ntohs(address.sin_port);
  return listener;
}

int dialLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

// Loads font slot 1 and decodes the embedded menu JPEG into image 0, then links Data/ before
// writing the data file from the fixture.
void prepareMenuFolder() {
  fontSmall = loadFont(1, "Arial", 12, 0);
  decodeImageFromMemory(0, menuPictureJpeg, menuPictureJpegSize);
  linkGameData();
  writeFile(dataFileName, readFile(testDataDir() + "/menu_classes.ini"));
}

bool eventually(const std::function<bool()>& done) {
  // 3000 tries with 1 ms sleeps gives roughly three seconds; done is asked before the first sleep,
  // so a condition already true returns at once.
  for (int attempt = 0; attempt < 3000; attempt++) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

bool playThenLeave(int frames, const std::function<void(int frame)>& before) {
  for (int frame = 0; frame < frames; frame++) {
    before(frame);
    // Stops at the first frame whose loop reports the match over, without trying to leave.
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

// Pid of the running Xvfb child; 0 means none is running.
pid_t xvfb = 0;

void stopDisplay() {
  if (xvfb <= 0) return;
  kill(xvfb, SIGTERM);
  // Reaping the child avoids a zombie, and resetting the pid makes a second call do nothing.
  waitpid(xvfb, nullptr, 0);
  xvfb = 0;
}

}  // namespace

// Xvfb writes the display number it took to the pipe.
bool startOwnDisplay(const std::string& size, bool glx) {
  int fds[2];
  if (pipe(fds) != 0) return false;
  xvfb = fork();
  if (xvfb == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);  // gone with the test, however it ends
    // The child closes the read end and hands the write end's number to -displayfd; if exec fails,
    // _exit closes it without writing anything.
    close(fds[0]);
    std::string fd = std::to_string(fds[1]), screen = size + "x24";
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-dpi", "96",
           "-nolisten", "tcp", glx ? "+extension" : "-extension", "GLX", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent closes its copy of the write end so that read sees end-of-file once the child
  // closes or exits, instead of blocking forever.
  close(fds[1]);
  std::string number;
  char c;
  while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  // An empty number means Xvfb never reported a display, for example because it could not be
  // started.
  if (number.empty()) return false;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  setenv("SDL_VIDEODRIVER", "x11", 1);
  std::atexit(stopDisplay);  // after the test main has closed the windows
  return true;
}
