// The ground of the platform's windows, screen and input: the one event
// queue of the game, and which game window number stands for which SDL
// window. They all meet here, so none of them needs another for it.
#pragma once

struct SDL_Window;

// Kinds of event.
constexpr int eventNone = 0;
constexpr int eventControl = 1;
constexpr int eventCloseWindow = 2;
constexpr int eventTimer = 3;
// Type of a control event.
constexpr int eventTypeClick = 0;
constexpr int eventTypeChange = 1;  // the content of a spin field or text field changed

struct PlatformEvent {
  int kind, window, gadget, type, timer;
};

// Append an event (a kind of windows.h) to the queue.
void queuePlatformEvent(int kind, int window, int gadget, int type, int timer);
// False when the queue is empty.
bool takePlatformEvent(PlatformEvent& event);
bool platformEventsWaiting();
void dropEventsOfControl(int control);
void dropEventsOfWindow(int window);
void clearPlatformEvents();

// The SDL windows of the open game windows.
void registerGameWindow(int number, SDL_Window* window);
void forgetGameWindow(int number);
SDL_Window* gameSdlWindow(int number);  // nullptr if none
SDL_Window* anyGameWindow();            // nullptr if none is open
// The game's window number of an SDL window id, -1 if none.
int gameWindowNumberOf(unsigned sdlWindowId);
