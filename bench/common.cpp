// The benchmark's shared pieces: statistics, rows of the table, the
// scripted players, the heavy load and frames timed step by step.
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>


#include "bench/bench.h"
#include "game/match.h"
#include "game/state.h"
#include "platform/input.h"
#include "platform/windows.h"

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
