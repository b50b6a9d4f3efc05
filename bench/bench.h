// Shared by the benchmark's sections.
#pragma once
#include <chrono>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

// Frames per timed run; fewer for a run under a profiler.
extern int timedFrames;

double microsSince(Clock::time_point start);
// CPU time of this thread.
double threadMicros();

struct Stats {
  double median, p99;
};
Stats statsOf(std::vector<double> samples);
double medianOf(const std::vector<double>& samples);

std::string format(const char* pattern, double a, double b = 0);
void printRow(const std::string& what, const std::string& value);
long statusKb(const char* field);
void resetPeakMemory();
double heapMiB();

// Both players sail, turn and fire by script, frame by frame.
void scriptPlayers(int frame);
void setUpDeathmatch(int players, int enemies);
// 300 cannonballs, 1 500 water and 200 hit effects, every ship afloat.
void topUpHeavyLoad();
void clearFlyingThings();
// The countdown on the manual clock: three seconds in three frames.
void runCountdown();
void leaveMatch();

struct FrameTimes {
  std::vector<double> frame;                 // all steps but presenting
  std::vector<double> whole;                 // every step
  std::vector<double> wholeCpu;              // the same in thread CPU time
  std::vector<std::vector<double>> perStep;  // by matchSteps index
};
FrameTimes timeFrames(int frames, bool heavy, int& frameNumber);

// A match played with pacing on for some seconds, as the real program
// runs: presents per second, the 99th percentile of how far the time
// between two presents is from 1/60 s, and the CPU share (of one core) of
// this process and of the X server it draws on (-1 when not found).
struct PacedRun {
  double perSecond, p99FromTickUs, cpuShare, serverShare;
};
PacedRun playPaced(bool heavy, int& frame, double seconds);
void printPaced(const std::string& label, const PacedRun& run);

// The sections.
void benchFrames();
void benchPacedPresents();
void benchX11Paths();
int runX11Child();
void benchHeavyMatchSound();
// The heavy match at volume 15 as raw 16-bit stereo at 44100 Hz; 0 when written.
int recordHeavyMatchSound(const std::string& file, int seconds);
// Plays a heavy match until a ship burns, saves that frame; 0 when saved.
int saveMatchPicture(const std::string& path, unsigned seed);
