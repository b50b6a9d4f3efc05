// Rows of a faded picture mixed into the frame with the arithmetic of
// SDL's software blitter; SSE2 does four pixels at a time where it exists.
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/screen/own_frame/own_frame.h"

namespace {

#ifdef __SSE2__
__m128i load(const Uint32* pixels) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
}

// Each 16-bit lane x (at most 255 * 255) divided by 255, rounded down.
__m128i divideBy255(__m128i x) {
  __m128i rounded = _mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8));
  return _mm_srli_epi16(rounded, 8);
}

// (255 - alpha) * v / 255 of each byte of four frame pixels.
__m128i keptOf(__m128i frame, __m128i keep) {
  const __m128i zero = _mm_setzero_si128();
  __m128i low = divideBy255(_mm_mullo_epi16(_mm_unpacklo_epi8(frame, zero), keep));
  __m128i high = divideBy255(_mm_mullo_epi16(_mm_unpackhi_epi8(frame, zero), keep));
  return _mm_packus_epi16(low, high);
}
#endif

}  // namespace

// Byte-wise saturating sum, as SDL's additive blending clamps each channel.
void addRow(Uint32* frame, const Uint32* faded, int count) {
  int i = 0;
#ifdef __SSE2__
  for (; i + 4 <= count; i += 4)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i),
                     _mm_adds_epu8(load(frame + i), load(faded + i)));
#endif
  for (; i < count; ++i) {
    Uint32 mixed = frame[i] & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
      mixed |= SDL_min(((frame[i] >> shift) & 255) + ((faded[i] >> shift) & 255), 255u) << shift;
    frame[i] = mixed;
  }
}

// Laying over: the frame keeps (255 - alpha) * v / 255 of each channel and
// gains the faded picture; the sum cannot pass 255.
void layRow(Uint32* frame, const Uint32* faded, const Uint32* picture, Uint32 transparent,
            int alpha, int count) {
  int i = 0;
#ifdef __SSE2__
  const __m128i keep = _mm_set1_epi16(static_cast<short>(255 - alpha));
  const __m128i key = _mm_set1_epi32(static_cast<int>(transparent));
  const __m128i alphaByte = _mm_set1_epi32(static_cast<int>(static_cast<Uint32>(alpha) << 24));
  for (; i + 4 <= count; i += 4) {
    __m128i old = load(frame + i);
    __m128i mixed = _mm_add_epi8(keptOf(old, keep), _mm_or_si128(load(faded + i), alphaByte));
    __m128i clear = _mm_cmpeq_epi32(load(picture + i), key);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + i),
                     _mm_or_si128(_mm_and_si128(clear, old), _mm_andnot_si128(clear, mixed)));
  }
#endif
  for (; i < count; ++i) {
    if (picture[i] == transparent) continue;
    Uint32 mixed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      Uint32 gained = shift == 24 ? static_cast<Uint32>(alpha) : (faded[i] >> shift) & 255;
      mixed |= (gained + (255 - alpha) * ((frame[i] >> shift) & 255) / 255) << shift;
    }
    frame[i] = mixed;
  }
}
