// Texts and boxes on the match screen (through its renderer) or on an
// image (straight into its RGB pixels); fonts found by fontconfig and
// rendered by SDL_ttf.
#include "platform/screen/drawing.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

#include "platform/screen/screen_parts.h"

// Declared ahead of the anonymous namespace so that textTexture can hand it to whenRendererGoes
// before its definition further down.
void forgetTextTextures(bool destroy);

namespace {

// A loaded font kept under the game's number; points is the size the game asked for, not the pixel
// height the font was opened with.
struct Font {
  TTF_Font* font = nullptr;
  int points = 0;
  int flags = 0;
};

// An image as w * h pixels, row by row, so pixel (x, y) is at index y * w + x.
struct Image {
  int w = 0, h = 0;
  std::vector<unsigned> pixels;  // 0xRRGGBB
  // Set from the shared versionCounter, so no two touches of any images give the same value, and a
  // loaded image is never left at 0, which imageVersion returns for a missing number.
  unsigned version = 0;
};

enum class Target { none, screen, image };

// The state between a begin and endDrawing; each begin replaces it whole with these defaults.
struct Drawing {
  Target target = Target::none;
  int image = 0;
  int frontColour = 0xFFFFFF;
  int font = 0;  // 0: the default font
  bool transparentText = false;
};

struct CachedText {
  SDL_Texture* texture = nullptr;
  int w = 0, h = 0;
  // A value of textUses; the entry with the smallest one is the one evicted.
  unsigned long long lastUse = 0;
};

using TextKey = std::tuple<TTF_Font*, std::string, int, bool>;

// The cache never holds more than this many textures, because textTexture evicts before adding
// when it is full.
constexpr size_t textCacheLimit = 256;

std::map<int, Font> fonts;
std::map<int, Image> images;
std::map<TextKey, CachedText> textCache;
unsigned long long textUses = 0;
unsigned versionCounter = 0;
TTF_Font* defaultFont = nullptr;
Drawing drawing;

// Initialises SDL_ttf on first need; later calls only check TTF_WasInit.
bool ttfReady() { return TTF_WasInit() || TTF_Init() == 0; }

// Asks fontconfig for the file of the best match to the face at regular weight and roman slant;
// returns an empty string when parsing or matching fails. Both patterns are destroyed before
// returning.
std::string fontFile(const std::string& face) {
  std::string file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(face.c_str()));
  if (!pattern) return file;
  FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcChar8* path = nullptr;
  if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
    file = reinterpret_cast<const char*>(path);
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pattern);
  return file;
}

// Vertical DPI of display 0, rounded; 96 when video is not initialised or SDL reports no positive
// value.
int verticalDpi() {
  float vdpi = 0;
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayDPI(0, nullptr, nullptr, &vdpi) == 0 &&
      vdpi > 0)
    return static_cast<int>(std::lround(vdpi));
  return 96;
}

TTF_Font* openFont(const std::string& face, int pixels) {
  if (!ttfReady()) return nullptr;
  std::string file = fontFile(face);
  return file.empty() ? nullptr : TTF_OpenFont(file.c_str(), SDL_max(pixels, 1));
}

// Entries are keyed by the font pointer, so they must go before the font is closed: a font opened
// later at the same address would otherwise be served the old textures. Without a renderer the
// textures are only dropped from the map, not destroyed.
void dropTextsOf(TTF_Font* font) {
  bool alive = gameRenderer() != nullptr;
  for (auto entry = textCache.begin(); entry != textCache.end();) {
    if (std::get<0>(entry->first) != font) {
      ++entry;
      continue;
    }
    if (alive) SDL_DestroyTexture(entry->second.texture);
    entry = textCache.erase(entry);
  }
}

void closeFont(int number) {
  auto found = fonts.find(number);
  if (found == fonts.end()) return;
  dropTextsOf(found->second.font);
  TTF_CloseFont(found->second.font);
  fonts.erase(found);
}

// A number with no loaded font falls back to the default font, opened lazily on first use at 12
// pixels and then kept until freeAllImagesAndFonts.
TTF_Font* currentFont() {
  auto found = fonts.find(drawing.font);
  if (found != fonts.end()) return found->second.font;
  if (!defaultFont) defaultFont = openFont("sans", 12);
  return defaultFont;
}

// The default font never counts as high quality, so it is always rendered with Solid.
bool highQuality() {
  auto found = fonts.find(drawing.font);
  return found != fonts.end() && (found->second.flags & fontHighQuality);
}

