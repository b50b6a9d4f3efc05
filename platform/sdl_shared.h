// Shared between the SDL files of the platform (screen, drawing, input):
// picture decoding and the few hooks they call on each other.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

// A decoded picture: 0x00RRGGBB pixels, row by row.
struct Picture {
  int w = 0, h = 0;
  std::vector<unsigned> pixels;
};

// JPEG (libjpeg-turbo) or BMP (SDL), told apart by their first bytes.
bool decodePicture(const unsigned char* bytes, size_t size, Picture& out);
bool decodePictureFile(const std::string& path, Picture& out);
// The same file decoded once per (path, mtime, size): matches reload
// their pictures at every start, mostly unchanged.
std::shared_ptr<const Picture> cachedPicture(const std::string& path);
// "Data\X.bmp" -> "Data/X.bmp".
std::string localPath(const std::string& gameFile);

// input.cpp: a frame was presented (key taps older than that expire).
void noteFramePresented();
// drawing.cpp: forget the rendered text textures; destroy them only when
// their renderer still lives.
void forgetTextTextures(bool destroy);
