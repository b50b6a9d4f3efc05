// The match helpers of tests/support.h that need no test framework, so
// that the fuzz targets open and leave matches the same way.
#include <climits>
#include <cmath>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "tests/support.h"

// The lambda runs only on the first call, because a function-local static is initialised once. It
// sets up sprites, transformable sprites and the keyboard, and later calls do nothing.
void startMatchServices() {
  static bool started = [] {
    initSprites();
    initTransformableSprites();
    initKeyboard();
    return true;
  }();
  (void)started;
}

// Prepares a one-player match: three fonts, one frigate class, two ships, and player 1 on device 1
// with key set 1, in the given game mode.
void setUpOneOnOne(int mode) {
  fontSmall = loadFont(1, "Arial", 12, 0);
  fontLarge = loadFont(2, "Arial", 50, 0);
  fontHuge = loadFont(3, "Arial", 100, fontHighQuality);
  shipClasses = {frigateClass()};
  ships.assign(2, Ship{});
  gameMode = mode;
  localPlayers = 1;
  difficulty = 1;
  p1Device = 1;
  p1KeySet = 1;
}

ShipClass frigateClass() {
  ShipClass c{};
  c.name = "Fregatte";
  c.Beschleunigung = 0.05f;
  c.Topspeed = 3;
  c.Health = 100;
  c.Schusstempo = 10;
  c.Kanonenanzahl = 10;
  c.Nachladezeit = 0.15f;
  c.Schaden = 10;
  c.Manövrierbarkeit = 1.5f;
  c.Reichweite = 700;
  return c;
}

// Each entry gives a label, the value as a double, and the same value written as it would appear
// in a data file.
const std::vector<ExtremeValue> extremeValues = {
    {"NaN", std::nan(""), "nan"},
    {"+inf", HUGE_VAL, "inf"},
    {"-inf", -HUGE_VAL, "-inf"},
    {"1e300", 1e300, "1e300"},
    {"-1e300", -1e300, "-1e300"},
    {"3e38", 3e38, "3e38"},
    {"-3e38", -3e38, "-3e38"},
    {"INT_MIN", INT_MIN, "-2147483648"},
    {"INT_MAX", INT_MAX, "2147483647"},
};

void openBusyMatch(const std::vector<ShipClass>& classes, int shipCount) {
  setUpOneOnOne(1);
  shipClasses = classes;
  difficulty = 3;
  ships.assign(shipCount, Ship{});
  // Ships take the classes in turn, by k modulo the class count. ships[3] is used below, so
  // shipCount must be at least 4.
  for (int k = 0; k < shipCount; k++) ships[k].classIndex = k % static_cast<int>(classes.size());
  scriptMessageBoxes({});
  openMatch();
  countdown = 0;
  ships[3].x = 400;  // close to the player, so that the broadsides meet
  for (int key : {scanCode::w, scanCode::a, scanCode::v, scanCode::b}) pushKey(key, true);
}

// Releases the held keys, then presses Escape with a scripted "yes" for the confirmation box. It
// plays up to 5 frames until playMatchFrame returns false. The match is closed and the script is
// cleared either way, and the result tells whether the match was left.
bool leaveMatch() {
  scriptMessageBoxes({messageYes});
  for (int key : {scanCode::w, scanCode::a, scanCode::v, scanCode::b}) pushKey(key, false);
  pushKey(scanCode::escape, true);
  pushKey(scanCode::escape, false);
  bool left = false;
  for (int frame = 0; frame < 5 && !left; frame++) left = !playMatchFrame();
  closeMatch();
  scriptMessageBoxes({});
  return left;
}
