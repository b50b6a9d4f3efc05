// The match screen: an SDL renderer drawing into a logical frame that each
// presented frame shows in the window with its own shape (centred, black
// around; a whole multiple from twice its size up); sprites with a
// transparent colour and their collision masks; transformable sprites.
#include "platform/screen/screen.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <malloc.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "platform/events/events.h"
#include "platform/screen/own_frame/own_frame.h"
#include "platform/screen/screen_parts.h"

namespace {

struct Sprite {
  std::shared_ptr<const Picture> picture;
  int transparent = 0x000000;
  SDL_Texture* texture = nullptr;     // built on first draw
  std::vector<Uint32> argb;           // texture pixels, kept once drawn turned
  std::vector<unsigned char> mask;    // 1 = solid pixel; built on first test
  // Software renderer: colours scaled by each opacity drawn (256 at most).
  std::map<int, std::vector<Uint32>> faded;
};

struct Transformable {
  int sprite = 0;
  double angle = 0;
};

// With a hardware renderer the frame is a target texture. Without one it
// is a surface of our own under a software renderer, so that the sprite
// mixers below can work on its pixels directly.
struct Screen {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;
  SDL_Surface* frame = nullptr;
  Uint32 windowId = 0;
  int width = 0, height = 0;
  Uint32 format = SDL_PIXELFORMAT_ARGB8888;  // of the frame
  int gpuMultiple = -1;                      // whole multiple the GPU shows the frame at, 0 smooth
  SDL_Surface* blackened = nullptr;          // window surface whose margins are black
  int blackenedW = 0, blackenedH = 0;
};

Screen screen;
std::map<int, Sprite> sprites;
std::map<int, Transformable> transformables;
SDL_BlendMode transformBlend = SDL_BLENDMODE_BLEND;
SDL_ScaleMode transformScale = SDL_ScaleModeNearest;
std::string glRendererSeen;
bool keepCpuGl = false;
int presentedCount = 0;
void (*presentHook)() = nullptr;
void (*rendererGone)(bool destroy) = nullptr;
void (*framePresentedNote)() = nullptr;

void forgetTextures(Sprite& sprite, bool destroy) {
  if (destroy && sprite.texture) SDL_DestroyTexture(sprite.texture);
  sprite.texture = nullptr;
  sprite.argb.clear();
  sprite.faded.clear();
}

void forgetSpriteTextures(bool destroy) {
  for (auto& entry : sprites) forgetTextures(entry.second, destroy);
}

void destroyScreen(bool ownsRenderer) {
  forgetSpriteTextures(ownsRenderer);
  if (rendererGone) rendererGone(ownsRenderer);
  if (ownsRenderer) {
    if (screen.target) SDL_DestroyTexture(screen.target);
    SDL_DestroyRenderer(screen.renderer);
  }
  SDL_FreeSurface(screen.frame);
  closeX11Presenter();
  screen = Screen{};
}

// SDL destroys a window's renderer together with the window, but not one
// that draws into our own frame; notice a closed window either way.
bool screenAlive() {
  if (!screen.renderer) return false;
  SDL_Window* window = SDL_GetWindowFromID(screen.windowId);
  if (window && (screen.frame || SDL_GetRenderer(window) == screen.renderer)) return true;
  destroyScreen(screen.frame != nullptr);
  return false;
}

// Vsync on a 60 Hz display shows every frame for one refresh. On a faster
// one our 60 frames would stand for two refreshes, then three (144 Hz), so
// there our own timing alone decides when a frame is shown.
Uint32 vsyncFor(SDL_Window* window) {
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(SDL_GetWindowDisplayIndex(window), &mode) != 0)
    return SDL_RENDERER_PRESENTVSYNC;
  int hz = mode.refresh_rate;
  return hz == 0 || (hz >= 59 && hz <= 61) ? SDL_RENDERER_PRESENTVSYNC : 0;
}

