// X errors. Xlib's own handler prints and ends the program: a single
// request that fails on the menus' connection, such as FLTK reading a
// property of a window manager's window that no longer exists (a crashed
// or stopped window manager leaves _NET_SUPPORTING_WM_CHECK behind), would
// end the game. Such an error is harmless to the menus: note it and go on.
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/windows/desktop.h"

namespace {

Display* menus = nullptr;
XErrorHandler before = nullptr;  // null when it was Xlib's own

// One line: what failed, in which request, on which resource.
int noteMenuXError(Display* display, XErrorEvent* event) {
  if (display != menus && before) return before(display, event);
  char what[160] = "";
  XGetErrorText(display, event->error_code, what, sizeof what);
  std::string number = std::to_string(event->request_code);
  char request[80] = "";
  XGetErrorDatabaseText(display, "XRequest", number.c_str(), number.c_str(), request, sizeof request);
  std::fprintf(stderr, "X error %s in request %s (%d.%d) on 0x%lx: ignored\n", what, request,
               event->request_code, event->minor_code, event->resourceid);
  std::fflush(stderr);
  return 0;
}

// Xlib cannot go on after this; the data files are written whole or not
// at all (never while a request is waiting), so they stay intact.
int lostXConnection(Display* display) {
  std::fprintf(stderr, "Lost the connection to the X server %s: the game ends\n",
               display ? DisplayString(display) : "");
  std::fflush(stderr);
  _exit(1);
}

}  // namespace

void watchXErrors(Display* menuDisplay) {
  if (menus) return;
  menus = menuDisplay;
  // XSetErrorHandler answers Xlib's own handler for "none was set".
  XErrorHandler current = XSetErrorHandler(nullptr);
  XErrorHandler xlibs = XSetErrorHandler(noteMenuXError);
  before = current == xlibs ? nullptr : current;
  XSetIOErrorHandler(lostXConnection);
}
