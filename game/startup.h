// Program start-up and shutdown.
#pragma once
#include <string>

// The platform services started in order; tests swap one for a failing
// stand-in to see how start-up reacts.
struct StartupServices {
  int (*sprites)();
  int (*transformableSprites)();
  int (*keyboard)();
  int (*mouse)();
  int (*joysticks)();
  int (*sound)();
  int (*network)();
};
extern StartupServices startupServices;

// Show "Fehler" with message when result is 0; a fatal failure then shuts
// the program down with exit code 1. Returns result unchanged.
int checkStartup(int result, const std::string& message, bool fatal);
// Start-up steps 1 to 13: services in order, tables, fonts, menu picture
// and sounds. Returns only when the program may go on.
void startGame();
// Stop the platform services and release what they hold.
void releaseServices();
// releaseServices, then end the process: 0 when the player quits, 1 after
// a fatal start-up failure.
[[noreturn]] void shutdown(int exitCode = 0);
