// libFuzzer target: any bytes as a preferences file survive a rewrite.
// The file lives in shared memory: the store syncs every rewrite to disk.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/dev/shm/kaperwind-fuzz-" + std::to_string(getpid()) + ".ini";
  std::string why = checkPrefsRoundTrip(data, size, path);
  if (!why.empty()) {
    std::fprintf(stderr, "round trip: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
