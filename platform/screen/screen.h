// Sprite screen: the match's 1680 x 1050 drawing surface inside window 5,
// plain sprites, transformable (rotated, faded, blended) sprites and the
// pixel-exact collision test. Backed by SDL2.
#pragma once
#include <string>
#include <vector>

#include "platform/screen/pacing.h"

int initSprites();               // 0 on failure
int initTransformableSprites();  // 0 on failure

// Open the logical drawing screen (width x height) in an open game window
// (see openWindow with windowGame), stretched to the whole window. A GPU
// renderer draws it where there is one (with vsync on a 60 Hz display);
// without a GPU, including OpenGL on a CPU rasterizer, the frame is our
// own. 0 on failure.
int openGameScreen(int window, int width, int height);
void closeGameScreen();
int gameScreenOpen();
void clearScreen(int rgb);
// Show the finished frame, no sooner than the next 1/60 s tick after the
// previous one: the game steps 60 times a second on every display.
void presentFrame();


// How the open screen draws: "GPU renderer <name>" or "own frame", and the
// GL_RENDERER of the last OpenGL renderer looked at ("" if none).
std::string screenDrawingPath();
std::string lastGlRenderer();
// For tests and the benchmark: keep an OpenGL renderer even on a CPU
// rasterizer, so that path can be drawn and measured.
void keepCpuGlRenderer(int on);
// For tests and the benchmark: our own frame on X11 is stretched by the X
// server (on) or by SDL in our process (off), from the next opened screen.
void useServerStretch(int on);
int serverStretching();  // 1 while the open screen's frame is stretched so
// For tests: what the screen's window shows, read back from the X server,
// as 0xRRGGBB pixels of the window's size; false off X11.
bool readShownWindow(std::vector<unsigned>& pixels, int& width, int& height);
// The platform's input is told of each presented frame (typed text is
// handed out per frame); set once, never replaced by tests.
void whenFramePresented(void (*note)());
// For tests: frames presented since the screen opened, and a procedure
// called after each one.
int framesPresented();
void onFramePresented(void (*hook)());

// Sprite numbers: 0..999 are chosen by the game (the sea frames use
// 0..249); spriteAuto asks for a free number (1000 and above). Loading
// under a number in use replaces that sprite. 0 from an auto load means
// failure; a fixed load returns its number, or -1 on failure.
constexpr int spriteAuto = -1;
constexpr int spritePlain = 0;
constexpr int spriteForTransform = 1;
// File names use the game's "Data\X.bmp" form; the backslash is mapped to
// the folder separator. BMP and JPEG are read. The transparent colour is
// black until set.
int loadSprite(int number, const std::string& file, int form);
void freeSprite(int sprite);
int spriteExists(int sprite);
int spriteWidth(int sprite);
int spriteHeight(int sprite);
void setTransparentColour(int sprite, int rgb);
void drawSprite(int sprite, int x, int y);             // opaque
void drawSpriteTransparent(int sprite, int x, int y);  // without its transparent colour
// True when a non-transparent pixel of a at (xa, ya) overlaps one of b at (xb, yb).
int spritesCollide(int a, int xa, int ya, int b, int xb, int yb);

// Transformable sprites: handles from 1 up, 0 = none. Each one made from
// a sprite loaded with spriteForTransform; it keeps its own angle.
int makeTransformable(int sprite);
void freeTransformable(int handle);
constexpr int blendAdditive = 1;
constexpr int blendNormal = 0;
constexpr int rotateSet = 0;  // rotateTransformed mode: set the angle
constexpr int rotateAdd = 1;  // add to the angle
void beginTransformed();
void setBlendMode(int mode);
void setTransformedSmoothing(int on);
void rotateTransformed(int handle, double angleDegrees, int mode);
// Draw with the picture's top-left at (x, y), rotated about its centre,
// opacity 0..255.
void drawTransformed(int handle, int x, int y, int alpha);
void endTransformed();

// Test and tool helper: read back the presented (or current) frame as
// 0xRRGGBB pixels of the logical screen; empty when no screen is open.
bool readScreenPixels(std::string& rgbBytes, int& width, int& height);
bool saveScreenshotBmp(const std::string& path);
