// libFuzzer target: any datagram to a waiting host or a searching join
// window.
#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why = checkDiscoveryDatagram(data, size);
  if (!why.empty()) {
    std::fprintf(stderr, "discovery: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
