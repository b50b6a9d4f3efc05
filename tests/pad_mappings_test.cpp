// The player's gamecontrollerdb.txt is bytes from outside: broken and
// hostile files, read at start-up, never crash or stall the game. The pad
// they name is then either read by position (where a good line for it
// stands) or by its raw numbers, through the real frame loop, drawn.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "game/match.h"
#include "platform/input/input.h"
#include "platform/input/pad_mappings.h"
#include "platform/windows/windows.h"
#include "state/state.h"
#include "tests/support.h"
#include "tests/virtual_pad.h"

namespace {

// PlayStation order: raw button 1 (0 here) west, 2 south, 3 east.
PadKind crossPad(Uint16 product) {
  // Only the product number varies, so each caller can make a pad with a GUID of its own.
  return {"Kreuzpad", SDL_JOYSTICK_TYPE_UNKNOWN, 0x2201, product, 4, 12, 1,
          {{'b', 1, 0}, {'b', 2, 0}, {'b', 0, 0}, {'b', 3, 0}, {'b', 4, 0}, {'b', 5, 0},
           {'h', 0, SDL_HAT_LEFT}, {'h', 0, SDL_HAT_RIGHT}, {'a', 0, -32768}, {'a', 0, 32767}}};
}
// The line starts with a comma, so putting a GUID in front makes it whole. Here a:b1 puts south on
// raw button 2 and b:b2 puts east on raw button 3.
const std::string crossMapping =
    ",Kreuzpad,a:b1,b:b2,x:b0,y:b3,leftshoulder:b4,rightshoulder:b5,back:b8,start:b9,"
    "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8,leftx:a0,lefty:a1,platform:Linux,";

// Each line's GUID carries the counter in hex, so all count lines name different pads. The buffer
// is 32 characters plus the terminating NUL.
std::string otherPads(int count) {
  std::string text;
  for (int i = 0; i < count; i++) {
    char guid[33];
    std::snprintf(guid, sizeof guid, "03000000%08x0000000000000000", i);
    text += std::string(guid) + ",Anderes Pad,a:b0,b:b1,platform:Linux,\n";
  }
  return text;
}

// The fixed seed gives the same bytes on every run. Each byte is the low byte of one 32-bit draw.
std::string randomBytes(size_t size) {
  std::mt19937 pick(26);
  std::string bytes(size, '\0');
  for (char& b : bytes) b = static_cast<char>(pick());
  return bytes;
}

struct FileCase {
  const char* name;
  // Lays gamecontrollerdb.txt out in the working folder; the pad's GUID
  // and its good line.
  std::function<void(const std::string& guid, const std::string& good)> lay;
  // Tells whether the good line must be in effect after start-up. If not, the pad is read by its
  // raw numbers.
  bool byPosition;
};

void write(const std::string& bytes) { writeFile("gamecontrollerdb.txt", bytes); }

// Only cases where the good line stands early and unspoiled expect reading by position. The good
// line after 100 000 other lines is not taken.
const std::vector<FileCase> fileCases = {
    {"numbers that overflow",
     [](const std::string& g, const std::string&) {
       // Overflowing and negative numbers must not be taken as huge indices. The pad is then read
       // by its raw numbers.
       write(g + ",Kaputt,a:b9999999999999999999,b:b4294967295,lefttrigger:a4294967295,"
                 "leftx:a-1,dpleft:h4294967295.8,platform:Linux,\n");
     },
     false},
    {"tokens of 20 characters and more",
     [](const std::string& g, const std::string&) {
       write(g + ",Lang,a:b12345678901234567890,b:b2,platform:Linux,\n" + g +
             ",Lang,leftshoulder12345678:b4,b:b2,platform:Linux,\n" + g + ",Lang,a:b1," +
             std::string(5000, 'x') + ":b2,platform:Linux,\n");
     },
     false},
    {"labels not positions, unknown hints, other platforms, no platform, every pad at once",
     [](const std::string& g, const std::string&) {
       write("default,Alle,a:b1,b:b2,platform:Linux,\nxinput,Alle,a:b1,b:b2,platform:Linux,\n" + g +
             ",Etiketten,a:b1,b:b2,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,\n" + g +
             ",Hinweis,a:b1,b:b2,hint:!SDL_OTHER_HINT:=1,platform:Linux,\n" + g +
             ",Windows,a:b1,b:b2,platform:Windows,\n" + g + ",Ohne,a:b1,b:b2,\n" + g +
             ",Halb,+a:b1,b:b2,platform:Linux,\n" + g + ",Leer,,a:b1,b:b2,platform:Linux,\n");
     },
     false},
    {"control characters and NUL bytes",
     [](const std::string& g, const std::string&) {
       write(std::string("\0\0\n", 3) + g + ",Na\x01me,a:b1,b:b2,platform:Linux,\n" + g +
             ",Nul,a:b1,b:b2,platform:Linux," + std::string(1, '\0') + "\n" + g +
             ",Esc,a:b1,b:b2\x1b,platform:Linux,\n");
     },
     false},
    {"random bytes", [](const std::string&, const std::string&) { write(randomBytes(256 << 10)); },
     false},
    {"an empty file", [](const std::string&, const std::string&) { write(""); }, false},
    {"a named pipe without a writer",
     [](const std::string&, const std::string&) { ASSERT_EQ(mkfifo("gamecontrollerdb.txt", 0600), 0); },
     false},
    {"a folder",
     [](const std::string&, const std::string&) { ASSERT_EQ(mkdir("gamecontrollerdb.txt", 0700), 0); },
     false},
    {"a link to nowhere",
     [](const std::string&, const std::string&) {
       ASSERT_EQ(symlink("/nonexistent/gamecontrollerdb.txt", "gamecontrollerdb.txt"), 0);
     },
     false},
    {"a device", [](const std::string&, const std::string&) {
       // The link leads to a device that yields zeros without end and never a newline.
       ASSERT_EQ(symlink("/dev/zero", "gamecontrollerdb.txt"), 0);
     },
     false},
    {"the pad's line after 100 000 for other pads",
     [](const std::string&, const std::string& good) { write(otherPads(100000) + good + "\n"); },
     false},
    {"a 1 MiB line, comments, blanks, then the pad's line with CR LF",
     [](const std::string&, const std::string& good) {
       // The 1 MiB line, the comment, the blank line, the leading spaces and the CR LF endings
       // must all be passed over or trimmed, so the good line still counts.
       write(std::string(1 << 20, 'x') + "\n# Kommentar\r\n\r\n   " + good + "\r\n");
     },
     true},
    {"a pair of lines, by label and by position",
     [](const std::string& g, const std::string&) {
       // Start-up weighs the labels hint as off, so the second line applies, in position order.
       write(g + ",Kreuzpad,a:b2,b:b1,x:b3,y:b0,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,\n" +
             g + ",Kreuzpad,a:b1,b:b2,x:b0,y:b3,hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,\n");
     },
     true},
    {"the pad's line, then a broken one for it",
     [](const std::string& g, const std::string& good) {
       // A later broken line for the same GUID is dropped, and the good line stays in effect.
       write(good + "\n" + g + ",Kaputt,a:b99999,platform:Linux,\n");
     },
     true},
    {"the pad's line, then 100 000 for other pads",
     [](const std::string&, const std::string& good) { write(good + "\n" + otherPads(100000)); },
     true},
    {"the pad's line at the start of 64 MiB",
     [](const std::string&, const std::string& good) {
       write(good + "\n");
       // Resizing pads the file with zero bytes after the good line.
       std::filesystem::resize_file("gamecontrollerdb.txt", 64u << 20);
     },
     true},
};

class PadMappingFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    startMatchServices();
    resetGameState();
    scriptMessageBoxes({});
    linkGameData();
  }
  void TearDown() override {
    // A case that failed partway can leave match window 5 open.
    if (windowExists(5)) closeMatch();
    stopJoysticks();
  }
  TempDir dir;
};