bool openHardwareScreen(SDL_Window* window, int width, int height) {
  SDL_Renderer* renderer = SDL_CreateRenderer(
      window, -1, SDL_RENDERER_TARGETTEXTURE | SDL_RENDERER_ACCELERATED | vsyncFor(window));
  if (!renderer) return false;
  std::string gl = glRendererOf(renderer);
  if (!gl.empty()) glRendererSeen = gl;
  if (rasterizesOnCpu(gl) && !keepCpuGl) {
    SDL_DestroyRenderer(renderer);
    return false;
  }
  SDL_Texture* target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
  if (!target) {
    SDL_DestroyRenderer(renderer);
    return false;
  }
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
  // The window's own logical size: the frame keeps its shape in it, black
  // around (set before the target, which has a size of its own).
  SDL_RenderSetLogicalSize(renderer, width, height);
  SDL_SetRenderTarget(renderer, target);
  screen.renderer = renderer;
  screen.target = target;
  return true;
}

// In the window's own format, presenting the frame is a plain stretch
// rather than a stretch and a conversion of every pixel.
bool openSoftwareScreen(SDL_Window* window, int width, int height) {
  Uint32 format = SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_ARGB8888
                      ? SDL_PIXELFORMAT_ARGB8888
                      : SDL_PIXELFORMAT_RGB888;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, format);
  if (!frame) return false;
  SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(frame);
  if (!renderer) {
    SDL_FreeSurface(frame);
    return false;
  }
  screen.renderer = renderer;
  screen.frame = frame;
  screen.format = format;
  openX11Presenter(window, width, height);
  return true;
}

// The parts of the window surface around the frame black, once per
// surface: SDL keeps its pixels from frame to frame.
void blackenMargins(SDL_Surface* shown, const SDL_Rect& area) {
  if (shown == screen.blackened && shown->w == screen.blackenedW && shown->h == screen.blackenedH)
    return;
  SDL_Rect margins[4];
  int count = blackMargins(area, shown->w, shown->h, margins);
  if (count > 0) SDL_FillRects(shown, margins, count, SDL_MapRGB(shown->format, 0, 0, 0));
  screen.blackened = shown;
  screen.blackenedW = shown->w;
  screen.blackenedH = shown->h;
}

void presentSoftwareFrame(SDL_Window* window) {
  SDL_RenderFlush(screen.renderer);
  if (x11PresenterOpen()) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    presentThroughX11(screen.frame, w, h);
    return;
  }
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (!shown) return;
  FramePlace place = placeFrame(screen.width, screen.height, shown->w, shown->h);
  blackenMargins(shown, place.area);
  SDL_Rect area = place.area;
  bool sameFormat = shown->format->format == screen.format;
  if (area.w == screen.width && area.h == screen.height)
    SDL_BlitSurface(screen.frame, nullptr, shown, &area);
  else if (sameFormat && place.multiple >= 2)
    SDL_SoftStretch(screen.frame, nullptr, shown, &area);  // nearest: n x n squares
  else if (sameFormat)
    SDL_SoftStretchLinear(screen.frame, nullptr, shown, &area);
  else
    SDL_BlitScaled(screen.frame, nullptr, shown, &area);
  SDL_UpdateWindowSurface(window);
}

int framePitch() { return screen.frame->pitch / 4; }

// The frame's pixels from (x, y) on, once SDL has drawn all it was given.
Uint32* framePixels(int x, int y) {
  SDL_RenderFlush(screen.renderer);
  return static_cast<Uint32*>(screen.frame->pixels) + static_cast<size_t>(y) * framePitch() + x;
}

Sprite* findSprite(int number) {
  auto found = sprites.find(number);
  return found == sprites.end() ? nullptr : &found->second;
}

void dropSprite(int number) {
  auto found = sprites.find(number);
  if (found == sprites.end()) return;
  forgetTextures(found->second, screenAlive());
  sprites.erase(found);
}

// Transparent-colour pixels get alpha 0: drawn with blending NONE the
// picture is opaque, with BLEND it leaves them out.
std::vector<Uint32> argbPixels(const Sprite& sprite) {
  const Picture& picture = *sprite.picture;
  std::vector<Uint32> argb(picture.pixels.size());
  for (size_t i = 0; i < argb.size(); ++i) {
    Uint32 rgb = picture.pixels[i];
    argb[i] = rgb == static_cast<Uint32>(sprite.transparent) ? rgb : (rgb | 0xFF000000u);
  }
  return argb;
}

