// Frame costs in the headless match (unpaced) and presents per second
// with pacing on.
#include <algorithm>
#include <cstdio>

#include <SDL.h>

#include "bench/bench.h"
#include "game/match.h"
#include "platform/events/events.h"
#include "platform/screen/own_frame/own_frame.h"
#include "platform/screen/screen.h"
#include "state/state.h"

namespace {

void printStepBreakdown(const FrameTimes& whole, const FrameTimes& simulation) {
  std::printf("\nHeavy frame by step, median us (with drawing / drawing off):\n");
  for (int i = 0; i < matchStepCount; i++)
    std::printf("  %-18s %8.1f / %6.1f\n", matchSteps[i].name, medianOf(whole.perStep[i]),
                medianOf(simulation.perStep[i]));
  std::printf("\n");
}

}  // namespace

void benchFrames() {
  int frame = 0;
  setUpDeathmatch(2, 5);
  openMatch();
  runCountdown();
  // The first lap of the sea makes its 250 textures; time it on its own.
  FrameTimes firstLap = timeFrames(std::min(250, timedFrames), true, frame);
  FrameTimes heavy = timeFrames(timedFrames, true, frame);
  // The dummy desktop is 1024 x 768, so presenting stretches the frame; on
  // a desktop of the frame's own size it is a plain copy.
  SDL_SetWindowSize(gameSdlWindow(matchWindow), 1680, 1050);
  FrameTimes unstretched = timeFrames(timedFrames, true, frame);
  // With the screen gone every drawing call returns at once: what is
  // left of each step is the simulation.
  closeGameScreen();
  FrameTimes simulation = timeFrames(timedFrames, true, frame);
  leaveMatch();

  setUpDeathmatch(1, 1);
  openMatch();
  runCountdown();
  timeFrames(std::min(250, timedFrames), false, frame);
  FrameTimes light = timeFrames(timedFrames, false, frame);
  leaveMatch();

  Stats s = statsOf(simulation.frame), h = statsOf(heavy.whole), f = statsOf(firstLap.whole);
  Stats l = statsOf(light.whole), hp = statsOf(heavy.perStep[matchStepCount - 1]);
  Stats u = statsOf(unstretched.whole), up = statsOf(unstretched.perStep[matchStepCount - 1]);
  Stats hc = statsOf(heavy.wholeCpu), lc = statsOf(light.wholeCpu), sc = statsOf(simulation.wholeCpu);
  printRow("heavy Deathmatch: simulation per frame (median / p99)", format("%.0f / %.0f us", s.median, s.p99));
  printRow("  the same in thread CPU time (median / p99)", format("%.0f / %.0f us", sc.median, sc.p99));
  printRow("heavy Deathmatch: whole frame incl. drawing (median / p99)", format("%.0f / %.0f us", h.median, h.p99));
  printRow("  the same in thread CPU time (median / p99)", format("%.0f / %.0f us", hc.median, hc.p99));
  printRow("  of which presenting (median / p99)", format("%.0f / %.0f us", hp.median, hp.p99));
  printRow("  the same, window as large as the frame (median / p99)", format("%.0f / %.0f us", u.median, u.p99));
  printRow("    of which presenting, a plain copy (median / p99)", format("%.0f / %.0f us", up.median, up.p99));
  printRow("  whole frame, first sea lap of a match (median / p99)", format("%.0f / %.0f us", f.median, f.p99));
  printRow("light match (2 ships): whole frame (median / p99)", format("%.0f / %.0f us", l.median, l.p99));
  printRow("  the same in thread CPU time (median / p99)", format("%.0f / %.0f us", lc.median, lc.p99));
  printStepBreakdown(heavy, simulation);
}


// With pacing on, as the real program runs: frames shown per second, how
// evenly, and at what CPU cost.
void benchPacedPresents() {
  int frame = 0;
  printPaced("paced light match (4 s)", playPaced(false, frame, 4));
  printPaced("paced heavy match (4 s)", playPaced(true, frame, 4));
}
