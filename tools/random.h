// A small fixed-seed generator: the assets come out the same on every build.
#pragma once
#include <cstdint>

struct Random {
  uint64_t state;
  explicit Random(uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    return static_cast<uint32_t>(state >> 16);
  }
  // Uniform in [0, 1).
  float unit() { return (next() & 0xFFFFFF) / 16777216.0f; }
  // Uniform in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
};
