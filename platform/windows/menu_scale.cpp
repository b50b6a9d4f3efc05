// How much larger the menus are drawn on a scaled desktop. GNOME and KDE
// publish their factor as Xft.dpi in the root window's resources (96 is
// 1x); FLTK 1.3 draws in pixels, so the window files scale every place,
// size and font themselves.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/windows/desktop.h"

namespace {

constexpr double smallest = 1, largest = 4;
// What the largest menu window (580 x 330) needs with a title bar and a
// margin around it.
constexpr double roomW = 640, roomH = 400;

double scale = 1;

// The number that is the whole text (blanks around it and a decimal comma
// allowed), NaN for anything else.
double numberIn(const char* text) {
  if (!text) return NAN;
  std::string digits(text);
  std::replace(digits.begin(), digits.end(), ',', '.');
  const char* start = digits.c_str();
  char* end = nullptr;
  double value = std::strtod(start, &end);
  if (end == start) return NAN;
  while (*end == ' ' || *end == '\t' || *end == '\n') ++end;
  return *end ? NAN : value;
}

double quarterSteps(double factor) {
  return std::round(std::clamp(factor, smallest, largest) * 4) / 4;
}

// Xft.dpi from the root window's resources as they are now (Xlib's copy
// is the one from when the connection opened); empty when there is none.
std::string xftDpiOf(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  int got = XGetWindowProperty(display, RootWindow(display, 0), XA_RESOURCE_MANAGER, 0, 1 << 20,
                               False, XA_STRING, &type, &format, &count, &after, &data);
  std::string resources;
  if (got == Success && data && type == XA_STRING && format == 8)
    resources.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  if (resources.empty()) return "";
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources.c_str());
  if (!database) return "";
  char* kind = nullptr;
  XrmValue value{};
  std::string dpi;
  if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &kind, &value) && value.addr)
    dpi.assign(value.addr, strnlen(value.addr, value.size));
  XrmDestroyDatabase(database);
  return dpi;
}

}  // namespace

double menuScaleFor(const char* setting, const char* xftDpi, int monitorW, int monitorH,
                    int* stateOfSetting) {
  double factor = 1;
  int state = setting && *setting ? settingUsed : settingUnset;
  double asked = numberIn(setting);
  if (state == settingUsed && std::isnan(asked)) state = settingNotANumber;
  if (state == settingUsed) {
    factor = quarterSteps(asked);
  } else {
    double dpi = numberIn(xftDpi);
    if (!std::isnan(dpi)) factor = quarterSteps(dpi / 96);
  }
  // Menus larger than the monitor could not be used at all.
  if (monitorW > 0 && monitorH > 0) {
    double room = std::min(monitorW / roomW, monitorH / roomH);
    factor = std::min(factor, std::max(smallest, std::floor(room * 4) / 4));
  }
  if (stateOfSetting) *stateOfSetting = state;
  return factor;
}

void readMenuScale(Display* display, int monitorW, int monitorH) {
  std::string dpi = xftDpiOf(display);
  const char* setting = std::getenv("KAPERWIND_SCALE");
  int state = settingUnset;
  scale = menuScaleFor(setting, dpi.empty() ? nullptr : dpi.c_str(), monitorW, monitorH, &state);
  if (state == settingNotANumber) {
    std::fprintf(stderr, "KAPERWIND_SCALE is not a number (1 to 4): the menus follow the desktop\n");
    std::fflush(stderr);
  }
}

double menuScale() { return scale; }

int menuPixels(int units) {
  return static_cast<int>(std::clamp(std::round(units * scale), -1e9, 1e9));
}

int menuUnits(int pixels) {
  return static_cast<int>(std::clamp(std::round(pixels / scale), -1e9, 1e9));
}
