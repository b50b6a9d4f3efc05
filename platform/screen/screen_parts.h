// Shared by the files of the screen only: picture decoding, the renderer,
// and the hook drawing sets on the screen.
#pragma once
#include <SDL.h>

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

// screen.cpp: drawing asks to be told when the renderer goes, so that the
// screen calls it not by name: forget drops its textures (destroying them
// only while the renderer lives).
void whenRendererGoes(void (*forget)(bool destroy));
// screen.cpp: the renderer of the open game screen, or nullptr.
SDL_Renderer* gameRenderer();
// gl_check.cpp: GL_RENDERER of an OpenGL (or GLES) renderer, "" for any
// other kind; whether such a name is one of Mesa's CPU rasterizers.
std::string glRendererOf(SDL_Renderer* renderer);
bool rasterizesOnCpu(const std::string& glRenderer);
