// libFuzzer target: any 100 bytes through the three LAN decoders.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why = checkLanMessage(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "message: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
