// The fuzz targets' properties on their seed corpus, so that every input
// kept there (and every input that once failed) runs in the normal tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/checks.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

namespace fs = std::filesystem;

using Check = std::string (*)(const uint8_t*, size_t);

std::string prefsCheck(const uint8_t* data, size_t size) {
  return checkPrefsFileRoundTrip(data, size, "corpus.ini");
}

// A few frames of a real match want the pictures and the match services;
// the clock is stepped by hand, as in the fuzz target.
std::string frameCheck(const uint8_t* data, size_t size) {
  linkGameData();
  startMatchServices();
  useManualClock(true);
  std::string why = checkMatchFrames(data, size);
  useManualClock(false);
  return why;
}

struct Target {
  const char* corpus;
  Check check;
};

TEST(FuzzCorpus, EverySeedKeepsItsProperty) {
  TempDir dir;
  const Target targets[] = {
      {"prefs", prefsCheck},
      {"lan_message", checkLanMessage},
      {"lan_stream", checkLanStream},
      {"discovery", checkDiscoveryDatagram},
      {"pad_mappings", checkPadMappings},
      {"frame", frameCheck}};
  for (const Target& target : targets) {
    int seeds = 0;
    const std::string folder = std::string(KAPERWIND_SOURCE_DIR) + "/fuzz/corpus/" + target.corpus;
    for (const auto& entry : fs::directory_iterator(folder)) {
      SCOPED_TRACE(entry.path().string());
      std::string bytes = readFile(entry.path().string());
      resetGameState();
      EXPECT_EQ(target.check(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), "");
      seeds++;
    }
    EXPECT_GE(seeds, 2) << target.corpus;
  }
}

}  // namespace
