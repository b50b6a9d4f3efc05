// Shared between the platform's own files only; game code never includes it.
#pragma once
#include <SDL.h>

#include <string>

// input.cpp: drain SDL's event queue: key and text events update the key
// state; a close request of the match window is queued as a window event.
void pumpSdlEvents();
// windows.cpp: append an event to the one event queue of the game.
void queuePlatformEvent(int kind, int window, int gadget, int type, int timer);
// windows.cpp: the SDL window of an open game window, or nullptr.
SDL_Window* gameSdlWindow(int number);
// windows.cpp: the game's window number of an SDL window id, -1 if none.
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
// turn.cpp: whether an angle is a whole number of quarter turns, which SDL
// turns by copying pixels over rather than by sampling.
bool turnsByQuarters(double angle);
// turn.cpp: the frame area a w x h picture placed at x, y covers when
// turned by angle degrees clockwise about its centre.
SDL_Rect turnedArea(int w, int h, int x, int y, double angle);
// turn.cpp: lays the picture (ARGB, alpha 0 left out) turned so, smoothly
// and blended by its alpha, into patch, the frame pixels of area, rows
// pitch pixels apart.
void layTurned(const Uint32* argb, int w, int h, int x, int y, double angle, Uint32* patch,
               int pitch, const SDL_Rect& area);
// mix_rows.cpp: a row of faded picture pixels (colours already scaled by
// the opacity, alpha byte 0) added to the frame, each channel saturating.
void addRow(Uint32* frame, const Uint32* faded, int count);
// mix_rows.cpp: the same laid over the frame by the opacity alpha, leaving
// out the picture's transparent colour.
void layRow(Uint32* frame, const Uint32* faded, const Uint32* picture, Uint32 transparent,
            int alpha, int count);
// gl_check.cpp: GL_RENDERER of an OpenGL (or GLES) renderer, "" for any
// other kind; whether such a name is one of Mesa's CPU rasterizers.
std::string glRendererOf(SDL_Renderer* renderer);
bool rasterizesOnCpu(const std::string& glRenderer);
// pacing.cpp: wait for the next 1/60 s tick when frame pacing is on.
void waitForFrameTick();
