// Where the frame goes in a window of any shape: as large as the window
// holds it with its own shape, centred, black around. From twice its size
// up it is the largest whole multiple, so that every frame pixel becomes a
// square of window pixels (crisp, and cheap to make); below that it is
// stretched smoothly.
#include <algorithm>

#include "platform/screen/own_frame/own_frame.h"

namespace {

bool overWholeWindow = false;

// a * b / c rounded, in 64 bits.
int scaledRounded(int a, int b, int c) {
  return static_cast<int>((2LL * a * b + c) / (2LL * c));
}

}  // namespace

void stretchOverWholeWindow(int on) { overWholeWindow = on != 0; }

FramePlace placeFrame(int frameW, int frameH, int windowW, int windowH) {
  FramePlace place{{0, 0, std::max(windowW, 0), std::max(windowH, 0)}, 0};
  if (overWholeWindow || frameW <= 0 || frameH <= 0 || windowW <= 0 || windowH <= 0) return place;
  int multiple = std::min(windowW / frameW, windowH / frameH);
  int w = windowW, h = windowH;
  if (multiple >= 2) {
    w = frameW * multiple;
    h = frameH * multiple;
    place.multiple = multiple;
  } else if (1LL * windowW * frameH >= 1LL * windowH * frameW) {
    w = std::max(1, scaledRounded(windowH, frameW, frameH));  // wider than the frame: bars left and right
  } else {
    h = std::max(1, scaledRounded(windowW, frameH, frameW));  // taller: bars above and below
  }
  place.area = SDL_Rect{(windowW - w) / 2, (windowH - h) / 2, w, h};
  return place;
}

int blackMargins(const SDL_Rect& area, int windowW, int windowH, SDL_Rect margins[4]) {
  int count = 0;
  auto add = [&](int x, int y, int w, int h) {
    if (w > 0 && h > 0) margins[count++] = SDL_Rect{x, y, w, h};
  };
  add(0, 0, windowW, area.y);                                      // above
  add(0, area.y + area.h, windowW, windowH - area.y - area.h);     // below
  add(0, area.y, area.x, area.h);                                  // left
  add(area.x + area.w, area.y, windowW - area.x - area.w, area.h);  // right
  return count;
}