// Blended gives smooth edges with alpha; Solid gives hard edges. Both are converted to ARGB8888 so
// callers can read alpha from the top byte, as blendInto does.
SDL_Surface* renderText(TTF_Font* font, const std::string& text, int rgb, bool smooth) {
  SDL_Color colour{Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255};
  SDL_Surface* rendered = smooth ? TTF_RenderUTF8_Blended(font, text.c_str(), colour)
                                 : TTF_RenderUTF8_Solid(font, text.c_str(), colour);
  if (!rendered) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(rendered);
  return argb;
}

// A linear scan for the smallest lastUse; with at most textCacheLimit entries this stays cheap.
void evictOldestText() {
  auto oldest = textCache.begin();
  for (auto entry = textCache.begin(); entry != textCache.end(); ++entry)
    if (entry->second.lastUse < oldest->second.lastUse) oldest = entry;
  SDL_DestroyTexture(oldest->second.texture);
  textCache.erase(oldest);
}

// Labels are drawn again every frame: render each text once.
CachedText* textTexture(SDL_Renderer* renderer, TTF_Font* font, const std::string& text, int rgb,
                        bool smooth) {
  // The colour is masked to 24 bits so values that differ only above RGB share one entry.
  TextKey key{font, text, rgb & 0xFFFFFF, smooth};
  auto found = textCache.find(key);
  if (found != textCache.end()) {
    found->second.lastUse = ++textUses;
    return &found->second;
  }
  SDL_Surface* surface = renderText(font, text, rgb, smooth);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, surface);
  CachedText cached{texture, surface->w, surface->h, ++textUses};
  SDL_FreeSurface(surface);
  if (!texture) return nullptr;
  // Eviction happens before the new key is inserted, so the size stays at or below the limit and
  // the new texture cannot be the one evicted.
  if (textCache.size() >= textCacheLimit) evictOldestText();
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  whenRendererGoes(forgetTextTextures);
  return &(textCache[key] = cached);
}

Image* drawnImage() {
  if (drawing.target != Target::image) return nullptr;
  auto found = images.find(drawing.image);
  return found == images.end() ? nullptr : &found->second;
}

// Bumped after every change to image pixels so menu controls can tell via imageVersion that they
// must refresh.
void touch(Image& image) { image.version = ++versionCounter; }

// A rectangle of the drawing target (clipped for images); the screen's
// draw colour is set by prepareColour.
void fillRect(int x, int y, int w, int h, int rgb) {
  // For images the box is clipped to the pixel array. For the screen, rgb is not used here; the
  // colour comes from prepareColour, which callers run first.
  if (w <= 0 || h <= 0) return;
  if (Image* image = drawnImage()) {
    int left = SDL_max(x, 0), right = SDL_min(x + w, image->w);
    for (int row = SDL_max(y, 0); row < SDL_min(y + h, image->h); ++row)
      for (int i = left; i < right; ++i) image->pixels[row * image->w + i] = rgb & 0xFFFFFF;
    return;
  }
  SDL_Renderer* renderer = gameRenderer();
  if (drawing.target != Target::screen || !renderer) return;
  SDL_Rect box{x, y, w, h};
  SDL_RenderFillRect(renderer, &box);
}

// How far a row of a rounded box is cut in at each side.
int cornerInset(int row, int h, int rx, int ry) {
  double dy = 0;
  if (row < ry) dy = ry - (row + 0.5);
  else if (row >= h - ry) dy = row + 0.5 - (h - ry);
  if (dy <= 0 || rx <= 0) return 0;
  double t = dy / ry;
  return static_cast<int>(std::lround(rx - rx * std::sqrt(SDL_max(0.0, 1 - t * t))));
}

// For images the colour is written per pixel, so this only checks that the image exists. For the
// screen it sets a draw colour with no blending, so boxes replace what is below.
bool prepareColour(int rgb) {
  if (drawing.target == Target::image) return drawnImage() != nullptr;
  SDL_Renderer* renderer = gameRenderer();
  if (drawing.target != Target::screen || !renderer) return false;
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, Uint8(rgb >> 16), Uint8(rgb >> 8), Uint8(rgb), 255);
  return true;
}

// Blends each in-range text pixel over the image by its alpha, with division by 255 rounded to
// nearest. Example: s = 255, d = 0, a = 128 gives (32640 + 127) / 255 = 128.
void blendInto(Image& image, int x, int y, SDL_Surface* text) {
  SDL_LockSurface(text);
  for (int row = 0; row < text->h; ++row) {
    int ty = y + row;
    if (ty < 0 || ty >= image.h) continue;
    const Uint32* source =
        reinterpret_cast<const Uint32*>(static_cast<const char*>(text->pixels) + row * text->pitch);
    for (int column = 0; column < text->w; ++column) {
      int tx = x + column;
      if (tx < 0 || tx >= image.w) continue;
      unsigned a = source[column] >> 24;
      unsigned& target = image.pixels[ty * image.w + tx];
      unsigned mixed = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        unsigned s = (source[column] >> shift) & 255, d = (target >> shift) & 255;
        mixed |= ((s * a + d * (255 - a) + 127) / 255) << shift;
      }
      target = mixed;
    }
  }
  SDL_UnlockSurface(text);
}

