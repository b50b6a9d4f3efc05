// Pictures of the asset generator: an RGB picture as written to disk, and
// a painting canvas with coverage, so that shapes are antialiased toward
// their own colour and never toward the background.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct Colour {
  float r, g, b;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // top row first, 3 bytes per pixel
};

struct Canvas {
  int width = 0, height = 0;
  std::vector<Colour> colour;  // colour of what was painted, not mixed with the background
  std::vector<float> cover;    // 0 = nothing painted, 1 = fully covered
};

Picture makePicture(int width, int height, Colour fill);
void setPixel(Picture& picture, int x, int y, Colour c);
Colour getPixel(const Picture& picture, int x, int y);

Canvas makeCanvas(int width, int height);
// Paints the area where inside(x, y) holds (pixel coordinates, pixel
// centres at .5) with colourAt(x, y), 4 x 4 samples per pixel, limited to
// the box [x0, x1) x [y0, y1).
using Region = std::function<bool(float, float)>;
using Shader = std::function<Colour(float, float)>;
void paint(Canvas& canvas, const Region& inside, const Shader& colourAt, float opacity,
           int x0, int y0, int x1, int y1);
void paintFlat(Canvas& canvas, const Region& inside, Colour c, float opacity = 1);
// Pixels covered at least `threshold` keep their painted colour, all
// others become the background.
Picture flattenHard(const Canvas& canvas, Colour background, float threshold);
// The painted colour faded by its coverage toward black (for pictures on
// black that are drawn additively or where black is transparent).
Picture flattenOverBlack(const Canvas& canvas);

bool writeBmp(const std::string& path, const Picture& picture);
// RGBA: the canvas's coverage becomes the opacity.
bool writePng(const std::string& path, const Canvas& canvas);
std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality);
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);
// Appends the lowest bytes of value, least significant first (the
// headers of BMP and WAV files).
void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes);

Colour mix(Colour a, Colour b, float t);
Colour scaled(Colour c, float f);
float clamp01(float v);