TEST_F(PadMappingFiles, BrokenAndHostileFilesNeitherCrashNorStall) {
  Uint16 product = 0x100;
  for (const FileCase& c : fileCases) {
    SCOPED_TRACE(c.name);
    // remove_all clears whatever the previous case laid: a file, a folder, a pipe or a link.
    std::filesystem::remove_all("gamecontrollerdb.txt");
    PadKind kind = crossPad(product++);  // a pad of its own: SDL keeps every mapping
    std::string guid = mappingGuid(kind);
    c.lay(guid, guid + crossMapping);
    // An ASSERT inside lay returns only from the lambda, so its failure is checked here.
    if (HasFatalFailure()) return;
    // Restarting the joystick service reads the newly laid file.
    stopJoysticks();
    alarm(120);  // a start-up that hangs ends the test program
    initJoysticks();
    alarm(0);

    // Player 1 plays on joystick 1, and countdown 0 lets the frames move the ship at once.
    setUpOneOnOne(1);
    p1Device = 2;
    p1Joystick = 1;
    openMatch();
    countdown = 0;
    VirtualPad pad(kind);
    ASSERT_TRUE(pad.plug());
    // Raw button 2 goes forward on a joystick and brakes a pad read by
    // position; raw button 3 is east there.
    pad.hold({south});
    for (int frame = 0; frame < 20; frame++) ASSERT_TRUE(playMatchFrame());
    if (c.byPosition) {
      EXPECT_EQ(ships[0].speed, 0) << "raw button 2 is south";
      pad.hold({east});
      for (int frame = 0; frame < 20; frame++) ASSERT_TRUE(playMatchFrame());
      EXPECT_GT(ships[0].speed, 0.5) << "raw button 3 is east";
    } else {
      EXPECT_GT(ships[0].speed, 0.5) << "read by its raw numbers";
    }
    // Sixty frames with every input held must not fail, whichever mapping is in effect.
    pad.holdEverything();
    for (int frame = 0; frame < 60; frame++) ASSERT_TRUE(playMatchFrame());
    pad.unplug();
    ASSERT_TRUE(leaveMatch());
  }
}

