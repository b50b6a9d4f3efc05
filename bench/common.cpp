// The benchmark's shared pieces: statistics, rows of the table, the
// scripted players, the heavy load and frames timed step by step.
#include <dirent.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>


#include "bench/bench.h"
#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "state/state.h"

// Frames per timed run; fewer for a run under a profiler.
int timedFrames = 1000;

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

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

std::string format(const char* pattern, double a, double b) {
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

static void releasePlayerKeys() {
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

static std::mt19937 loadRandom(1);

static int loadInt(int maximum) { return static_cast<int>(loadRandom() % (maximum + 1)); }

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

static bool isPresentStep(int i) { return std::strcmp(matchSteps[i].name, "present") == 0; }

static void timeOneFrame(FrameTimes& times) {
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

// --- Paced matches ----------------------------------------------------

namespace {

std::vector<double> presentTimes;

void notePresent() { presentTimes.push_back(microsSince(Clock::time_point{})); }

double processCpuSeconds() {
  rusage r;
  getrusage(RUSAGE_SELF, &r);
  return r.ru_utime.tv_sec + r.ru_stime.tv_sec + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
}

// The Xvfb serving $DISPLAY: its command line names the display.
int xServerPid() {
  const char* display = std::getenv("DISPLAY");
  if (!display) return -1;
  DIR* proc = opendir("/proc");
  if (!proc) return -1;
  int found = -1;
  while (dirent* entry = readdir(proc)) {
    int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream in(std::string("/proc/") + entry->d_name + "/cmdline");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t start = 0, end; start < all.size(); start = end + 1) {
      end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      args.push_back(all.substr(start, end - start));
    }
    if (args.empty() || args[0].find("Xvfb") == std::string::npos) continue;
    if (std::find(args.begin(), args.end(), display) != args.end()) found = pid;
  }
  closedir(proc);
  return found;
}

double processCpuSeconds(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1;
  std::vector<std::string> fields;
  std::string field;
  for (size_t i = close + 2; i <= stat.size(); i++) {
    if (i == stat.size() || stat[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += stat[i];
    }
  }
  if (fields.size() < 13) return -1;  // utime and stime are the 12th and 13th after the name
  return (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / sysconf(_SC_CLK_TCK);
}

}  // namespace

PacedRun playPaced(bool heavy, int& frame, double seconds) {
  if (heavy) setUpDeathmatch(2, 5);
  else setUpDeathmatch(1, 1);
  openMatch();
  runCountdown();
  setFramePacing(1);
  playMatchFrame();  // the first paced frame sets the schedule
  presentTimes.clear();
  onFramePresented(notePresent);
  int server = xServerPid();
  double cpuBefore = processCpuSeconds(), serverBefore = server > 0 ? processCpuSeconds(server) : -1;
  int before = framesPresented();
  auto start = Clock::now();
  while (microsSince(start) < seconds * 1e6) {
    if (heavy) topUpHeavyLoad();
    scriptPlayers(frame++);
    playMatchFrame();
  }
  double wall = microsSince(start) / 1e6;
  PacedRun run{};
  run.perSecond = (framesPresented() - before) / wall;
  run.cpuShare = (processCpuSeconds() - cpuBefore) / wall;
  run.serverShare = server > 0 ? (processCpuSeconds(server) - serverBefore) / wall : -1;
  std::vector<double> fromTick;
  for (size_t i = 1; i < presentTimes.size(); i++)
    fromTick.push_back(std::abs(presentTimes[i] - presentTimes[i - 1] - 1e6 / 60));
  run.p99FromTickUs = statsOf(fromTick).p99;
  onFramePresented(nullptr);
  setFramePacing(0);
  leaveMatch();
  return run;
}

void printPaced(const std::string& label, const PacedRun& run) {
  printRow(label + ": presents per second", format("%.1f", run.perSecond));
  printRow(label + ":   p99 of |interval - 1/60 s|", format("%.0f us", run.p99FromTickUs));
  if (run.serverShare < 0)
    printRow(label + ":   CPU, game process", format("%.1f %% of a core", run.cpuShare * 100));
  else
    printRow(label + ":   CPU, game process / X server",
             format("%.1f / %.1f %% of a core", run.cpuShare * 100, run.serverShare * 100));
}
