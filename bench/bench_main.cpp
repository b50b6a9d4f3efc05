// Kaperwind benchmarks: frame cost, match start, menu start, memory and LAN
// traffic, measured on the real code headless (SDL's dummy video driver,
// the software renderer into the 1680 x 1050 surface, no vsync, the
// countdown driven by the manual clock so no frame waits for events).
// Run under Xvfb for the menu row; see the README's "Benchmarks".
#include <X11/Xlib.h>
#include <malloc.h>
#include <time.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "files/ship_data.h"
#include "game/match.h"
#include "game/startup.h"
#include "game/state.h"
#include "lan/lan.h"
#include "platform/input.h"
#include "platform/internal.h"
#include "platform/network.h"
#include "platform/screen.h"
#include "platform/windows.h"

namespace {

using Clock = std::chrono::steady_clock;

// Frames per timed run; fewer for a run under a profiler.
int timedFrames = 1000;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

struct Stats {
  double median, p99;
};

Stats statsOf(std::vector<double> samples) {
  if (samples.empty()) return {0, 0};
  std::sort(samples.begin(), samples.end());
  return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

// CPU time of this thread: other programs on a shared machine stretch the
// wall clock of a frame, but not this.
double threadMicros() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

double medianOf(const std::vector<double>& samples) { return statsOf(samples).median; }

std::string format(const char* pattern, double a, double b = 0) {
  char text[96];
  std::snprintf(text, sizeof text, pattern, a, b);
  return text;
}

void printRow(const std::string& what, const std::string& value) {
  std::printf("| %-62s | %24s |\n", what.c_str(), value.c_str());
  std::fflush(stdout);
}

long statusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  size_t length = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, length, field) == 0) return std::atol(line.c_str() + length);
  return -1;
}

// From here on VmHWM counts the peak of what follows only.
void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Bytes handed out by malloc, from the heap and in blocks of their own.
double heapMiB() {
  struct mallinfo2 info = mallinfo2();
  return (info.uordblks + info.hblkhd) / 1048576.0;
}

// --- Scripted players -------------------------------------------------

void pushKey(int code, bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancodeOf(code));
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  SDL_PushEvent(&event);
}

// Both players sail ahead, change their turn every 40 frames and fire a
// broadside to each side now and then.
void scriptPlayers(int frame) {
  using namespace scanCode;
  if (frame == 0) {
    pushKey(w, true);
    pushKey(up, true);
  }
  if (frame % 40 == 0) {
    bool phase = frame / 40 % 2 != 0;
    pushKey(phase ? a : d, false);
    pushKey(phase ? d : a, true);
    pushKey(phase ? left : right, false);
    pushKey(phase ? right : left, true);
  }
  int fire[4] = {v, b, keypad1, keypad2};
  int key = fire[frame / 15 % 4];
  pushKey(key, frame % 15 == 0);
}

void releasePlayerKeys() {
  using namespace scanCode;
  for (int key : {w, a, d, v, b, up, left, right, keypad1, keypad2}) pushKey(key, false);
}

// --- Match set-up and load --------------------------------------------

void setUpDeathmatch(int players, int enemies) {
  ships.assign(players + enemies, Ship{});
  for (size_t i = 0; i < ships.size(); i++)
    ships[i].classIndex = static_cast<int>(i % shipClasses.size());
  gameMode = 1;
  localPlayers = static_cast<int8_t>(players);
  difficulty = 3;
  netRole = 0;
  p1Device = p2Device = 1;
  p1KeySet = 1;
  p2KeySet = 2;
}

std::mt19937 loadRandom(1);

int loadInt(int maximum) { return static_cast<int>(loadRandom() % (maximum + 1)); }

// Keep the heavy load steady: balls in flight across the field, the
// effect lists at their counts, every ship afloat.
void topUpHeavyLoad() {
  while (shots.size() < 300) {
    double x = 100 + loadInt(1480), y = 100 + loadInt(850);
    int8_t owner = static_cast<int8_t>(loadInt(static_cast<int>(ships.size()) - 1));
    shots.push_back(Shot{x, y, x, y, 7, double(loadInt(359)), 0, owner});
  }
  while (waterEffects.size() < 1500)
    waterEffects.push_back(Effect{loadInt(1650), loadInt(1020), 20 + loadInt(80)});
  while (hitEffects.size() < 200)
    hitEffects.push_back(Effect{loadInt(1650), loadInt(1020), 20 + loadInt(140)});
  for (Ship& s : ships) {
    s.health = 1000;
    s.sinkCounter = 100;
    s.sunk = 0;
  }
}

