// Smoothly turned pictures laid into the frame by our own code. SDL's
// software renderer makes a fresh turned copy of a ship for every draw and
// then blends it; this samples and blends in one pass and leaves out the
// transparent part of the square at once. The arithmetic is SDL's own, so
// a frame looks the same whichever of the two drew it.
#include <algorithm>
#include <cmath>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/screen/own_frame/own_frame.h"

namespace {

const int fpHalf = 1 << 15;

struct Turn {
  SDL_Rect box;        // the turned picture's bounds, relative to its place
  int isin, icos;      // sine and cosine in 16.16, for stepping back into it
  float cx, cy;        // the centre the picture turns about
};

void turnPoint(double sx, double sy, double s, double c, const Turn& t, double& dx, double& dy) {
  sx -= t.cx;
  sy -= t.cy;
  dx = c * sx - s * sy + t.cx;
  dy = s * sx + c * sy + t.cy;
}

// Bounds from the four corner pixels' centres, as SDL sizes its copy.
Turn turnOf(int w, int h, double angle) {
  if (!std::isfinite(angle)) angle = 0;  // drawn unturned rather than from NaN bounds
  Turn t{};
  t.cx = w / 2.0f;
  t.cy = h / 2.0f;
  double rad = angle * (M_PI / 180.0), s = std::sin(rad), c = std::cos(rad);
  double xs[4], ys[4];
  const double cornerX[4] = {0.5, w - 0.5, 0.5, w - 0.5};
  const double cornerY[4] = {0.5, 0.5, h - 0.5, h - 0.5};
  for (int i = 0; i < 4; i++) turnPoint(cornerX[i], cornerY[i], s, c, t, xs[i], ys[i]);
  int minX = static_cast<int>(std::floor(std::fmin(std::fmin(xs[0], xs[1]), std::fmin(xs[2], xs[3]))));
  int maxX = static_cast<int>(std::ceil(std::fmax(std::fmax(xs[0], xs[1]), std::fmax(xs[2], xs[3]))));
  int minY = static_cast<int>(std::floor(std::fmin(std::fmin(ys[0], ys[1]), std::fmin(ys[2], ys[3]))));
  int maxY = static_cast<int>(std::ceil(std::fmax(std::fmax(ys[0], ys[1]), std::fmax(ys[2], ys[3]))));
  t.box = SDL_Rect{minX, minY, maxX - minX, maxY - minY};
  t.isin = static_cast<int>(-s * 65536.0);  // stepping back turns the other way
  t.icos = static_cast<int>(c * 65536.0);
  return t;
}

#ifndef __SSE2__
int mixChannel(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int shift, int ex, int ey) {
  int a00 = (c00 >> shift) & 255, a01 = (c01 >> shift) & 255;
  int a10 = (c10 >> shift) & 255, a11 = (c11 >> shift) & 255;
  int t1 = ((((a01 - a00) * ex) >> 16) + a00) & 0xff;
  int t2 = ((((a11 - a10) * ex) >> 16) + a10) & 0xff;
  return ((((t2 - t1) * ey) >> 16) + t1) & 0xff;
}
#endif

#ifdef __SSE2__
// (d * f) >> 16 per lane for a 16-bit fraction f, exactly as in plain
// integers: mulhi takes f as signed, which is off by d when f >= 32768.
__m128i scaleByFraction(__m128i d, int f) {
  __m128i high = _mm_mulhi_epi16(d, _mm_set1_epi16(static_cast<short>(f)));
  return f >= 32768 ? _mm_add_epi16(high, d) : high;
}

// Bilinear sample between four neighbours, all channels at once.
Uint32 samplePixel(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey) {
  const __m128i zero = _mm_setzero_si128();
  __m128i left = _mm_unpacklo_epi8(
      _mm_set_epi32(0, 0, static_cast<int>(c10), static_cast<int>(c00)), zero);
  __m128i right = _mm_unpacklo_epi8(
      _mm_set_epi32(0, 0, static_cast<int>(c11), static_cast<int>(c01)), zero);
  __m128i across = _mm_add_epi16(scaleByFraction(_mm_sub_epi16(right, left), ex), left);
  __m128i below = _mm_srli_si128(across, 8);
  __m128i mixed = _mm_add_epi16(scaleByFraction(_mm_sub_epi16(below, across), ey), across);
  return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(mixed, zero)));
}
#else
// Bilinear sample between four neighbours, each channel on its own.
Uint32 samplePixel(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey) {
  Uint32 pixel = 0;
  for (int shift = 0; shift < 32; shift += 8)
    pixel |= static_cast<Uint32>(mixChannel(c00, c01, c10, c11, shift, ex, ey)) << shift;
  return pixel;
}
#endif

