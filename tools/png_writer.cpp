// PNG with an alpha channel (libpng) for the desktop icon: the painted
// colour, and its coverage as opacity.
#include <png.h>

#include <cmath>
#include <cstdio>

#include "tools/picture.h"

static uint8_t toByte(float v) {
  long n = std::lround(v);
  return static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
}

bool writePng(const std::string& path, const Canvas& canvas) {
  std::vector<uint8_t> rgba(canvas.width * canvas.height * 4);
  for (int i = 0; i < canvas.width * canvas.height; i++) {
    const Colour& c = canvas.colour[i];
    // Coverage becomes alpha, from 0 to 255.
    uint8_t alpha = toByte(255 * clamp01(canvas.cover[i]));
    // Fully transparent pixels store black, whatever colour was painted there.
    rgba[4 * i] = alpha ? toByte(c.r) : 0;
    rgba[4 * i + 1] = alpha ? toByte(c.g) : 0;
    rgba[4 * i + 2] = alpha ? toByte(c.b) : 0;
    rgba[4 * i + 3] = alpha;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = canvas.width;
  image.height = canvas.height;
  image.format = PNG_FORMAT_RGBA;
  // Row stride 0 means tightly packed rows; the call returns nonzero on success.
  bool ok = png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
