// The discrete Fourier transform of square grids whose side is a power of
// two: the sea is made in frequencies, so that it holds waves of the sizes
// we choose and nothing larger.
#pragma once
#include <complex>
#include <vector>

using Grid = std::vector<std::complex<float>>;

// In place over a size x size grid, top row first. The inverse divides by
// size * size, so that forward then inverse gives the grid back.
void fourier2d(Grid& grid, int size, bool inverse);

// Index i of a transform as a signed frequency: 0, 1, ..., size / 2,
// -size / 2 + 1, ..., -1 cycles per grid.
inline int signedFrequency(int i, int size) { return i <= size / 2 ? i : i - size; }