SDL_Texture* spriteTexture(Sprite& sprite) {
  if (sprite.texture || !screenAlive()) return sprite.texture;
  const Picture& picture = *sprite.picture;
  SDL_Texture* texture = SDL_CreateTexture(screen.renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STATIC, picture.w, picture.h);
  if (texture) SDL_UpdateTexture(texture, nullptr, argbPixels(sprite).data(), picture.w * 4);
  sprite.texture = texture;
  return texture;
}

// The sprite's colours scaled by an opacity as SDL's software blitter
// scales them (v * alpha / 255), transparent pixels black; the alpha byte
// is 0 so that adding leaves the frame's own alpha alone.
const std::vector<Uint32>& fadedPixels(Sprite& sprite, int alpha) {
  std::vector<Uint32>& faded = sprite.faded[alpha];
  if (!faded.empty()) return faded;
  const Picture& picture = *sprite.picture;
  faded.resize(picture.pixels.size());
  for (size_t i = 0; i < faded.size(); ++i) {
    Uint32 rgb = picture.pixels[i];
    if (rgb == static_cast<Uint32>(sprite.transparent)) continue;
    for (int shift = 0; shift < 24; shift += 8)
      faded[i] |= ((rgb >> shift) & 255) * alpha / 255 << shift;
  }
  return faded;
}

// An opaque picture is copied into our own frame as it is: the sea covers
// the whole frame in every one of its 250 pictures, and needs no textures.
// SDL's copy streams past the cache, where memcpy would read the frame in.
void copyIntoFrame(const Sprite& sprite, int x, int y) {
  const Picture& picture = *sprite.picture;
  SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<unsigned*>(picture.pixels.data()), picture.w, picture.h, 32, picture.w * 4,
      SDL_PIXELFORMAT_RGB888);
  if (!from) return;
  SDL_Rect place{x, y, picture.w, picture.h};
  SDL_RenderFlush(screen.renderer);
  SDL_BlitSurface(from, nullptr, screen.frame, &place);
  SDL_FreeSurface(from);
}

// SDL's software renderer has no fast blitter for a sprite whose opacity
// is modulated; mixing it into the frame here with the same arithmetic
// costs a fraction of its generic one.
void mixIntoFrame(Sprite& sprite, int x, int y, int alpha, bool additive) {
  const Picture& picture = *sprite.picture;
  SDL_Rect place{x, y, picture.w, picture.h}, whole{0, 0, screen.width, screen.height}, part;
  if (!SDL_IntersectRect(&place, &whole, &part)) return;
  const std::vector<Uint32>& faded = fadedPixels(sprite, alpha);
  Uint32* frame = framePixels(part.x, part.y);
  for (int row = 0; row < part.h; ++row, frame += framePitch()) {
    size_t from = static_cast<size_t>(part.y - y + row) * picture.w + (part.x - x);
    if (additive)
      addRow(frame, &faded[from], part.w);
    else
      layRow(frame, &faded[from], &picture.pixels[from], static_cast<Uint32>(sprite.transparent),
             alpha, part.w);
  }
}

// The software renderer would make a turned copy of the picture first;
// turning it straight into the frame is far cheaper.
void turnIntoFrame(Sprite& sprite, int x, int y, double angle) {
  const Picture& picture = *sprite.picture;
  SDL_Rect place = turnedArea(picture.w, picture.h, x, y, angle), part;
  SDL_Rect whole{0, 0, screen.width, screen.height};
  if (!SDL_IntersectRect(&place, &whole, &part)) return;
  if (sprite.argb.empty()) sprite.argb = argbPixels(sprite);  // kept: ships turn every frame
  layTurned(sprite.argb.data(), picture.w, picture.h, x, y, angle, framePixels(part.x, part.y),
            framePitch(), part);
}

// Without a hardware renderer, the draws SDL's renderer has no fast way
// for go into our own frame; the rest are left to it.
bool drawnIntoFrame(Sprite& sprite, int x, int y, double angle, int alpha) {
  if (!screen.frame) return false;
  bool unturned = std::fmod(angle, 360.0) == 0;
  if (unturned && alpha < 255) {
    mixIntoFrame(sprite, x, y, alpha, transformBlend == SDL_BLENDMODE_ADD);
    return true;
  }
  if (unturned || alpha < 255 || transformBlend != SDL_BLENDMODE_BLEND ||
      transformScale != SDL_ScaleModeLinear || turnsByQuarters(angle))
    return false;
  turnIntoFrame(sprite, x, y, angle);
  return true;
}

