// libFuzzer target: a LAN byte stream cut anywhere.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why = checkLanStream(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "stream: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
