// The open windows, waiting for their events, and window timers (message
// boxes are in message_boxes.cpp, controls in windows_controls.cpp). Menu
// windows are FLTK windows; the match window is an SDL window. The X
// display is opened only when an FLTK window or box is really needed, so
// that pure SDL programs run without one.
#include "platform/windows/windows.h"

#include <FL/Fl.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/x.H>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "platform/events/events.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/windows/desktop.h"
#include "platform/windows/windows_shared.h"

namespace {

struct WindowTimer {
  int window, timer, period;
  long long next;
};

PlatformEvent lastEvent{eventNone, -1, -1, eventTypeClick, 0};
std::vector<WindowTimer> timers;
bool fltkOpen = false;
bool fltkFailed = false;
bool manualClock = false;
long long manualMs = 0;

// Milliseconds of the timer clock (manual in tests).
long long timerClockMs() {
  if (manualClock) return manualMs;
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void queueCloseRequest(int number) {
  auto found = windowRegistry.find(number);
  if (found == windowRegistry.end()) return;
  // A window without a close box cannot be closed by the user.
  if (found->second.fl && !(found->second.flags & windowCloseBox)) return;
  queuePlatformEvent(eventCloseWindow, number, -1, eventTypeClick, 0);
}

void windowCloseCallback(Fl_Widget*, void* data) {
  // FLTK closes a window on Escape by default; only the close box counts.
  if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
  queueCloseRequest(static_cast<int>(reinterpret_cast<intptr_t>(data)));
}

void fireDueTimers() {
  long long now = timerClockMs();
  for (WindowTimer& t : timers) {
    if (now < t.next) continue;
    queuePlatformEvent(eventTimer, t.window, -1, eventTypeClick, t.timer);
    // Periods missed while the loop was blocked give one event, not a burst.
    long long late = now - t.next;
    t.next += t.period * (late / t.period + 1);
  }
}

long long msUntilNextTimer(long long limit) {
  long long now = timerClockMs();
  for (const WindowTimer& t : timers) limit = std::min(limit, std::max(0LL, t.next - now));
  return limit;
}

void pumpEverything() {
  pumpSdlEvents();
  if (fltkOpen) Fl::check();
  refreshImageBoxes();
  fireDueTimers();
}

int takeEvent() {
  if (!takePlatformEvent(lastEvent)) return eventNone;
  return lastEvent.kind;
}

// An open window's client area in screen pixels.
bool windowOnScreen(int number, int& x, int& y, int& w, int& h) {
  auto found = windowRegistry.find(number);
  if (found == windowRegistry.end()) return false;
  if (SDL_Window* sdl = gameSdlWindow(number)) {
    SDL_GetWindowPosition(sdl, &x, &y);
    SDL_GetWindowSize(sdl, &w, &h);
    return true;
  }
  Fl_Double_Window* window = found->second.fl;
  x = window->x();
  y = window->y();
  w = window->w();
  h = window->h();
  return true;
}

// Where a window of w x h screen pixels stands centred on its owner, or
// on the primary monitor without one.
void placeCentred(int owner, int w, int h, int& x, int& y) {
  int ox = 0, oy = 0, ow = w, oh = h;
  bool onOwner = owner != noOwner && windowOnScreen(owner, ox, oy, ow, oh);
  if (!onOwner && !(fltkOpen ? menuMonitor(ox, oy, ow, oh) : primaryMonitor(ox, oy, ow, oh))) {
    ox = oy = 0;
    ow = w;
    oh = h;
  }
  x = ox + (ow - w) / 2;
  y = oy + (oh - h) / 2;
}

int openGameWindow(int number, int x, int y, int w, int h, const std::string& title,
                   int flags) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // see initSprites
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 0;
  // A borderless desktop-sized window must not minimise when a box takes focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  Uint32 sdlFlags = SDL_WINDOW_SHOWN;
  if (flags & windowBorderless) sdlFlags |= SDL_WINDOW_BORDERLESS;
  SDL_Window* window = SDL_CreateWindow(title.c_str(), x, y, w, h, sdlFlags);
  if (!window) return 0;
  registerGameWindow(number, window);
  MenuWindow& entry = windowRegistry[number];
  entry.title = title;
  entry.flags = flags;
  selectWindowForControls(number);
  return 1;
}

// Menu windows have no minimise or maximise box, and a close box only
// when asked for (Motif hints, which the common window managers follow).
void limitTitleBar(Fl_Double_Window* window, int flags) {
  const long functionMove = 4, functionClose = 32;
  const long decorBorder = 2, decorTitle = 8, decorMenu = 16;
  const long hintFunctions = 1, hintDecorations = 2;
  bool closeBox = flags & windowCloseBox;
  long hints[5] = {hintFunctions | hintDecorations,
                   functionMove | (closeBox ? functionClose : 0),
                   decorBorder | decorTitle | (closeBox ? decorMenu : 0), 0, 0};
  Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
  XChangeProperty(fl_display, fl_xid(window), motif, motif, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(hints), 5);
}

// The game's sizes and places are those of a 96 dpi screen: on a scaled
// desktop the window is as many times larger.
int openMenuWindow(int number, int x, int y, int w, int h, const std::string& title,
                   int flags, int owner) {
  if (!ensureFltkDisplay()) return 0;
  w = menuPixels(w);
  h = menuPixels(h);
  if (flags & windowCentred) {
    placeCentred(owner, w, h, x, y);
  } else {
    x = menuPixels(x);
    y = menuPixels(y);
  }
  Fl_Group::current(nullptr);
  auto* window = new Fl_Double_Window(x, y, w, h);
  window->end();
  window->copy_label(title.c_str());
  window->size_range(w, h, w, h);
  if (flags & windowBorderless) window->border(0);
  window->callback(windowCloseCallback, reinterpret_cast<void*>(static_cast<intptr_t>(number)));
  // An owned window stays above its owner: FLTK makes a non-modal window
  // transient for the window shown before it, so the owner goes first.
  Fl_Double_Window* ownerWindow = owner == noOwner ? nullptr : menuWindowWidget(owner);
  if (ownerWindow && ownerWindow->shown() && ownerWindow->visible()) {
    Fl::first_window(ownerWindow);
    window->set_non_modal();
  }
  window->show();
  if (window->border()) limitTitleBar(window, flags);
  MenuWindow& entry = windowRegistry[number];
  entry.fl = window;
  entry.title = title;
  entry.flags = flags;
  selectWindowForControls(number);
  return 1;
}

}  // namespace