const std::vector<unsigned char>& spriteMask(Sprite& sprite) {
  if (sprite.mask.empty()) {
    const Picture& picture = *sprite.picture;
    sprite.mask.resize(picture.pixels.size());
    for (size_t i = 0; i < picture.pixels.size(); ++i)
      sprite.mask[i] = picture.pixels[i] != static_cast<unsigned>(sprite.transparent);
  }
  return sprite.mask;
}

// True when a picture of w x h at (x, y), turned any way about its centre,
// cannot reach the frame. Such a picture is not drawn at all: near the int
// limits, the rectangle sums of SDL's clipping and of our own mixers wrap.
bool farOffScreen(int x, int y, int w, int h) {
  long long margin = static_cast<long long>(w) + h;
  return x + margin < 0 || x - margin > screen.width || y + margin < 0 ||
         y - margin > screen.height;
}

// An angle that is no number is drawn as 0; one far beyond a turn is
// reduced first, so that neither path sees more than a plain angle.
double drawnAngle(double angle) {
  if (!std::isfinite(angle)) return 0;
  return std::fabs(angle) > 1e6 ? std::fmod(angle, 360.0) : angle;
}

void drawSpriteWith(int number, int x, int y, SDL_BlendMode mode) {
  Sprite* sprite = findSprite(number);
  if (!sprite || farOffScreen(x, y, sprite->picture->w, sprite->picture->h)) return;
  if (screenAlive() && screen.frame && mode == SDL_BLENDMODE_NONE) {
    copyIntoFrame(*sprite, x, y);
    return;
  }
  SDL_Texture* texture = spriteTexture(*sprite);
  if (!texture) return;
  SDL_SetTextureBlendMode(texture, mode);
  SDL_SetTextureAlphaMod(texture, 255);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  SDL_Rect place{x, y, sprite->picture->w, sprite->picture->h};
  SDL_RenderCopy(screen.renderer, texture, nullptr, &place);
}

int freeAutoNumber() {
  int number = 1000;
  while (sprites.count(number)) ++number;
  return number;
}

}  // namespace

void whenRendererGoes(void (*forget)(bool destroy)) { rendererGone = forget; }

void whenFramePresented(void (*note)()) { framePresentedNote = note; }

SDL_Renderer* gameRenderer() { return screenAlive() ? screen.renderer : nullptr; }

int initSprites() {
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // SDL would turn SIGTERM and Ctrl+C into a quit event that the menu has no
  // use for; the default action ends the game, and saves are made whole
  // beside the file and renamed over it wherever the folder allows.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Where our own frame is shown, it goes to the window by a plain copy
  // (X11 shared memory), not through yet another renderer of SDL's.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return 0;
  if (!TTF_WasInit() && TTF_Init() != 0) return 0;
  return 1;
}

int initTransformableSprites() { return SDL_WasInit(SDL_INIT_VIDEO) ? 1 : 0; }

int openGameScreen(int window, int width, int height) {
  closeGameScreen();
  SDL_Window* sdlWindow = gameSdlWindow(window);
  if (!sdlWindow || width <= 0 || height <= 0) return 0;
  screen.width = width;
  screen.height = height;
  if (!openHardwareScreen(sdlWindow, width, height) && !openSoftwareScreen(sdlWindow, width, height)) {
    screen = Screen{};
    return 0;
  }
  screen.windowId = SDL_GetWindowID(sdlWindow);
  presentedCount = 0;
  clearScreen(0x000000);
  return 1;
}

void closeGameScreen() {
  if (!screenAlive()) return;
  destroyScreen(true);
  // The sea's textures leave some 60 MB of free heap behind; give it back
  // so the resident size does not stay at its peak between matches.
  malloc_trim(0);
}

int gameScreenOpen() { return screenAlive() ? 1 : 0; }

