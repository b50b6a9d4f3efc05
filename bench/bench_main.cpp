// Kaperwind benchmarks: frame cost, match start, menu start, memory and LAN
// traffic, measured on the real code headless (SDL's dummy video driver,
// our own 1680 x 1050 frame, no vsync, no frame pacing, the countdown
// driven by the manual clock so no frame waits for events); presents per
// second with pacing on; the drawing paths on the X11 driver. Run under
// Xvfb for the menu and X11 rows; see the README's "Benchmarks".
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

#include "bench/bench.h"
#include "files/ship_data.h"
#include "game/match.h"
#include "game/startup.h"
#include "lan/discovery.h"
#include "lan/discovery_messages.h"
#include "lan/lan.h"
#include "lan/messages.h"
#include "platform/input/input.h"
#include "platform/network/network.h"
#include "platform/screen/own_frame/own_frame.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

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

// What answering players who look for a host costs a waiting-screen
// frame: with nothing waiting, and under a flood of 64 garbage and 16
// honest requests, mixed, before every frame (more than a frame reads:
// the kernel drops what its buffer cannot hold).
void benchHostAnswers() {
  openHostAnswers();
  int flooder = openDatagramSocket(0);
  DiscoveryRequest request;
  DiscoveryDatagram honest, garbage;
  encodeDiscoveryRequest(request, honest);
  std::memset(garbage, 0x5A, sizeof garbage);
  const int frames = 2000;
  std::vector<double> idle, flooded;
  long answers = 0;
  char from[16];
  int port;
  uint8_t reply[discoverySize];
  for (int frame = 0; frame < frames; frame++) {
    auto start = Clock::now();
    answerHostSearches();
    idle.push_back(microsSince(start));
  }
  for (int frame = 0; frame < frames; frame++) {
    for (int i = 0; i < 80; i++) {
      bool isHonest = i % 5 == 4;
      sendDatagram(flooder, isHonest ? honest : garbage, discoverySize, "127.0.0.1", lanPort);
    }
    auto start = Clock::now();
    answerHostSearches();
    flooded.push_back(microsSince(start));
    while (receiveDatagram(flooder, reply, sizeof reply, from, port) >= 0) answers++;
  }
  closeDatagramSocket(flooder);
  closeHostAnswers();
  if (answers == 0) {
    printRow("waiting host, answering searches", format("UDP %.0f taken", lanPort));
    return;
  }
  Stats i = statsOf(idle), f = statsOf(flooded);
  printRow("waiting host, answering searches: none waiting (median / p99)", format("%.1f / %.1f us", i.median, i.p99));
  printRow("  under a flood, 80 datagrams a frame (median / p99)", format("%.0f / %.0f us", f.median, f.p99));
  printRow("  answers per flooded frame", format("%.1f", double(answers) / frames));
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

// Arguments: the sections to run (menu, starts, frames, paced, x11, lan,
// sound; all when none is named) and frames=N for the timed runs; or
// picture=FILE.bmp [SEED] alone, for a picture of a heavy match; or
// recording=FILE.raw [SECONDS] alone, for what it sounds like at 15.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; i++)
    if (std::strncmp(argv[i], "frames=", 7) == 0) timedFrames = std::max(10, std::atoi(argv[i] + 7));
  if (chdir(KAPERWIND_GAME_DIR) != 0) {
    std::fprintf(stderr, "no game folder %s\n", KAPERWIND_GAME_DIR);
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);  // no sound device: no error box at start
  if (argc > 1 && std::strcmp(argv[1], "x11-child") == 0) return runX11Child();
  bool picture = argc > 1 && std::strncmp(argv[1], "picture=", 8) == 0;
  bool recording = argc > 1 && std::strncmp(argv[1], "recording=", 10) == 0;
  picture = picture || recording;  // no table either
  if (!picture)
    std::printf("| %-62s | %24s |\n|%s|%s|\n", "measure", "value", std::string(64, '-').c_str(),
              std::string(26, '-').c_str());
  if (!picture && wanted(argc, argv, "menu")) benchProgramStart();
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  auto start = Clock::now();
  startGame();
  setFramePacing(0);  // frame costs are the work of a frame, not the wait for the next tick
  if (!picture) printRow("start-up in process (services, fonts, menu picture, sounds)", format("%.0f ms", microsSince(start) / 1000));
  readShipClasses();
  if (shipClasses.empty()) {
    std::fprintf(stderr, "no ship classes in %s\n", dataFileName);
    return 1;
  }
  useManualClock(true);
  if (recording) return recordHeavyMatchSound(argv[1] + 10, argc > 2 ? std::atoi(argv[2]) : 10);
  if (picture) return saveMatchPicture(argv[1] + 8, argc > 2 ? unsigned(std::atol(argv[2])) : 1);
  if (wanted(argc, argv, "starts")) benchMatchStarts();
  if (wanted(argc, argv, "frames")) benchFrames();
  if (wanted(argc, argv, "paced")) benchPacedPresents();
  if (wanted(argc, argv, "x11")) benchX11Paths();
  if (wanted(argc, argv, "lan")) benchLan();
  if (wanted(argc, argv, "lan")) benchHostAnswers();
  if (wanted(argc, argv, "sound")) benchHeavyMatchSound();
  return 0;
}
