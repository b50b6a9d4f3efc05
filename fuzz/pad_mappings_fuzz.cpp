// libFuzzer target: any bytes as the player's gamecontrollerdb.txt; what
// is handed on to SDL stays within what its mapping parser can take.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why = checkPadMappings(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "pad mappings: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
