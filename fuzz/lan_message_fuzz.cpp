// libFuzzer target: any 100 bytes through the three LAN decoders.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

// Inputs run by the million: a small quarantine and short allocation
// stacks keep each cheap. ASAN_OPTIONS overrides both to replay a finding.
extern "C" const char* __asan_default_options() {
  return "quarantine_size_mb=16:malloc_context_size=4";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why = checkLanMessage(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "message: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
