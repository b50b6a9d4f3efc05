// Writing pictures: 24-bit BMP for sprites, baseline JPEG (libjpeg) for
// the sea frames and the menu picture.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "tools/picture.h"

Picture makePicture(int width, int height, Colour fill) {
  Picture picture;
  picture.width = width;
  picture.height = height;
  picture.rgb.resize(width * height * 3);
  // Filled through setPixel, so the fill colour is rounded and clamped per channel.
  for (int i = 0; i < width * height; i++) setPixel(picture, i % width, i / width, fill);
  return picture;
}

static uint8_t toByte(float v) {
  // Rounds, then clamps: 255.6 gives 255 and −0.4 gives 0.
  long n = std::lround(v);
  return static_cast<uint8_t>(n < 0 ? 0 : (n > 255 ? 255 : n));
}

void setPixel(Picture& picture, int x, int y, Colour c) {
  // Writes outside the picture are silently ignored; getPixel does no such check.
  if (x < 0 || y < 0 || x >= picture.width || y >= picture.height) return;
  uint8_t* p = &picture.rgb[(y * picture.width + x) * 3];
  p[0] = toByte(c.r);
  p[1] = toByte(c.g);
  p[2] = toByte(c.b);
}

Colour getPixel(const Picture& picture, int x, int y) {
  const uint8_t* p = &picture.rgb[(y * picture.width + x) * 3];
  return {float(p[0]), float(p[1]), float(p[2])};
}

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; i++) out.push_back((value >> (8 * i)) & 0xFF);
}

bool writeBmp(const std::string& path, const Picture& picture) {
  // Rows are padded to a multiple of 4 bytes: width 150 gives 450 bytes, padded to 452.
  int rowBytes = (picture.width * 3 + 3) & ~3;
  uint32_t dataSize = rowBytes * picture.height;
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  // File size is the 54-byte header (14 file plus 40 info) plus the pixel data.
  putLittle(out, 54 + dataSize, 4);
  putLittle(out, 0, 4);
  putLittle(out, 54, 4);
  putLittle(out, 40, 4);  // BITMAPINFOHEADER
  putLittle(out, picture.width, 4);
  putLittle(out, picture.height, 4);  // positive: bottom row first
  putLittle(out, 1, 2);
  putLittle(out, 24, 2);
  putLittle(out, 0, 4);  // no compression
  putLittle(out, dataSize, 4);
  putLittle(out, 2835, 4);  // 72 dpi
  putLittle(out, 2835, 4);
  putLittle(out, 0, 4);
  putLittle(out, 0, 4);
  // A positive height means bottom row first, and each pixel is stored in BGR order.
  for (int y = picture.height - 1; y >= 0; y--) {
    const uint8_t* row = &picture.rgb[y * picture.width * 3];
    for (int x = 0; x < picture.width; x++) {
      out.push_back(row[x * 3 + 2]);
      out.push_back(row[x * 3 + 1]);
      out.push_back(row[x * 3]);
    }
    for (int pad = picture.width * 3; pad < rowBytes; pad++) out.push_back(0);
  }
  return writeBytes(path, out);
}

std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality) {
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows buffer itself; size is final only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = picture.width;
  info.image_height = picture.height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    // libjpeg takes non-const rows but only reads them while compressing.
    JSAMPROW row = const_cast<JSAMPROW>(&picture.rgb[info.next_scanline * picture.width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  // The bytes are copied out before the buffer is released with free.
  std::vector<uint8_t> bytes(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return bytes;
}

bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  // An empty vector may have no buffer at all, which fwrite must not get.
  bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // The fclose result counts too, since buffered write errors may show up only there.
  return std::fclose(file) == 0 && ok;
}
