// Sixty frames a second on every machine. Every speed of the game is an
// amount per frame, so a display that refreshes faster, a driver with vsync
// off or our own frame (which has no vsync at all) would otherwise run the
// whole match faster. The deadline advances by exactly 1/60 s from an
// anchor, so small delays do not add up; a frame more than one period late
// starts a new anchor instead of hurrying to catch up.
#include <sys/prctl.h>
#include <time.h>

#include <algorithm>
#include <cerrno>

#include "platform/screen/pacing.h"

namespace {

constexpr long long second = 1000000000;  // nanoseconds
constexpr long long framesPerSecond = 60;
// The kernel wakes a sleeper a little late; the last stretch before the
// deadline is waited out on the clock, never more than half a millisecond.
constexpr long long leastMargin = 50000, mostMargin = 500000;

bool pacing = true;
bool anchored = false;
long long anchor = 0;  // CLOCK_MONOTONIC of tick 0
long long tick = 0;    // ticks since the anchor
// How late recent sleeps woke: the worst of late, fading by 1/16 a frame.
long long lateWake = 200000;

long long monotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * second + t.tv_nsec;
}

long long tickTime(long long n) { return anchor + n * second / framesPerSecond; }

// To an absolute time, so a sleep cut short by a signal loses nothing.
void sleepUntil(long long when) {
  timespec t{static_cast<time_t>(when / second), static_cast<long>(when % second)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

void waitUntil(long long due) {
  long long wake = due - std::clamp(lateWake + leastMargin, leastMargin, mostMargin);
  if (monotonicNs() < wake) {
    sleepUntil(wake);
    long long late = std::max(0LL, monotonicNs() - wake);
    lateWake = std::max(late, lateWake - lateWake / 16);
  }
  while (monotonicNs() < due) {
  }
}

}  // namespace

void setFramePacing(int on) {
  pacing = on != 0;
  anchored = false;
}

void waitForFrameTick() {
  if (!pacing) return;
  long long now = monotonicNs();
  if (!anchored) {
    // The default 50 us of slack the kernel may add to each sleep would
    // be most of our margin.
    prctl(PR_SET_TIMERSLACK, 1000UL, 0UL, 0UL, 0UL);
    anchored = true;
    anchor = now;
    tick = 0;
    return;
  }
  long long due = tickTime(++tick);
  if (now > due + second / framesPerSecond) {
    anchor = now;  // a slow frame: go on from here, nothing is made up
    tick = 0;
    return;
  }
  waitUntil(due);
}
