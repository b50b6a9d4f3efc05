// A picture of a heavy match for people (the README's): seven ships on
// "Schwer", both players' keys scripted as in the benchmark, the computer
// pilots as they are, played on the real frame loop until balls fly, hits
// smoke and a ship burns; then the frame is saved as a BMP, and the part
// of it that holds the ships is printed as a crop.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench.h"
#include "game/match.h"
#include "platform/screen/screen.h"
#include "platform/util/util.h"
#include "state/state.h"

namespace {

bool burning(const Ship& s) { return s.health < 1 && s.sinkCounter > 20 && s.sinkCounter < 85; }

// Balls in flight, fresh hits and a burning ship in one frame.
bool worthAPicture(int wantedShots, int wantedHits) {
  int fresh = 0, burningShips = 0;
  for (const Effect& e : hitEffects) fresh += e.life > 100;
  for (const Ship& s : ships) burningShips += burning(s);
  return burningShips > 0 && fresh >= wantedHits && int(shots.size()) >= wantedShots;
}

// The part of the field that holds every ship still afloat, 16 : 10 and
// at least 1120 x 700, as ImageMagick's crop geometry.
std::string actionCrop() {
  double left = 1680, top = 1050, right = 0, bottom = 0;
  for (const Ship& s : ships) {
    if (s.sinkCounter <= 0) continue;
    left = std::min(left, s.x), top = std::min(top, s.y - 40);  // the label over it
    right = std::max(right, s.x + 150), bottom = std::max(bottom, s.y + 150);
  }
  double w = std::max(1120.0, right - left), h = std::max(700.0, bottom - top);
  w = std::max(w, h * 1.6), h = w / 1.6;
  w = std::min(w, 1680.0), h = std::min(h, 1050.0);
  double x = std::clamp((left + right - w) / 2, 0.0, 1680 - w), y = std::clamp((top + bottom - h) / 2, 0.0, 1050 - h);
  char geometry[64];
  std::snprintf(geometry, sizeof geometry, "%dx%d+%d+%d", int(w), int(h), int(x), int(y));
  return geometry;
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
  if (saved) std::printf("%s\n", actionCrop().c_str());
  leaveMatch();
  return saved ? 0 : 1;
}
