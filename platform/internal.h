// Shared between the platform's own files only; game code never includes it.
#pragma once
#include <SDL.h>

#include <string>

// The drawing of our own frame, for the platform's tests and the benchmark.
#include "platform/own_frame/own_frame.h"

// input.cpp: drain SDL's event queue: key and text events update the key
// state; a close request of the match window is queued as a window event.
void pumpSdlEvents();
// pads.cpp: a joystick device came or went; the pads are taken afresh.
void padDevicesChanged();
// window_registry.cpp: append an event to the one event queue of the game.
void queuePlatformEvent(int kind, int window, int gadget, int type, int timer);
// window_registry.cpp: the SDL window of an open game window, or nullptr.
SDL_Window* gameSdlWindow(int number);
// window_registry.cpp: the game's window number of an SDL window id, -1 if none.
int gameWindowNumberOf(unsigned sdlWindowId);
// screen.cpp: the renderer of the open game screen, or nullptr.
SDL_Renderer* gameRenderer();
// windows.cpp: milliseconds of the timer clock (manual in tests).
long long timerClockMs();
// drawing.cpp: RGB pixels of an image for showing it in a menu control;
// nullptr when there is no such image.
const unsigned int* imagePixels(int number, int& w, int& h);
// drawing.cpp: bumped whenever an image changes, so controls can refresh.
unsigned imageVersion(int number);
// gl_check.cpp: GL_RENDERER of an OpenGL (or GLES) renderer, "" for any
// other kind; whether such a name is one of Mesa's CPU rasterizers.
std::string glRendererOf(SDL_Renderer* renderer);
bool rasterizesOnCpu(const std::string& glRenderer);
