// A picture of a heavy match for people (the README's): seven ships on
// "Schwer", both players' keys scripted as in the benchmark, the computer
// pilots as they are, played on the real frame loop until balls fly, hits
// smoke and a ship burns; then the frame is saved as a BMP.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "game/match.h"
#include "game/state.h"
#include "platform/screen.h"
#include "platform/util.h"

namespace {

bool burning(const Ship& s) { return s.health < 1 && s.sinkCounter > 20 && s.sinkCounter < 85; }

// Balls in flight, fresh hits and a burning ship in one frame.
bool worthAPicture(int wantedShots, int wantedHits) {
  int fresh = 0, burningShips = 0;
  for (const Effect& e : hitEffects) fresh += e.life > 100;
  for (const Ship& s : ships) burningShips += burning(s);
  return burningShips > 0 && fresh >= wantedHits && int(shots.size()) >= wantedShots;
}

}  // namespace

// The same seed plays the same match and saves the same picture.
int saveMatchPicture(const std::string& path, unsigned seed) {
  seedRandom(seed);
  setUpDeathmatch(2, 5);
  openMatch();
  runCountdown();
  int frame = 0;
  bool found = false;
  for (; frame < 30000 && !found; frame++) {
    scriptPlayers(frame);
    playMatchFrame();
    found = worthAPicture(12, 3);
  }
  bool saved = found && saveScreenshotBmp(path);
  std::fprintf(stderr, "%s after %d frames: %s\n", found ? "a burning ship and hits" : "no burning ship",
               frame, saved ? path.c_str() : "nothing saved");
  leaveMatch();
  return saved ? 0 : 1;
}