void clearScreen(int rgb) {
  if (!screenAlive()) return;
  SDL_SetRenderDrawColor(screen.renderer, (rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, 255);
  SDL_RenderClear(screen.renderer);
}

namespace {

// From twice the frame's size up the GPU shows it at a whole multiple,
// nearest neighbour, as our own frame does; below that smoothly.
void chooseGpuScale() {
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(screen.renderer, &w, &h) != 0) return;
  int multiple = placeFrame(screen.width, screen.height, w, h).multiple;
  if (multiple == screen.gpuMultiple) return;
  screen.gpuMultiple = multiple;
  SDL_RenderSetIntegerScale(screen.renderer, multiple >= 2 ? SDL_TRUE : SDL_FALSE);
  SDL_SetTextureScaleMode(screen.target, multiple >= 2 ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

void showFrame() {
  if (screen.frame) {
    presentSoftwareFrame(SDL_GetWindowFromID(screen.windowId));
    return;
  }
  SDL_SetRenderTarget(screen.renderer, nullptr);
  chooseGpuScale();
  Uint8 r, g, b, a;
  SDL_GetRenderDrawColor(screen.renderer, &r, &g, &b, &a);
  SDL_SetRenderDrawColor(screen.renderer, 0, 0, 0, 255);
  SDL_RenderClear(screen.renderer);  // the whole window: the margins black
  SDL_SetRenderDrawColor(screen.renderer, r, g, b, a);
  SDL_RenderCopy(screen.renderer, screen.target, nullptr, nullptr);
  SDL_RenderPresent(screen.renderer);
  SDL_SetRenderTarget(screen.renderer, screen.target);
}

}  // namespace

// Paced even without a screen: the game's speed must not depend on
// whether its window could be drawn.
void presentFrame() {
  if (framePresentedNote) framePresentedNote();
  waitForFrameTick();
  if (!screenAlive()) return;
  showFrame();
  ++presentedCount;
  if (presentHook) presentHook();
}

std::string screenDrawingPath() {
  if (!screenAlive()) return "";
  if (screen.frame) return "own frame";
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(screen.renderer, &info) != 0) return "GPU renderer";
  return std::string("GPU renderer ") + info.name;
}

void useServerStretch(int on) { allowServerStretch(on); }

int serverStretching() { return screenAlive() && x11PresenterOpen() ? 1 : 0; }

bool readShownWindow(std::vector<unsigned>& pixels, int& width, int& height) {
  std::vector<Uint32> shown;
  if (!screenAlive() || !readX11Window(SDL_GetWindowFromID(screen.windowId), shown, width, height))
    return false;
  pixels.assign(shown.begin(), shown.end());
  return true;
}

std::string lastGlRenderer() { return glRendererSeen; }

void keepCpuGlRenderer(int on) { keepCpuGl = on != 0; }

int framesPresented() { return presentedCount; }

void onFramePresented(void (*hook)()) { presentHook = hook; }

int loadSprite(int number, const std::string& file, int form) {
  std::shared_ptr<const Picture> picture = cachedPicture(localPath(file));
  bool automatic = number < 0;
  if (!picture) {
    if (!automatic) dropSprite(number);
    return automatic ? 0 : -1;
  }
  if (automatic) number = freeAutoNumber();
  dropSprite(number);
  sprites[number].picture = picture;
  return number;
}

void freeSprite(int sprite) { dropSprite(sprite); }

int spriteExists(int sprite) { return findSprite(sprite) ? 1 : 0; }

int spriteWidth(int sprite) {
  Sprite* found = findSprite(sprite);
  return found ? found->picture->w : 0;
}

int spriteHeight(int sprite) {
  Sprite* found = findSprite(sprite);
  return found ? found->picture->h : 0;
}

void setTransparentColour(int sprite, int rgb) {
  Sprite* found = findSprite(sprite);
  if (!found || found->transparent == (rgb & 0xFFFFFF)) return;
  found->transparent = rgb & 0xFFFFFF;
  found->mask.clear();
  forgetTextures(*found, screenAlive());
}

void drawSprite(int sprite, int x, int y) { drawSpriteWith(sprite, x, y, SDL_BLENDMODE_NONE); }

void drawSpriteTransparent(int sprite, int x, int y) {
  drawSpriteWith(sprite, x, y, SDL_BLENDMODE_BLEND);
}

int spritesCollide(int a, int xa, int ya, int b, int xb, int yb) {
  Sprite* first = findSprite(a);
  Sprite* second = findSprite(b);
  if (!first || !second) return 0;
  const Picture& pa = *first->picture;
  const Picture& pb = *second->picture;
  // In 64 bits: places near the int limits must not wrap into an overlap.
  using Wide = long long;
  Wide left = SDL_max(xa, xb), right = SDL_min(Wide{xa} + pa.w, Wide{xb} + pb.w);
  Wide top = SDL_max(ya, yb), bottom = SDL_min(Wide{ya} + pa.h, Wide{yb} + pb.h);
  if (left >= right || top >= bottom) return 0;
  const std::vector<unsigned char>& ma = spriteMask(*first);
  const std::vector<unsigned char>& mb = spriteMask(*second);
  for (Wide y = top; y < bottom; ++y) {
    const unsigned char* rowA = &ma[(y - ya) * pa.w];
    const unsigned char* rowB = &mb[(y - yb) * pb.w];
    for (Wide x = left; x < right; ++x)
      if (rowA[x - xa] && rowB[x - xb]) return 1;
  }
  return 0;
}

int makeTransformable(int sprite) {
  if (!findSprite(sprite)) return 0;
  int handle = 1;
  while (transformables.count(handle)) ++handle;
  transformables[handle] = Transformable{sprite, 0};
  return handle;
}

void freeTransformable(int handle) { transformables.erase(handle); }

void beginTransformed() {}

void setBlendMode(int mode) {
  transformBlend = mode == blendAdditive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

void setTransformedSmoothing(int on) {
  transformScale = on ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
}

void rotateTransformed(int handle, double angleDegrees, int mode) {
  auto found = transformables.find(handle);
  if (found == transformables.end()) return;
  found->second.angle = mode == rotateAdd ? found->second.angle + angleDegrees : angleDegrees;
}

void drawTransformed(int handle, int x, int y, int alpha) {
  auto found = transformables.find(handle);
  if (found == transformables.end()) return;
  Sprite* sprite = findSprite(found->second.sprite);
  if (!sprite || !screenAlive() || farOffScreen(x, y, sprite->picture->w, sprite->picture->h))
    return;
  alpha = SDL_clamp(alpha, 0, 255);
  double angle = drawnAngle(found->second.angle);
  if (drawnIntoFrame(*sprite, x, y, angle, alpha)) return;
  SDL_Texture* texture = spriteTexture(*sprite);
  if (!texture) return;
  bool unturned = std::fmod(angle, 360.0) == 0;
  SDL_SetTextureBlendMode(texture, transformBlend);
  SDL_SetTextureAlphaMod(texture, static_cast<Uint8>(alpha));
  SDL_SetTextureScaleMode(texture, transformScale);
  SDL_Rect place{x, y, sprite->picture->w, sprite->picture->h};
  // The software renderer makes a rotated copy for every turned draw, even
  // by 0 degrees; effects are never turned and come by the thousand.
  if (unturned) {
    SDL_RenderCopy(screen.renderer, texture, nullptr, &place);
    return;
  }
  // Clockwise degrees about the centre, as the game's headings turn.
  SDL_RenderCopyEx(screen.renderer, texture, nullptr, &place, angle, nullptr, SDL_FLIP_NONE);
}

void endTransformed() {}

bool readScreenPixels(std::string& rgbBytes, int& width, int& height) {
  rgbBytes.clear();
  width = height = 0;
  if (!screenAlive()) return false;
  std::vector<Uint32> argb(static_cast<size_t>(screen.width) * screen.height);
  if (SDL_RenderReadPixels(screen.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb.data(),
                           screen.width * 4) != 0)
    return false;
  width = screen.width;
  height = screen.height;
  rgbBytes.resize(argb.size() * 3);
  for (size_t i = 0; i < argb.size(); ++i) {
    rgbBytes[i * 3] = static_cast<char>((argb[i] >> 16) & 255);
    rgbBytes[i * 3 + 1] = static_cast<char>((argb[i] >> 8) & 255);
    rgbBytes[i * 3 + 2] = static_cast<char>(argb[i] & 255);
  }
  return true;
}

bool saveScreenshotBmp(const std::string& path) {
  std::string rgb;
  int w, h;
  if (!readScreenPixels(rgb, w, h)) return false;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(&rgb[0], w, h, 24, w * 3,
                                                            SDL_PIXELFORMAT_RGB24);
  if (!surface) return false;
  bool saved = SDL_SaveBMP(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  return saved;
}