void clearFlyingThings() {
  shots.clear();
  waterEffects.clear();
  hitEffects.clear();
}

// The countdown runs on the manual clock: three seconds in three frames.
void runCountdown() {
  for (int i = 0; i < 3; i++) {
    advanceManualClock(1000);
    playMatchFrame();
  }
}

void leaveMatch() {
  scriptMessageBoxes({messageYes});
  pushKey(scanCode::escape, true);
  pushKey(scanCode::escape, false);
  while (playMatchFrame()) {
  }
  closeMatch();
  releasePlayerKeys();
}

// --- Frames, step by step ---------------------------------------------

struct FrameTimes {
  std::vector<double> frame;                 // all steps but presenting
  std::vector<double> whole;                 // every step
  std::vector<double> wholeCpu;              // the same in thread CPU time
  std::vector<std::vector<double>> perStep;  // by matchSteps index
};

bool isPresentStep(int i) { return std::strcmp(matchSteps[i].name, "present") == 0; }

void timeOneFrame(FrameTimes& times) {
  if (times.perStep.empty()) times.perStep.resize(matchStepCount);
  double sum = 0, withoutPresent = 0, cpuStart = threadMicros();
  for (int i = 0; i < matchStepCount; i++) {
    auto start = Clock::now();
    matchSteps[i].run();
    double us = microsSince(start);
    times.perStep[i].push_back(us);
    sum += us;
    if (!isPresentStep(i)) withoutPresent += us;
  }
  times.whole.push_back(sum);
  times.wholeCpu.push_back(threadMicros() - cpuStart);
  times.frame.push_back(withoutPresent);
}

FrameTimes timeFrames(int frames, bool heavy, int& frameNumber) {
  FrameTimes times;
  for (int i = 0; i < frames; i++) {
    if (heavy) topUpHeavyLoad();
    else clearFlyingThings();
    scriptPlayers(frameNumber++);
    timeOneFrame(times);
  }
  return times;
}

void printStepBreakdown(const FrameTimes& whole, const FrameTimes& simulation) {
  std::printf("\nHeavy frame by step, median us (with drawing / drawing off):\n");
  for (int i = 0; i < matchStepCount; i++)
    std::printf("  %-18s %8.1f / %6.1f\n", matchSteps[i].name, medianOf(whole.perStep[i]),
                medianOf(simulation.perStep[i]));
  std::printf("\n");
}

void benchFrames() {
  int frame = 0;
  setUpDeathmatch(2, 5);
  openMatch();
  runCountdown();
  // The first lap of the sea makes its 250 textures; time it on its own.
  FrameTimes firstLap = timeFrames(std::min(250, timedFrames), true, frame);
  FrameTimes heavy = timeFrames(timedFrames, true, frame);
  // The dummy desktop is 1024 x 768, so presenting stretches the frame; on
  // a desktop of the frame's own size it is a plain copy.
  SDL_SetWindowSize(gameSdlWindow(matchWindow), 1680, 1050);
  FrameTimes unstretched = timeFrames(timedFrames, true, frame);
  // With the screen gone every drawing call returns at once: what is
  // left of each step is the simulation.
  closeGameScreen();
  FrameTimes simulation = timeFrames(timedFrames, true, frame);
  leaveMatch();

  setUpDeathmatch(1, 1);
  openMatch();
  runCountdown();
  timeFrames(std::min(250, timedFrames), false, frame);
  FrameTimes light = timeFrames(timedFrames, false, frame);
  leaveMatch();

  Stats s = statsOf(simulation.frame), h = statsOf(heavy.whole), f = statsOf(firstLap.whole);
  Stats l = statsOf(light.whole), hp = statsOf(heavy.perStep[matchStepCount - 1]);
  Stats u = statsOf(unstretched.whole), up = statsOf(unstretched.perStep[matchStepCount - 1]);
  Stats hc = statsOf(heavy.wholeCpu), lc = statsOf(light.wholeCpu), sc = statsOf(simulation.wholeCpu);
  printRow("heavy Deathmatch: simulation per frame (median / p99)", format("%.0f / %.0f us", s.median, s.p99));
  printRow("  the same in thread CPU time (median / p99)", format("%.0f / %.0f us", sc.median, sc.p99));
  printRow("heavy Deathmatch: whole frame incl. drawing (median / p99)", format("%.0f / %.0f us", h.median, h.p99));
  printRow("  the same in thread CPU time (median / p99)", format("%.0f / %.0f us", hc.median, hc.p99));
  printRow("  of which presenting (median / p99)", format("%.0f / %.0f us", hp.median, hp.p99));
  printRow("  the same, window as large as the frame (median / p99)", format("%.0f / %.0f us", u.median, u.p99));
  printRow("    of which presenting, a plain copy (median / p99)", format("%.0f / %.0f us", up.median, up.p99));
  printRow("  whole frame, first sea lap of a match (median / p99)", format("%.0f / %.0f us", f.median, f.p99));
  printRow("light match (2 ships): whole frame (median / p99)", format("%.0f / %.0f us", l.median, l.p99));
  printRow("  the same in thread CPU time (median / p99)", format("%.0f / %.0f us", lc.median, lc.p99));
  printStepBreakdown(heavy, simulation);
}