bool ensureFltkDisplay() {
  if (fltkOpen) return true;
  if (fltkFailed) return false;
  // fl_open_display() ends the program without a display: try it first.
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    fltkFailed = true;
    return false;
  }
  fl_open_display(display);
  watchXErrors(fl_display);
  // The menus are laid out for an 8-point Arial-like dialog font at 96 dpi;
  // FLTK's default sans face is too wide for their labels and buttons.
  Fl::set_font(FL_HELVETICA, " Liberation Sans");
  Fl::set_font(FL_HELVETICA_BOLD, "BLiberation Sans");
  Fl::set_font(FL_HELVETICA_ITALIC, "ILiberation Sans");
  Fl::set_font(FL_HELVETICA_BOLD_ITALIC, "PLiberation Sans");
  Fl::scheme("gtk+");
  fltkOpen = true;
  applyMenuScale();
  return true;
}

void applyMenuScale() {
  if (!fltkOpen) return;
  int x = 0, y = 0, w = 0, h = 0;
  if (!menuMonitor(x, y, w, h)) w = h = 0;
  readMenuScale(fl_display, w, h);
  // FLTK's sizes are pixels; widgets take these when they are made.
  FL_NORMAL_SIZE = menuPixels(11);
  Fl::scrollbar_size(menuPixels(16));
  Fl_RGB_Image::RGB_scaling(FL_RGB_SCALING_BILINEAR);
}

bool menuMonitor(int& x, int& y, int& w, int& h) {
  if (!ensureFltkDisplay()) return false;
  if (randrPrimaryMonitor(fl_display, x, y, w, h)) return true;
  // A server without RandR 1.5: FLTK's first Xinerama screen, or the whole screen.
  Fl::screen_xywh(x, y, w, h, 0);
  return w > 0 && h > 0;
}

bool fltkDisplayOpen() { return fltkOpen; }

int openWindow(int number, int x, int y, int w, int h, const std::string& title, int flags,
               int owner) {
  closeWindow(number);
  if (w < 1 || h < 1) return 0;
  if (!(flags & windowGame)) return openMenuWindow(number, x, y, w, h, title, flags, owner);
  if (flags & windowCentred) placeCentred(owner, w, h, x, y);
  return openGameWindow(number, x, y, w, h, title, flags);
}

