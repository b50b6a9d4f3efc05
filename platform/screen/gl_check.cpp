// Which rasterizer is behind an OpenGL renderer. Without a GPU driver
// (virtual machines, remote desktops, a broken driver, Xvfb) Mesa serves
// OpenGL on the CPU, and SDL still calls that renderer accelerated; our
// own frame is several times faster there.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "platform/screen/screen_parts.h"

namespace {
constexpr unsigned glRendererString = 0x1F01;  // GL_RENDERER
using GlGetString = const unsigned char* (*)(unsigned);
}  // namespace

std::string glRendererOf(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 ||
      std::strncmp(info.name, "opengl", 6) != 0 || !SDL_GL_GetCurrentContext())
    return "";
  auto getString = reinterpret_cast<GlGetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = getString ? getString(glRendererString) : nullptr;
  return name ? reinterpret_cast<const char*>(name) : "";
}

bool rasterizesOnCpu(const std::string& glRenderer) {
  std::string name = glRenderer;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(cpu) != std::string::npos) return true;
  return false;
}
