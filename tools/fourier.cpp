// Radix-2 transform with a table of twiddles per length, rows then columns.
#include "tools/fourier.h"

#include <cmath>
#include <utility>

namespace {

void fourier1d(std::complex<float>* a, int n, bool inverse,
               const std::vector<std::complex<float>>& roots) {
  for (int i = 1, j = 0; i < n; i++) {
    int bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (int length = 2; length <= n; length <<= 1) {
    int step = n / length;
    for (int start = 0; start < n; start += length)
      for (int k = 0; k < length / 2; k++) {
        float wr = roots[k * step].real(), wi = inverse ? -roots[k * step].imag() : roots[k * step].imag();
        std::complex<float>& u = a[start + k];
        std::complex<float>& v = a[start + k + length / 2];
        // Written out: the library's complex product checks for infinities
        // on every call, which costs more than the whole butterfly.
        std::complex<float> t(v.real() * wr - v.imag() * wi, v.real() * wi + v.imag() * wr);
        v = u - t;
        u += t;
      }
  }
}

}  // namespace

void fourier2d(Grid& grid, int size, bool inverse) {
  std::vector<std::complex<float>> roots(size / 2);
  for (int k = 0; k < size / 2; k++) {
    double angle = -2 * 3.14159265358979323846 * k / size;
    roots[k] = {float(std::cos(angle)), float(std::sin(angle))};
  }
  for (int y = 0; y < size; y++) fourier1d(&grid[y * size], size, inverse, roots);
  // Columns through a buffer: a stride of a power of two thrashes the cache.
  std::vector<std::complex<float>> column(size);
  for (int x = 0; x < size; x++) {
    for (int y = 0; y < size; y++) column[y] = grid[y * size + x];
    fourier1d(column.data(), size, inverse, roots);
    for (int y = 0; y < size; y++) grid[y * size + x] = column[y];
  }
  if (!inverse) return;
  float scale = 1.0f / (float(size) * size);
  for (std::complex<float>& c : grid) c *= scale;
}
