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

// screen.cpp: the files above the screen ask to be told of it, so that
// the screen calls none of them by name. When the renderer goes, forget
// is called to drop its textures (destroying them only while it lives);
// after each presented frame, note is called.
void whenRendererGoes(void (*forget)(bool destroy));
void whenFramePresented(void (*note)());
