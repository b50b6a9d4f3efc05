// Shared helpers of the test programs.
#pragma once
#include <string>

#include "game/state.h"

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
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
// Copy the generated Data/ folder into the current folder as a link.
void linkGameData();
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
