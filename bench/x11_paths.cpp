// The same heavy and light matches on the X11 driver (the Xvfb of the
// README's command, whose OpenGL is Mesa's CPU rasterizer): first the path
// the game chooses there (our frame with its own shape, a whole multiple
// from twice its size up, scaled by the X server), then the X server's
// bilinear stretch over the whole window as before, then SDL's stretch in
// our process, then SDL's OpenGL renderer kept on purpose, side by side.
// Runs in a child process of its own, as SDL's video driver is chosen once
// per process.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "files/ship_data.h"
#include "game/match.h"
#include "game/startup.h"
#include "platform/screen/own_frame/own_frame.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

FrameTimes timeMatch(bool heavy, int& frame) {
  if (heavy) setUpDeathmatch(2, 5);
  else setUpDeathmatch(1, 1);
  openMatch();
  runCountdown();
  timeFrames(std::min(250, timedFrames), heavy, frame);  // the sea's first lap
  FrameTimes times = timeFrames(timedFrames, heavy, frame);
  leaveMatch();
  return times;
}

void benchPath(const std::string& label) {
  printRow(label + ": desktop", format("%.0f x %.0f", desktopWidth(), desktopHeight()));
  int frame = 0;
  setUpDeathmatch(2, 5);
  openMatch();
  std::string path = screenDrawingPath();
  if (serverStretching()) path += ", X server";
  int x = 0, y = 0, w = 0, height = 0;
  if (path == "own frame" || serverStretching()) {
    primaryMonitor(x, y, w, height);
    FramePlace place = placeFrame(fieldWidth, fieldHeight, w, height);
    path += format(": shown %.0f x %.0f", place.area.w, place.area.h);
    path += place.multiple >= 2 ? format(", %.0f x %.0f per pixel", place.multiple, place.multiple)
                                : std::string(", smooth");
  }
  leaveMatch();
  FrameTimes heavy = timeMatch(true, frame), light = timeMatch(false, frame);
  Stats h = statsOf(heavy.whole), hp = statsOf(heavy.perStep.back()), l = statsOf(light.whole);
  printRow(label + ": drawing path", path);
  printRow(label + ": heavy whole frame (median / p99)", format("%.0f / %.0f us", h.median, h.p99));
  printRow(label + ":   of which presenting (median / p99)", format("%.0f / %.0f us", hp.median, hp.p99));
  printRow(label + ": light whole frame (median / p99)", format("%.0f / %.0f us", l.median, l.p99));
  printPaced(label + ", paced light", playPaced(false, frame, 4));
  printPaced(label + ", paced heavy", playPaced(true, frame, 4));
}

}  // namespace

// In the child: the X11 driver on the display the benchmark was given.
int runX11Child() {
  setenv("SDL_VIDEODRIVER", "x11", 1);
  startGame();
  setFramePacing(0);
  readShipClasses();
  if (shipClasses.empty()) return 1;
  useManualClock(true);
  benchPath("X11, the game's choice");
  stretchOverWholeWindow(1);
  benchPath("X11, X server stretch over the whole window (before)");
  stretchOverWholeWindow(0);
  useServerStretch(0);
  benchPath("X11, SDL's stretch");
  useServerStretch(1);
  printRow("X11: GL renderer SDL offered", lastGlRenderer().empty() ? "none" : lastGlRenderer());
  if (lastGlRenderer().empty()) return 0;  // an Xvfb without GLX: nothing else to keep
  keepCpuGlRenderer(1);
  benchPath("X11, OpenGL kept");
  keepCpuGlRenderer(0);
  return 0;
}

void benchX11Paths() {
  if (!std::getenv("DISPLAY")) {
    printRow("X11 drawing paths", "needs an X display");
    return;
  }
  std::fflush(stdout);
  pid_t child = fork();
  if (child == 0) {
    std::string frames = "frames=" + std::to_string(timedFrames);
    execl("/proc/self/exe", "kaperwind_bench", "x11-child", frames.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) printRow("X11 drawing paths", "failed");
}
