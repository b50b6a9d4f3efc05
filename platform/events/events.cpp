// The event queue and the game windows' SDL windows; see events.h.
#include "platform/events/events.h"

#include <SDL.h>

#include <algorithm>
#include <deque>
#include <map>

namespace {

// Events are kept in arrival order: queued at the back and taken from the front.
std::deque<PlatformEvent> eventQueue;
// Keyed by the game's window number. Since the map is ordered, anyGameWindow returns the
// lowest-numbered window.
std::map<int, SDL_Window*> gameWindows;

template <class Which>
void dropEvents(Which which) {
  // The erase-remove idiom keeps the remaining events in their original order.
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
  // Only control events are dropped; a close or timer event of the same window stays.
  dropEvents([control](const PlatformEvent& e) { return e.kind == eventControl && e.gadget == control; });
}

void dropEventsOfWindow(int window) {
  // Every kind of event for that window is dropped, including closes and timers.
  dropEvents([window](const PlatformEvent& e) { return e.window == window; });
}

void clearPlatformEvents() { eventQueue.clear(); }

void registerGameWindow(int number, SDL_Window* window) { gameWindows[number] = window; }

void forgetGameWindow(int number) { gameWindows.erase(number); }

SDL_Window* gameSdlWindow(int number) {
  auto found = gameWindows.find(number);
  return found == gameWindows.end() ? nullptr : found->second;
}

SDL_Window* anyGameWindow() { return gameWindows.empty() ? nullptr : gameWindows.begin()->second; }

int gameWindowNumberOf(unsigned sdlWindowId) {
  // Linear search that asks SDL for each window's id. The -1 result is reported by input.cpp as
  // window 5.
  for (auto& entry : gameWindows)
    if (SDL_GetWindowID(entry.second) == sdlWindowId) return entry.first;
  return -1;
}