void closeWindow(int number) {
  auto found = windowRegistry.find(number);
  if (found == windowRegistry.end()) return;
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [number](const WindowTimer& t) { return t.window == number; }),
               timers.end());
  dropEventsOfWindow(number);
  removeControlsOfWindow(number);
  forgetParentsOfWindow(number);
  MenuWindow entry = found->second;
  windowRegistry.erase(found);
  if (SDL_Window* sdl = gameSdlWindow(number)) {
    forgetGameWindow(number);
    closeGameScreen();
    SDL_DestroyWindow(sdl);
  }
  delete entry.fl;
}

int windowExists(int number) { return windowRegistry.count(number) ? 1 : 0; }

static bool firstDisplayBounds(int& w, int& h) {
  SDL_Rect bounds;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayBounds(0, &bounds) == 0) {
    w = bounds.w;
    h = bounds.h;
    return true;
  }
  if (!ensureFltkDisplay()) return false;
  int x, y;
  Fl::screen_xywh(x, y, w, h, 0);
  return true;
}

int desktopWidth() {
  int w = 0, h = 0;
  return firstDisplayBounds(w, h) ? w : 0;
}

int desktopHeight() {
  int w = 0, h = 0;
  return firstDisplayBounds(w, h) ? h : 0;
}

int screenFound() {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver) return 0;
  bool standIn = SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0;
  // A driver named by SDL_VIDEODRIVER was asked for: SDL takes no other.
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (standIn && !(asked && *asked)) return 0;
  // The menus are FLTK windows on X: SDL may start where they cannot (a
  // Wayland desktop without XWayland, a DISPLAY of a server that is gone).
  // Only tried here: FLTK opens its own display when the menu needs it.
  if (fltkDisplayOpen()) return 1;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 0;
  XCloseDisplay(display);
  return 1;
}

// A menu window in the game's units, the match window in pixels.
bool windowGeometry(int number, int& x, int& y, int& w, int& h) {
  if (!windowOnScreen(number, x, y, w, h)) return false;
  if (menuWindowWidget(number)) {
    x = menuUnits(x);
    y = menuUnits(y);
    w = menuUnits(w);
    h = menuUnits(h);
  }
  return true;
}

void closeAllWindows() {
  while (!windowRegistry.empty()) closeWindow(windowRegistry.begin()->first);
  timers.clear();
  clearPlatformEvents();
  if (fltkOpen) Fl::check();
}

Fl_Double_Window* menuWindowWidget(int number) {
  auto found = windowRegistry.find(number);
  return found == windowRegistry.end() ? nullptr : found->second.fl;
}

// Events.

int pollEvent() {
  pumpEverything();
  return takeEvent();
}

int waitEvent(int timeoutMs) {
  pumpEverything();
  if (!platformEventsWaiting() && timeoutMs > 0) {
    long long wait = manualClock ? 0 : msUntilNextTimer(timeoutMs);
    if (fltkOpen)
      Fl::wait(wait / 1000.0);
    else if (wait > 0)
      usleep(static_cast<useconds_t>(wait * 1000));
    pumpEverything();
  }
  return takeEvent();
}

int eventWindow() { return lastEvent.window; }
int eventGadget() { return lastEvent.gadget; }
int eventType() { return lastEvent.type; }
int eventTimerNumber() { return lastEvent.timer; }

// Timers.

void addWindowTimer(int window, int timer, int periodMs) {
  removeWindowTimer(window, timer);
  if (periodMs < 1 || !windowExists(window)) return;
  timers.push_back({window, timer, periodMs, timerClockMs() + periodMs});
}

void removeWindowTimer(int window, int timer) {
  timers.erase(std::remove_if(timers.begin(), timers.end(),
                              [=](const WindowTimer& t) {
                                return t.window == window && t.timer == timer;
                              }),
               timers.end());
}

void useManualClock(bool on) {
  if (on == manualClock) return;
  // Timers keep their remaining time across the switch.
  long long before = timerClockMs();
  manualClock = on;
  long long shift = timerClockMs() - before;
  for (WindowTimer& t : timers) t.next += shift;
}

void advanceManualClock(int ms) {
  if (ms > 0) manualMs += ms;
}

void simulateCloseRequest(int window) { queueCloseRequest(window); }
