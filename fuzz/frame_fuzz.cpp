// libFuzzer target: values and LAN messages from the bytes, played for a
// few frames of a real match drawn into our own frame (SDL's dummy video
// and audio drivers). Each input plays in the game folder of the fuzz
// build, or in KAPERWIND_GAME_DIR when that is set; between inputs the
// fuzzer's own folder is back, where it keeps its corpus (give
// -artifact_prefix as an absolute path: a failing input ends inside).
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz/checks.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "tests/support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setFramePacing(0);  // a few frames per input, not a few per 1/60 s
  useManualClock(true);
  startMatchServices();
  return 0;
}

namespace {

// The game folder while an input plays, the fuzzer's folder otherwise.
struct InGameFolder {
  int fuzzerFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  InGameFolder() {
    const char* folder = std::getenv("KAPERWIND_GAME_DIR");
    if (chdir(folder != nullptr ? folder : KAPERWIND_GAME_DIR) != 0) {
      std::perror("the game folder");
      std::exit(1);
    }
  }
  ~InGameFolder() {
    if (fchdir(fuzzerFolder) != 0) std::perror("the fuzzer's folder");
    close(fuzzerFolder);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  {
    InGameFolder inGame;
    why = checkMatchFrames(data, size);
  }
  if (!why.empty()) {
    std::fprintf(stderr, "frame: %s\n", why.c_str());
    std::abort();
  }
  return 0;
}
