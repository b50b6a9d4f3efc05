// Picture decoding for sprites and images: JPEG through libjpeg-turbo,
// BMP through SDL.
#include <SDL.h>
#include <sys/stat.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <algorithm>

#include <jpeglib.h>

#include "platform/screen/screen_parts.h"

namespace {

// 2^26 is 67,108,864 pixels, 256 MB at four bytes each; a JPEG whose header promises more is
// refused before any pixel buffer is allocated.
constexpr unsigned long long maxPixels = 1ULL << 26;

// The manager comes first, so the err pointer libjpeg hands back can be cast to the whole struct
// to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg's default handler calls exit(); jump back instead.
void jpegFailed(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Warnings are dropped rather than printed; only fatal errors reach jpegFailed.
void jpegQuiet(j_common_ptr, int) {}

bool decodeJpeg(const unsigned char* bytes, size_t size, Picture& out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFailed;
  error.manager.emit_message = jpegQuiet;
  jpeg_create_decompress(&info);
  // setjmp returns nonzero when any later libjpeg call fails and jpegFailed jumps back here; the
  // decompressor is then destroyed and the decode fails.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // A hostile header must not make us allocate gigabytes.
  if (static_cast<unsigned long long>(info.image_width) * info.image_height > maxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  // BGRX in memory is 0xXXRRGGBB as a little-endian word.
  info.out_color_space = SDL_BYTEORDER == SDL_LIL_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_start_decompress(&info);
  out.w = static_cast<int>(info.output_width);
  out.h = static_cast<int>(info.output_height);
  out.pixels.assign(static_cast<size_t>(out.w) * out.h, 0);
  while (info.output_scanline < info.output_height) {
    // Each scanline is written straight into its row of out.pixels, four bytes per pixel as the
    // BGRX or XRGB output gives.
    JSAMPROW row = reinterpret_cast<JSAMPROW>(&out.pixels[info.output_scanline * out.w]);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // The filler byte is cleared so every pixel is 0xRRGGBB, as decodeBmp gives and as
  // transparent-colour comparisons expect.
  for (unsigned& pixel : out.pixels) pixel &= 0xFFFFFF;
  return out.w > 0 && out.h > 0;
}

bool decodeBmp(const unsigned char* bytes, size_t size, Picture& out) {
  SDL_Surface* loaded = SDL_LoadBMP_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
  if (!loaded) return false;
  // RGB888 is a 32-bit format, so each row below can be read as unsigned words.
  SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  SDL_FreeSurface(loaded);
  if (!rgb) return false;
  out.w = rgb->w;
  out.h = rgb->h;
  out.pixels.resize(static_cast<size_t>(out.w) * out.h);
  SDL_LockSurface(rgb);
  for (int y = 0; y < out.h; ++y) {
    const unsigned* row =
        reinterpret_cast<const unsigned*>(static_cast<const char*>(rgb->pixels) + y * rgb->pitch);
    for (int x = 0; x < out.w; ++x) out.pixels[y * out.w + x] = row[x] & 0xFFFFFF;
  }
  SDL_UnlockSurface(rgb);
  SDL_FreeSurface(rgb);
  return out.w > 0 && out.h > 0;
}

// An empty file still returns true with no bytes; decodePicture then rejects it for being under
// four bytes.
bool readWholeFile(const std::string& path, std::vector<unsigned char>& bytes) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return true;
}

// A cached picture stays valid while the file's modification time, in nanoseconds, and its size
// are unchanged.
struct CacheEntry {
  long long mtimeNs = 0;
  long long size = 0;
  std::shared_ptr<const Picture> picture;
};

std::map<std::string, CacheEntry> decodeCache;

}  // namespace

bool decodePicture(const unsigned char* bytes, size_t size, Picture& out) {
  // The upper bound keeps the int cast in decodeBmp from overflowing.
  if (!bytes || size < 4 || size > 0x7FFFFFFF) return false;
  // The format is chosen by the leading magic bytes, never by the file name.
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return decodeJpeg(bytes, size, out);
  if (bytes[0] == 'B' && bytes[1] == 'M') return decodeBmp(bytes, size, out);
  return false;
}

bool decodePictureFile(const std::string& path, Picture& out) {
  std::vector<unsigned char> bytes;
  return readWholeFile(path, bytes) && decodePicture(bytes.data(), bytes.size(), out);
}

std::shared_ptr<const Picture> cachedPicture(const std::string& path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
  long long mtimeNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  // operator[] inserts an empty entry for a new path; a failed decode erases it again, so no empty
  // entry stays behind.
  CacheEntry& entry = decodeCache[path];
  if (entry.picture && entry.mtimeNs == mtimeNs && entry.size == info.st_size) return entry.picture;
  auto picture = std::make_shared<Picture>();
  if (!decodePictureFile(path, *picture)) {
    decodeCache.erase(path);
    return nullptr;
  }
  entry = CacheEntry{mtimeNs, static_cast<long long>(info.st_size), picture};
  return picture;
}

std::string localPath(const std::string& gameFile) {
  std::string path = gameFile;
  // A game path such as gfx\ship.bmp becomes gfx/ship.bmp.
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}
