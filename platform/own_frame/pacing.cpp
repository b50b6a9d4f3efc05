// Sixty frames a second on every machine. Every speed of the game is an
// amount per frame, so a display that refreshes faster, a driver with vsync
// off or our own frame (which has no vsync at all) would otherwise run the
// whole match faster. The deadline advances by exactly 1/60 s from an
// anchor, so small delays do not add up; a frame more than one period late
// starts a new anchor instead of hurrying to catch up.
#include <SDL.h>

#include "platform/own_frame/own_frame.h"
#include "platform/screen.h"

namespace {

bool pacing = true;
bool anchored = false;
Uint64 anchor = 0;  // performance counter of tick 0
Uint64 tick = 0;    // ticks since the anchor

constexpr Uint64 framesPerSecond = 60;

Uint64 tickTime(Uint64 n, Uint64 frequency) { return anchor + n * frequency / framesPerSecond; }

// SDL_Delay sleeps in whole milliseconds and may oversleep by a scheduler
// tick: sleep until 2 ms before the deadline, spin on the counter after.
void waitUntil(Uint64 due, Uint64 frequency) {
  Uint64 margin = frequency / 500;
  for (Uint64 now = SDL_GetPerformanceCounter(); now + margin < due; now = SDL_GetPerformanceCounter())
    SDL_Delay(static_cast<Uint32>((due - now - margin) * 1000 / frequency));
  while (SDL_GetPerformanceCounter() < due) {
  }
}

}  // namespace

void setFramePacing(int on) {
  pacing = on != 0;
  anchored = false;
}

void waitForFrameTick() {
  if (!pacing) return;
  Uint64 frequency = SDL_GetPerformanceFrequency();
  Uint64 now = SDL_GetPerformanceCounter();
  if (!anchored) {
    anchored = true;
    anchor = now;
    tick = 0;
    return;
  }
  Uint64 due = tickTime(++tick, frequency);
  if (now > due + frequency / framesPerSecond) {
    anchor = now;  // a slow frame: go on from here, nothing is made up
    tick = 0;
    return;
  }
  waitUntil(due, frequency);
}
