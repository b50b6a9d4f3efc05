// Shared helpers of the test programs.
#pragma once
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <string>
#include <vector>

#include "state/state.h"

// The built game's working folder (program, data file, Data/).
std::string gameDir();
// Folder of the checked-in test fixtures.
std::string testDataDir();
// A fresh empty folder under /tmp, removed by the destructor; while it
// lives the working directory is that folder (files open by bare name).
struct TempDir {
  std::string path;
  std::string previous;
  TempDir();
  ~TempDir();
  std::string file(const std::string& name) const { return path + "/" + name; }
};
// Loopback delivers within microseconds, but not inside the same call:
// asks done() again, 1 ms apart, up to 3 s; whether it came true.
bool eventually(const std::function<bool()>& done);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Raw TCP on loopback beside the game's own network code: a socket that
// listens on a free port (its number in port), and one connected to a
// port; -1 on failure.
int listenOnLoopback(int& port);
int dialLoopback(int port);
// Copy the generated Data/ folder into the current folder as a link.
void linkGameData();
// What the menus need in the current folder and memory: the small font,
// the menu picture (image 0), Data/ and the menu tests' ship classes.
void prepareMenuFolder();
// Start the sprite, transformable-sprite and keyboard services once per
// test program, as the game does before its first match.
void startMatchServices();
// Xvfb of the given size ("3840x2160") on a free display number, with
// or without GLX (Mesa's CPU rasterizer); DISPLAY and SDL's X11 driver are
// set to it, and it stops when the test program ends. False when it could
// not start.
bool startOwnDisplay(const std::string& size, bool glx);
// An ordinary frigate: the class most match tests sail.
ShipClass frigateClass();
// A match of one player (keys W,S,A,D, "Leicht") against one computer
// ship, both frigates, in the given game mode; the match fonts loaded.
void setUpOneOnOne(int mode);

// --- Extreme values ----------------------------------------------------
// The values every path by which outside numbers enter is tried with.
struct ExtremeValue {
  const char* name;
  double value;
  const char* text;  // as typed into the editor or the data file
};
extern const std::vector<ExtremeValue> extremeValues;
// The value as a field of type T holds it: integers saturate (a NaN has
// no integer and is left out), floats overflow to infinity.
template <class T>
bool narrowed(double v, T& out) {
  if constexpr (std::is_integral_v<T>) {
    if (std::isnan(v)) return false;
    double low = std::numeric_limits<T>::min(), high = std::numeric_limits<T>::max();
    out = static_cast<T>(v < low ? low : v > high ? high : v);
  } else if constexpr (std::is_same_v<T, float>) {
    out = std::fabs(v) > FLT_MAX && std::isfinite(v) ? static_cast<float>(std::copysign(HUGE_VAL, v))
                                                      : static_cast<float>(v);
  } else {
    out = v;
  }
  return true;
}

// A Deathmatch of the given number of ships, ship k of class k modulo the
// classes given, the screen open, the countdown over: the player holds
// forward, a turn and both broadsides, the computer ships close in.
// netRole and the LAN connections are the caller's; the match fonts are
// loaded.
void openBusyMatch(const std::vector<ShipClass>& classes = {frigateClass()}, int shipCount = 4);
// Plays frames through the real frame loop, calling before(frame) ahead of
// each; then Escape and a scripted Yes end the match as a player does.
// False (and a test failure) when the loop ended on its own or did not
// end when asked.
bool playThenLeave(int frames, const std::function<void(int frame)>& before);
// Escape and a scripted Yes, as a player leaves; then the match is closed.
// False when the match did not end within a few frames.
bool leaveMatch();
