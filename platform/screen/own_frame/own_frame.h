// Our own frame: where no GPU draws, the match is composed in a surface of
// ours (sprites copied, mixed and turned into it), placed in the window
// with its own shape and handed to the display here, sixty times a second.
// Nothing in this folder knows windows, menus or events.
#pragma once
#include <SDL.h>

#include <vector>

// place.cpp: where a frameW x frameH frame is shown in a window: the
// largest area of the frame's shape that fits, centred. multiple is n
// (2 or more) where the area is the frame n times over, each frame pixel
// an n x n square (nearest neighbour); 0 where it is stretched smoothly
// (or, when area is the frame's own size, copied as it is).
struct FramePlace {
  SDL_Rect area;
  int multiple;
};
FramePlace placeFrame(int frameW, int frameH, int windowW, int windowH);
// place.cpp: the parts of the window outside area, shown black; how many
// (0 to 4) were written to margins.
int blackMargins(const SDL_Rect& area, int windowW, int windowH, SDL_Rect margins[4]);
// place.cpp: for the benchmark: the frame stretched smoothly over the
// whole window whatever its shape, as the game did before (placeFrame
// then gives the whole window).
void stretchOverWholeWindow(int on);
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
// x11_present.cpp: our frame shown in an X11 window, placed and scaled in
// it by the X server (placeFrame), black around. Open fails (and the
// caller presents through SDL) when the window is not on X11, the server
// cannot share memory with us or lacks RENDER, or the server stretch was
// switched off.
bool openX11Presenter(SDL_Window* window, int width, int height);
void allowServerStretch(int on);  // from the next open on
void closeX11Presenter();
bool x11PresenterOpen();
// Hands the frame over without waiting for the server to draw it; waits
// only while the frame before is still being read.
void presentThroughX11(const SDL_Surface* frame, int windowWidth, int windowHeight);
// What an X11 window shows, read back from the X server (0xRRGGBB).
bool readX11Window(SDL_Window* window, std::vector<Uint32>& pixels, int& width, int& height);