// The rules for one line, each beside its nearest good neighbour.
TEST(PadMappingLines, OnlyKnownControlsOnSmallNumbersAreTaken) {
  // A GUID of exactly 32 hex digits. Each case below differs from an accepted line in one point.
  const std::string g = "030000005e0400008e02000010010000";
  struct Case {
    std::string line;
    bool taken;
  } cases[] = {
      {g + ",Pad,a:b0,platform:Linux,", true},
      {g + ",Pad,a:b0,platform:Linux", true},
      {g + ",Pad,a:b0,platform:Linux,,", false},
      {g + ",Pad,platform:Linux,", false},
      {g + ",Pad,a:b0,", false},
      {g + ",Pad,a:b0,platform:Mac OS X,", false},
      {g + ",Pad,a:b999,platform:Linux,", true},
      {g + ",Pad,a:b1000,platform:Linux,", false},
      {g + ",Pad,a:b,platform:Linux,", false},
      {g + ",Pad,a:b-1,platform:Linux,", false},
      {g + ",Pad,a:+b1,platform:Linux,", false},
      {g + ",Pad,dpleft:h0.8,platform:Linux,", true},
      {g + ",Pad,dpleft:h0,platform:Linux,", false},
      {g + ",Pad,dpleft:h0.8.1,platform:Linux,", false},
      {g + ",Pad,dpleft:-a6,dpright:+a6,righty:a3~,platform:Linux,", true},
      {g + ",Pad,-leftx:-a0,+leftx:+a0,platform:Linux,", true},
      {g + ",Pad,-a:b0,platform:Linux,", false},
      {g + ",Pad,righty:a3~~,platform:Linux,", false},
      {g + ",Pad,a:b0~,platform:Linux,", false},
      {g + ",Pad,a:b0,crc:ab12,platform:Linux,", true},
      {g + ",Pad,a:b0,crc:ab1,platform:Linux,", false},
      {g + ",Pad,unknown:b0,platform:Linux,", false},
      {g + ",Pad,a:b0:1,platform:Linux,", false},
      {g + ",Pad,a:b0,sdk>=:33,platform:Linux,", false},
      {g.substr(1) + ",Pad,a:b0,platform:Linux,", false},
      {g.substr(0, 31) + "g,Pad,a:b0,platform:Linux,", false},
      {g + ",,a:b0,platform:Linux,", false},
      {g + "," + std::string(128, 'N') + ",a:b0,platform:Linux,", true},
      {g + "," + std::string(129, 'N') + ",a:b0,platform:Linux,", false},
      {g + ",Gamepad \xC3\xA4,a:b0,platform:Linux,", true},
      {g + ",Pad,a:b0,platform:Linux,\r", true},
      {"  " + g + ",Pad,a:b0,platform:Linux,  ", true},
      {"#" + g + ",Pad,a:b0,platform:Linux,", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> taken = padMappingLines(c.line + "\n", false);
    EXPECT_EQ(taken.size(), c.taken ? 1u : 0u);
  }
  std::string many;
  // There are 6000 lines of the same pad, and the taken count stops at padMappingCountLimit.
  for (int i = 0; i < 6000; i++) many += g + ",Pad,a:b0,platform:Linux,\n";
  EXPECT_EQ(padMappingLines(many, false).size(), padMappingCountLimit);
}

// SDL would weigh the hint itself, reading its long value past a 20-byte
// buffer: the line goes on without it, and only where it holds.
TEST(PadMappingLines, TheHintForLabelsOrPositionsIsWeighedHere) {
  const std::string g = "030000007e0500000920000011810000";
  // The lines given back lack the hint field. With false only the ! line is taken, with true only
  // the labels line, and the line with another hint is dropped either way.
  const std::string byLabel = g + ",Pro,a:b1,b:b0,hint:SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,";
  const std::string byPosition = g + ",Pro,a:b0,b:b1,hint:!SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1,platform:Linux,";
  const std::string other = g + ",Pro,a:b0,b:b1,hint:SDL_OTHER:=1,platform:Linux,";
  const std::string text = byLabel + "\n" + byPosition + "\n" + other + "\n";
  EXPECT_EQ(padMappingLines(text, false), std::vector<std::string>{g + ",Pro,a:b0,b:b1,platform:Linux,"});
  EXPECT_EQ(padMappingLines(text, true), std::vector<std::string>{g + ",Pro,a:b1,b:b0,platform:Linux,"});
}

}  // namespace