void drawTextOnImage(Image& image, int x, int y, TTF_Font* font, const std::string& text, int rgb) {
  SDL_Surface* surface = renderText(font, text, rgb, highQuality());
  if (!surface) return;
  // The black background is written straight into the image before blending, so the text is mixed
  // over black rather than over the image.
  if (!drawing.transparentText) fillRect(x, y, surface->w, surface->h, 0x000000);
  blendInto(image, x, y, surface);
  SDL_FreeSurface(surface);
  touch(image);
}

int loadPictureAsImage(int number, const Picture& picture) {
  Image& image = images[number];
  image.w = picture.w;
  image.h = picture.h;
  image.pixels = picture.pixels;
  touch(image);
  // The number is returned as the success value, and 0 already means failure, so image 0 reports
  // 1.
  return number == 0 ? 1 : number;
}

}  // namespace

// The flag lets callers drop the map without destroying textures when there is no renderer left to
// destroy them with.
void forgetTextTextures(bool destroy) {
  for (auto& entry : textCache)
    if (destroy) SDL_DestroyTexture(entry.second.texture);
  textCache.clear();
}

int loadFont(int number, const std::string& face, int points, int flags) {
  // Points become pixels at the display's DPI; 12 points at 96 dpi opens the font at 16 pixels. A
  // failed open leaves any font already under this number untouched.
  TTF_Font* font = openFont(face, static_cast<int>(std::lround(points * verticalDpi() / 72.0)));
  if (!font) return 0;
  closeFont(number);
  fonts[number] = Font{font, points, flags};
  return number;
}

int fontPoints(int font) {
  auto found = fonts.find(font);
  return found == fonts.end() ? 0 : found->second.points;
}

int loadImage(int number, const std::string& file) {
  Picture picture;
  if (!decodePictureFile(localPath(file), picture)) return 0;
  return loadPictureAsImage(number, picture);
}

int decodeImageFromMemory(int number, const unsigned char* bytes, size_t size) {
  Picture picture;
  if (!decodePicture(bytes, size, picture)) return 0;
  return loadPictureAsImage(number, picture);
}

int imageExists(int number) { return images.count(number) ? 1 : 0; }

int imageWidth(int number) {
  auto found = images.find(number);
  return found == images.end() ? 0 : found->second.w;
}

int imageHeight(int number) {
  auto found = images.find(number);
  return found == images.end() ? 0 : found->second.h;
}

int imagePixel(int number, int x, int y) {
  auto found = images.find(number);
  if (found == images.end()) return -1;
  const Image& image = found->second;
  if (x < 0 || y < 0 || x >= image.w || y >= image.h) return -1;
  return static_cast<int>(image.pixels[y * image.w + x]);
}

const unsigned int* imagePixels(int number, int& w, int& h) {
  auto found = images.find(number);
  if (found == images.end()) return nullptr;
  w = found->second.w;
  h = found->second.h;
  return found->second.pixels.data();
}

unsigned imageVersion(int number) {
  auto found = images.find(number);
  return found == images.end() ? 0 : found->second.version;
}

void freeImage(int number) {
  // The drawing state is reset first so drawnImage cannot be left pointing at the erased number.
  if (drawing.target == Target::image && drawing.image == number) drawing = Drawing{};
  images.erase(number);
}

void freeAllImagesAndFonts() {
  drawing = Drawing{};
  images.clear();
  while (!fonts.empty()) closeFont(fonts.begin()->first);
  forgetTextTextures(gameRenderer() != nullptr);
  if (defaultFont) TTF_CloseFont(defaultFont);
  defaultFont = nullptr;
}

int beginDrawing() {
  drawing = Drawing{};
  if (!gameRenderer()) return 0;
  drawing.target = Target::screen;
  return 1;
}

int beginImageDrawing(int image) {
  drawing = Drawing{};
  if (!images.count(image)) return 0;
  drawing.target = Target::image;
  drawing.image = image;
  return 1;
}

void endDrawing() {
  // One final version bump, covering any drawing on the image that did not touch it itself.
  if (Image* image = drawnImage()) touch(*image);
  drawing.target = Target::none;
}

