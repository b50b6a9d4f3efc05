// 2D drawing of texts and boxes on the match screen or on an image;
// fonts through fontconfig + SDL2_ttf; images kept as RGB pixels.
#pragma once
#include <cstddef>
#include <string>

// Fonts: number chosen by the game, face name resolved through
// fontconfig ("Arial" gives a metric-compatible face), pixel height =
// points * vertical dpi / 72. Returns the number, 0 on failure.
constexpr int fontHighQuality = 1;
int loadFont(int number, const std::string& face, int points, int flags);

// Images: number chosen by the game; loading under a number in use
// replaces the image. Return the number (or 1 for image 0), 0 on failure.
int loadImage(int number, const std::string& file);
int decodeImageFromMemory(int number, const unsigned char* bytes, size_t size);
int imageExists(int number);
int imageWidth(int number);
int imageHeight(int number);
int imagePixel(int number, int x, int y);  // 0xRRGGBB, -1 outside
void freeImage(int number);
void freeAllImagesAndFonts();

// Drawing. Each begin resets the front colour to white, the font to the
// default font and text backgrounds to opaque black. 0 when drawing
// cannot start (no screen open, no such image).
int beginDrawing();
int beginImageDrawing(int image);
void endDrawing();
void setFont(int font);
void setFrontColour(int rgb);
void setTextTransparent(int on);
void drawText(int x, int y, const std::string& text);  // front colour
void drawText(int x, int y, const std::string& text, int rgb);
int textWidth(const std::string& text);
int textHeight(const std::string& text);
void fillBox(int x, int y, int w, int h, int rgb);
// Corner radii larger than half the width or height are cut to half; a
// negative width draws the box to the left of x.
void fillRoundBox(int x, int y, int w, int h, int rx, int ry, int rgb);
// Image drawing only: fill the 4-connected area that has the colour of
// (x, y) with rgb.
void floodFill(int x, int y, int rgb);

// Size in points of a loaded font (menu controls use it), 0 if none.
int fontPoints(int font);

// RGB pixels of an image, for showing it in a menu control; nullptr when
// there is no such image. The version is bumped whenever the image
// changes, so controls can refresh.
const unsigned int* imagePixels(int number, int& w, int& h);
unsigned imageVersion(int number);
