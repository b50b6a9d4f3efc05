// The registry of game windows and the event queue; see window_registry.h.
#include "platform/window_registry.h"

#include <algorithm>
#include <deque>

#include "platform/internal.h"
#include "platform/windows.h"
#include "platform/windows_shared.h"

std::map<int, MenuWindow> windowRegistry;

namespace {

// Events leave in the order they were queued: pushed at the back, taken from the front.
std::deque<PlatformEvent> eventQueue;

template <class Which>
void dropEvents(Which which) {
  // Erase-remove keeps the remaining events in their queued order.
  eventQueue.erase(std::remove_if(eventQueue.begin(), eventQueue.end(), which), eventQueue.end());
}

}  // namespace

void queuePlatformEvent(int kind, int window, int gadget, int type, int timer) {
  eventQueue.push_back({kind, window, gadget, type, timer});
}

bool takePlatformEvent(PlatformEvent& event) {
  if (eventQueue.empty()) return false;
  event = eventQueue.front();
  eventQueue.pop_front();
  return true;
}

bool platformEventsWaiting() { return !eventQueue.empty(); }

void dropEventsOfControl(int control) {
  // Only control events of that gadget are dropped; other kinds that carry the same gadget number
  // stay.
  dropEvents([control](const PlatformEvent& e) { return e.kind == eventControl && e.gadget == control; });
}

void dropEventsOfWindow(int window) {
  dropEvents([window](const PlatformEvent& e) { return e.window == window; });
}

void clearPlatformEvents() { eventQueue.clear(); }

SDL_Window* gameSdlWindow(int number) {
  auto found = windowRegistry.find(number);
  // Null both for an unknown number and for an entry that has no SDL window.
  return found == windowRegistry.end() ? nullptr : found->second.sdl;
}

int gameWindowNumberOf(unsigned sdlWindowId) {
  // Linear scan in window-number order; entries without an SDL window are skipped, and -1 means no
  // game window matches.
  for (auto& entry : windowRegistry)
    if (entry.second.sdl && SDL_GetWindowID(entry.second.sdl) == sdlWindowId) return entry.first;
  return -1;
}