void setFont(int font) { drawing.font = font; }
void setFrontColour(int rgb) { drawing.frontColour = rgb & 0xFFFFFF; }
void setTextTransparent(int on) { drawing.transparentText = on != 0; }

void drawText(int x, int y, const std::string& text) { drawText(x, y, text, drawing.frontColour); }

void drawText(int x, int y, const std::string& text, int rgb) {
  TTF_Font* font = currentFont();
  if (!font || text.empty()) return;
  // An image target takes priority; its text is blended into the pixels, not cached.
  if (Image* image = drawnImage()) return drawTextOnImage(*image, x, y, font, text, rgb);
  SDL_Renderer* renderer = gameRenderer();
  if (drawing.target != Target::screen || !renderer) return;
  CachedText* cached = textTexture(renderer, font, text, rgb, highQuality());
  if (!cached) return;
  // Through fillBox rather than fillRect, so prepareColour sets the renderer's draw colour to
  // black first.
  if (!drawing.transparentText) fillBox(x, y, cached->w, cached->h, 0x000000);
  SDL_Rect place{x, y, cached->w, cached->h};
  SDL_RenderCopy(renderer, cached->texture, nullptr, &place);
}

int textWidth(const std::string& text) {
  TTF_Font* font = currentFont();
  int w = 0, h = 0;
  // An empty width and height come back as 0 when there is no font or measuring fails.
  if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return w;
}

int textHeight(const std::string& text) {
  TTF_Font* font = currentFont();
  int w = 0, h = 0;
  if (!font || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
  return h;
}

void fillBox(int x, int y, int w, int h, int rgb) { fillRoundBox(x, y, w, h, 0, 0, rgb); }

namespace {

// Clips [from, from + size) to a range far wider than any screen or image,
// in 64 bits: a box near the int limits must neither wrap nor make the row
// loop below run for billions of rows. False when nothing is left.
bool clipSpan(int& from, int& size) {
  // Example: from = 10 and size = -4 give start 10 and end 6, swapped to 6 and 10, so from = 6 and
  // size = 4, the box to the left of x.
  const long long limit = 1 << 16;
  long long start = from, end = start + size;
  if (size < 0) std::swap(start, end);
  start = std::max(start, -limit);
  end = std::min(end, limit);
  if (start >= end) return false;
  from = static_cast<int>(start);
  size = static_cast<int>(end - start);
  return true;
}

}  // namespace

void fillRoundBox(int x, int y, int w, int h, int rx, int ry, int rgb) {
  if (!clipSpan(x, w) || !clipSpan(y, h) || !prepareColour(rgb)) return;
  // The radii are clamped after clipping, so they are bounded by the clipped size.
  rx = SDL_clamp(rx, 0, w / 2);
  ry = SDL_clamp(ry, 0, h / 2);
  // Rows of equal inset go out as one rectangle.
  for (int row = 0; row < h;) {
    int inset = cornerInset(row, h, rx, ry), end = row + 1;
    while (end < h && cornerInset(end, h, rx, ry) == inset) ++end;
    // Example with h = 10 and radii 3: row 0 has inset 1, rows 1 to 8 have 0, and row 9 has 1, so
    // three rectangles are filled.
    fillRect(x + inset, y + row, w - 2 * inset, end - row, rgb);
    row = end;
  }
  if (Image* image = drawnImage()) touch(*image);
}

void floodFill(int x, int y, int rgb) {
  Image* image = drawnImage();
  if (!image || x < 0 || y < 0 || x >= image->w || y >= image->h) return;
  unsigned from = image->pixels[y * image->w + x], to = rgb & 0xFFFFFF;
  // Without this check the loop would never end, because recoloured pixels would still match from
  // and be pushed again.
  if (from == to) return;
  // An explicit stack of pixel indices instead of recursion, so large areas cannot exhaust the
  // call stack. Each pixel is recoloured when it is pushed, so it is pushed at most once.
  std::vector<int> pending{y * image->w + x};
  image->pixels[pending[0]] = to;
  while (!pending.empty()) {
    int at = pending.back();
    pending.pop_back();
    int px = at % image->w, py = at / image->w;
    const int next[4][2] = {{px - 1, py}, {px + 1, py}, {px, py - 1}, {px, py + 1}};
    for (const auto& n : next) {
      if (n[0] < 0 || n[1] < 0 || n[0] >= image->w || n[1] >= image->h) continue;
      int index = n[1] * image->w + n[0];
      if (image->pixels[index] != from) continue;
      image->pixels[index] = to;
      pending.push_back(index);
    }
  }
  touch(*image);
}