// --- Match starts and memory ------------------------------------------

void benchMatchStarts() {
  std::vector<double> starts, rss, heap;
  double peakMiB = 0;
  int frame = 0;
  resetPeakMemory();
  for (int match = 0; match < 20; match++) {
    setUpDeathmatch(2, 5);
    // runMatch up to its first presented frame.
    auto start = Clock::now();
    openMatch();
    playMatchFrame();
    starts.push_back(microsSince(start));
    runCountdown();
    for (int i = 0; i < 260; i++) {
      topUpHeavyLoad();
      scriptPlayers(frame++);
      playMatchFrame();
    }
    leaveMatch();
    if (match == 0) peakMiB = statusKb("VmHWM:") / 1024.0;
    rss.push_back(statusKb("VmRSS:") / 1024.0);
    heap.push_back(heapMiB());
  }
  std::vector<double> later(starts.begin() + 1, starts.end());
  printRow("match start to first frame, first match (250 sea frames decoded)", format("%.1f ms", starts[0] / 1000));
  printRow("match start to first frame, next 19 matches (median / max)",
           format("%.1f / %.1f ms", medianOf(later) / 1000, *std::max_element(later.begin(), later.end()) / 1000));
  printRow("peak resident memory of a heavy match", format("%.0f MiB", peakMiB));
  printRow("resident memory after match 1 / 2 / 20",
           format("%.1f / %.1f", rss[0], rss[1]) + format(" / %.1f MiB", rss[19]));
  printRow("heap in use after match 1 / 2 / 20",
           format("%.2f / %.2f", heap[0], heap[1]) + format(" / %.2f MiB", heap[19]));
}

// --- LAN --------------------------------------------------------------

int openSomeServer() {
  std::mt19937 pick(static_cast<unsigned>(getpid()));
  for (int attempt = 0; attempt < 100; attempt++) {
    int port = 20000 + static_cast<int>(pick() % 30000);
    if (openServer(port)) return port;
  }
  return 0;
}

const MatchStep* stepNamed(const char* name) {
  for (int i = 0; i < matchStepCount; i++)
    if (std::strcmp(matchSteps[i].name, name) == 0) return &matchSteps[i];
  return nullptr;
}

