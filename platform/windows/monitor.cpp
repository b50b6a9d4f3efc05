// The primary monitor, from the X server's own monitor list (RandR 1.5):
// SDL 2.26 sees only RandR outputs, so a screen split into monitors, or
// two monitors on one output, looks like one display to it.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/windows/desktop.h"
#include "platform/windows/windows.h"

namespace {

// A server older than RandR 1.5 answers the monitor list with an error.
bool hasMonitorList(Display* display) {
  int event = 0, error = 0, major = 0, minor = 0;
  return XRRQueryExtension(display, &event, &error) && XRRQueryVersion(display, &major, &minor) &&
         (major > 1 || (major == 1 && minor >= 5));
}

}  // namespace

bool randrPrimaryMonitor(Display* display, int& x, int& y, int& w, int& h) {
  int count = 0;
  if (!hasMonitorList(display)) return false;
  XRRMonitorInfo* monitors = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
  if (!monitors) return false;
  // The primary one, or the first the server lists where none is marked.
  int chosen = -1;
  for (int i = 0; i < count && chosen < 0; ++i)
    if (monitors[i].primary) chosen = i;
  if (chosen < 0 && count > 0) chosen = 0;
  bool found = chosen >= 0 && monitors[chosen].width > 0 && monitors[chosen].height > 0;
  if (found) {
    x = monitors[chosen].x;
    y = monitors[chosen].y;
    w = monitors[chosen].width;
    h = monitors[chosen].height;
  }
  XRRFreeMonitors(monitors);
  return found;
}

namespace {

bool fromX11(int& x, int& y, int& w, int& h) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  bool found = randrPrimaryMonitor(display, x, y, w, h);
  if (!found) {
    int screen = DefaultScreen(display);
    x = y = 0;
    w = DisplayWidth(display, screen);
    h = DisplayHeight(display, screen);
    found = w > 0 && h > 0;
  }
  XCloseDisplay(display);
  return found;
}

bool fromSdl(int& x, int& y, int& w, int& h) {
  SDL_Rect bounds;
  if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetDisplayBounds(0, &bounds) != 0) return false;
  x = bounds.x;
  y = bounds.y;
  w = bounds.w;
  h = bounds.h;
  return true;
}

bool onX11() {
  const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : nullptr;
  return !driver || SDL_strcmp(driver, "x11") == 0;
}

}  // namespace

bool primaryMonitor(int& x, int& y, int& w, int& h) {
  // SDL's dummy driver (tests, the benchmark) has a screen of its own.
  if (onX11() && fromX11(x, y, w, h)) return true;
  return fromSdl(x, y, w, h);
}
