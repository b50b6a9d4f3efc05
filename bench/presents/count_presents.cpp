// Counts the frames a window shows, from outside the program that draws
// them: the X server reports every rectangle drawn into the window
// (DAMAGE), and each one that covers at least half of the window is a
// presented frame. For measuring the real program.
//
//   kaperwind_presents <window id> <seconds>
// prints "<frames> <seconds> <frames per second>".
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kaperwind_presents <window id> <seconds>\n");
    return 2;
  }
  Window window = std::strtoul(argv[1], nullptr, 0);
  double seconds = std::atof(argv[2]);
  Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0;
  if (!display || !XDamageQueryExtension(display, &event, &error)) {
    std::fprintf(stderr, "no X display with DAMAGE\n");
    return 1;
  }
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, window, &a)) return 1;
  long half = static_cast<long>(a.width) * a.height / 2;
  XDamageCreate(display, window, XDamageReportRawRectangles);
  XSync(display, False);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  long frames = 0;
  double elapsed = 0;
  while (elapsed < seconds) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      if (e.type != event + XDamageNotify) continue;
      auto* damage = reinterpret_cast<XDamageNotifyEvent*>(&e);
      if (static_cast<long>(damage->area.width) * damage->area.height >= half) frames++;
    }
    pollfd fd{ConnectionNumber(display), POLLIN, 0};
    poll(&fd, 1, 5);
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  }
  std::printf("%ld %.2f %.1f\n", frames, elapsed, frames / elapsed);
  XCloseDisplay(display);
  return 0;
}