// Server and client in one process on the same tables: each frame the
// server runs its LAN step, then the client its own.
void benchLan() {
  setUpDeathmatch(1, 3);
  ships.insert(ships.begin() + 1, Ship{});  // ship 1: the client's player
  int port = openSomeServer();
  int client = port ? connectTo("127.0.0.1", port) : 0;
  if (client == 0) {
    printRow("LAN", "no loopback server");
    return;
  }
  netRole = 1;
  clientConnected = 0;
  for (int i = 0; i < 5000 && clientConnected == 0; i++) {
    pollLanServer();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  for (int i = 0; i < 5000 && bufferedBytes(client) < 100; i++) {
    clientEvent(client);
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  unsigned char shipList[100];
  receiveBytes(client, shipList, sizeof shipList);

  const MatchStep* lan = stepNamed("lan");
  const int frames = 2000;
  std::vector<double> serverSide, clientSide;
  long toClient = 0, toServer = 0;
  int serverEnd = clientConnection;
  for (int frame = 0; frame < frames; frame++) {
    netRole = 1;
    int before = bufferedBytes(serverEnd);
    auto start = Clock::now();
    lan->run();  // send the state, take the client's message
    serverSide.push_back(microsSince(start));
    toServer += before - bufferedBytes(serverEnd);
    std::this_thread::sleep_for(std::chrono::microseconds(50));  // loopback delivery
    netRole = 2;
    serverConnection = client;
    localPlayers = 0;
    before = bufferedBytes(client);
    start = Clock::now();
    lan->run();  // send the client ship, take the state
    clientSide.push_back(microsSince(start));
    toClient += before - bufferedBytes(client);
    localPlayers = 1;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  toServer += bufferedBytes(serverEnd);  // whatever is left untaken
  toClient += bufferedBytes(client);
  Stats s = statsOf(serverSide), c = statsOf(clientSide);
  printRow("LAN bytes per frame, server -> client / client -> server",
           format("%.0f / %.0f B", double(toClient) / frames, double(toServer) / frames));
  printRow("LAN exchange step, server (median / p99)", format("%.0f / %.0f us", s.median, s.p99));
  printRow("LAN exchange step, client (median / p99)", format("%.0f / %.0f us", c.median, c.p99));
  closeConnection(client);
  closeServer();
  netRole = 0;
  serverConnection = clientConnection = 0;
  clientConnected = 0;
}

// --- Program start to main menu ---------------------------------------

// A window may vanish between listing and asking about it.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

bool menuWindowShown(Display* display) {
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  bool shown = false;
  for (unsigned i = 0; i < count && !shown; i++) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
      continue;
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      shown = std::strncmp(name, "Kaperwind 2", 11) == 0;
      XFree(name);
    }
  }
  if (children) XFree(children);
  return shown;
}

// Start the built program and wait for its main menu window to be mapped.
double timeProgramToMenu(Display* display) {
  auto start = Clock::now();
  pid_t child = fork();
  if (child == 0) {
    unsetenv("SDL_VIDEODRIVER");
    execl(KAPERWIND_BINARY, KAPERWIND_BINARY, static_cast<char*>(nullptr));
    _exit(127);
  }
  double us = -1;
  for (int i = 0; i < 20000; i++) {
    if (menuWindowShown(display)) {
      us = microsSince(start);
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  kill(child, SIGKILL);  // SDL turns SIGTERM into a quit event the menu ignores
  waitpid(child, nullptr, 0);
  return us;
}

void benchProgramStart() {
  Display* display = std::getenv("DISPLAY") ? XOpenDisplay(nullptr) : nullptr;
  if (!display) {
    printRow("program start to main menu shown", "needs an X display");
    return;
  }
  XSetErrorHandler(ignoreXError);
  std::vector<double> runs;
  for (int run = 0; run < 5; run++) {
    double us = timeProgramToMenu(display);
    if (us > 0) runs.push_back(us);
  }
  XCloseDisplay(display);
  if (runs.empty()) printRow("program start to main menu shown", "menu never appeared");
  else printRow("program start to main menu shown (median of 5)", format("%.0f ms", medianOf(runs) / 1000));
}

}  // namespace

bool wanted(int argc, char** argv, const char* section) {
  bool any = false;
  for (int i = 1; i < argc; i++) {
    if (std::strncmp(argv[i], "frames=", 7) == 0) continue;
    any = true;
    if (std::strcmp(argv[i], section) == 0) return true;
  }
  return !any;
}

// Arguments: the sections to run (menu, starts, frames, lan; all when
// none is named) and frames=N for the timed runs.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "frames=", 7) == 0) timedFrames = std::max(10, std::atoi(argv[i] + 7));
  if (chdir(KAPERWIND_GAME_DIR) != 0) {
    std::fprintf(stderr, "no game folder %s\n", KAPERWIND_GAME_DIR);
    return 1;
  }
  std::printf("| %-62s | %24s |\n|%s|%s|\n", "measure", "value", std::string(64, '-').c_str(),
              std::string(26, '-').c_str());
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound device: no error box at start
  if (wanted(argc, argv, "menu")) benchProgramStart();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto start = Clock::now();
  startGame();
  printRow("start-up in process (services, fonts, menu picture, sounds)", format("%.0f ms", microsSince(start) / 1000));
  readShipClasses();
  if (shipClasses.empty()) {
    std::fprintf(stderr, "no ship classes in %s\n", dataFileName);
    return 1;
  }
  useManualClock(true);
  if (wanted(argc, argv, "starts")) benchMatchStarts();
  if (wanted(argc, argv, "frames")) benchFrames();
  if (wanted(argc, argv, "lan")) benchLan();
  return 0;
}