// Source over the frame by the pixel's alpha, as SDL's blitter mixes it.
Uint32 blendPixel(Uint32 source, Uint32 frame) {
  Uint32 alpha = source >> 24;
  if (alpha == 0) return frame;
  if (alpha == 255) return source;
  Uint32 mixed = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    Uint32 s = (source >> shift) & 255, d = (frame >> shift) & 255;
    mixed |= SDL_min((s * alpha >> 8) + (d * (255 - alpha) >> 8), 255u) << shift;
  }
  Uint32 frameAlpha = frame >> 24;
  return mixed | SDL_min((alpha * 255 >> 8) + (frameAlpha * (255 - alpha) >> 8), 255u) << 24;
}

// Narrows [from, to) to the columns whose step start + step * col may lie
// in 0..limit, give or take one; the pixel loop checks each column anyway.
void narrowColumns(int start, int step, int limit, int& from, int& to) {
  if (step == 0) {
    if (start < 0 || start > limit) to = from;
    return;
  }
  double a = -static_cast<double>(start) / step;
  double b = (static_cast<double>(limit) - start) / step;
  if (a > b) std::swap(a, b);
  from = std::max(from, static_cast<int>(std::fmax(std::floor(a), -1e6)) - 1);
  to = std::min(to, static_cast<int>(std::fmin(std::ceil(b), 1e6)) + 2);
}

}  // namespace

// In doubles: a heading far beyond the int range must not be converted.
bool turnsByQuarters(double angle) {
  double quarters = angle / 90;
  return std::isfinite(quarters) && std::trunc(quarters) == quarters;
}

SDL_Rect turnedArea(int w, int h, int x, int y, double angle) {
  SDL_Rect box = turnOf(w, h, angle).box;
  return SDL_Rect{x + box.x, y + box.y, box.w, box.h};
}

void layTurned(const Uint32* argb, int w, int h, int x, int y, double angle, Uint32* patch,
               int pitch, const SDL_Rect& area) {
  Turn t = turnOf(w, h, angle);
  int cx = static_cast<int>(t.cx * 65536.0), cy = static_cast<int>(t.cy * 65536.0);
  int left = area.x - (x + t.box.x), top = area.y - (y + t.box.y);
  for (int row = 0; row < area.h; row++) {
    double fromX = t.box.x + 0.5 - t.cx, fromY = t.box.y + top + row + 0.5 - t.cy;
    int sdx = static_cast<int>(t.icos * fromX - t.isin * fromY + cx - fpHalf) + t.icos * left;
    int sdy = static_cast<int>(t.isin * fromX + t.icos * fromY + cy - fpHalf) + t.isin * left;
    Uint32* out = patch + static_cast<size_t>(row) * pitch;
    // Most of the turned square is empty; only walk the part over the picture.
    int from = 0, to = area.w;
    narrowColumns(sdx, t.icos, (w - 1) * 65536 - 1, from, to);
    narrowColumns(sdy, t.isin, (h - 1) * 65536 - 1, from, to);
    if (from >= to) continue;
    sdx += t.icos * from;
    sdy += t.isin * from;
    for (int col = from; col < to; col++, sdx += t.icos, sdy += t.isin) {
      int dx = sdx >> 16, dy = sdy >> 16;
      if (dx < 0 || dy < 0 || dx >= w - 1 || dy >= h - 1) continue;
      const Uint32* sp = argb + static_cast<size_t>(dy) * w + dx;
      Uint32 c00 = sp[0], c01 = sp[1], c10 = sp[w], c11 = sp[w + 1];
      if (((c00 | c01 | c10 | c11) >> 24) == 0) continue;  // clear water around the hull
      out[col] = blendPixel(samplePixel(c00, c01, c10, c11, sdx & 0xffff, sdy & 0xffff), out[col]);
    }
  }
}
