// Keyboard, joystick and mouse state from SDL events pushed into SDL's queue.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "platform/events/events.h"
#include "platform/input/input.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "tests/support.h"

namespace {

// The SDL scancode comes from the set-1 code and the key from SDL's layout; an optional text event
// follows the key event, as SDL delivers typed text.
void pushKeyWith(int code, bool down, Uint16 mod, const char* text = nullptr) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancodeOf(code));
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  event.key.keysym.mod = mod;
  SDL_PushEvent(&event);
  if (!text) return;
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  // strncpy stops one byte short and the zeroed event keeps that byte 0, so the text stays
  // terminated.
  std::strncpy(typed.text.text, text, sizeof typed.text.text - 1);
  SDL_PushEvent(&typed);
}

// Press and release are both queued before any poll, so they fall between two pollKeyboard calls.
void tap(int code) {
  pushKey(code, true);
  pushKey(code, false);
}

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(initSprites(), 1);
    ASSERT_EQ(initKeyboard(), 1);
    ASSERT_EQ(initMouse(), 1);
    // Events left in SDL's queue by earlier tests are dropped, and resetKeyboard clears held keys
    // and latches, so each test starts with nothing pending.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    resetKeyboard();
  }
};

TEST_F(InputTest, ScanCodesOfTheGameKeys) {
  struct Case {
    int set1;
    SDL_Scancode sdl;
  } cases[] = {
      {scanCode::escape, SDL_SCANCODE_ESCAPE}, {scanCode::backspace, SDL_SCANCODE_BACKSPACE},
      {scanCode::enter, SDL_SCANCODE_RETURN},  {scanCode::space, SDL_SCANCODE_SPACE},
      {scanCode::w, SDL_SCANCODE_W},           {scanCode::a, SDL_SCANCODE_A},
      {scanCode::s, SDL_SCANCODE_S},           {scanCode::d, SDL_SCANCODE_D},
      {scanCode::v, SDL_SCANCODE_V},           {scanCode::b, SDL_SCANCODE_B},
      {scanCode::keypad1, SDL_SCANCODE_KP_1},  {scanCode::keypad2, SDL_SCANCODE_KP_2},
      {scanCode::up, SDL_SCANCODE_UP},         {scanCode::left, SDL_SCANCODE_LEFT},
      {scanCode::right, SDL_SCANCODE_RIGHT},   {scanCode::down, SDL_SCANCODE_DOWN},
      {2, SDL_SCANCODE_1},                     {11, SDL_SCANCODE_0},
      {59, SDL_SCANCODE_F1},                   {88, SDL_SCANCODE_F12},
      {82, SDL_SCANCODE_KP_0},                 {156, SDL_SCANCODE_KP_ENTER},
      {181, SDL_SCANCODE_KP_DIVIDE},           {211, SDL_SCANCODE_DELETE},
  };
  for (const Case& c : cases) {
    // Each pair is checked both ways, so the mapping must round-trip.
    EXPECT_EQ(sdlScancodeOf(c.set1), c.sdl) << c.set1;
    EXPECT_EQ(set1CodeOf(c.sdl), c.set1) << c.set1;
  }
  // 255 has no SDL key; the unknown scancode maps back to 0.
  EXPECT_EQ(sdlScancodeOf(255), SDL_SCANCODE_UNKNOWN);
  EXPECT_EQ(set1CodeOf(SDL_SCANCODE_UNKNOWN), 0);
}

TEST_F(InputTest, HeldKeysFollowTheEvents) {
  pushKey(scanCode::w, true);
  pushKey(scanCode::up, true);
  ASSERT_EQ(pollKeyboard(), 1);
  EXPECT_TRUE(keyHeld(scanCode::w));
  EXPECT_TRUE(keyHeld(scanCode::up));
  EXPECT_FALSE(keyHeld(scanCode::s));
  pushKey(scanCode::w, false);
  pollKeyboard();
  EXPECT_FALSE(keyHeld(scanCode::w));
  EXPECT_TRUE(keyHeld(scanCode::up));
  resetKeyboard();
  EXPECT_FALSE(keyHeld(scanCode::up));
  // Codes outside the table, negative or huge, read as not held.
  EXPECT_FALSE(keyHeld(-3));
  EXPECT_FALSE(keyHeld(100000));
}

TEST_F(InputTest, ReleaseSeenHeldIsReportedOnce) {
  pushKey(scanCode::escape, true);
  pollKeyboard();
  EXPECT_FALSE(keyReleased(scanCode::escape));  // still held
  presentFrame();
  pollKeyboard();
  // Held through two shown frames and asked each time, the key still reports no release.
  EXPECT_FALSE(keyReleased(scanCode::escape));
  presentFrame();
  pushKey(scanCode::escape, false);
  pollKeyboard();
  // After the key-up, keyReleased is true once; that read clears it.
  EXPECT_TRUE(keyReleased(scanCode::escape));
  EXPECT_FALSE(keyReleased(scanCode::escape));
  presentFrame();
  pollKeyboard();
  EXPECT_FALSE(keyReleased(scanCode::escape));
}

TEST_F(InputTest, TapBetweenTwoPollsIsReported) {
  presentFrame();
  tap(scanCode::space);
  pollKeyboard();
  // A press and release between two polls still count, and are reported once.
  EXPECT_TRUE(keyReleased(scanCode::space));
  EXPECT_FALSE(keyReleased(scanCode::space));
}

TEST_F(InputTest, OldPressNeverTestedIsNotReported) {
  pushKey(scanCode::space, true);
  pollKeyboard();
  presentFrame();
  pushKey(scanCode::space, false);
  pollKeyboard();
  // keyReleased was never asked while the key was held, and a frame has been shown since, so this
  // release is dropped.
  EXPECT_FALSE(keyReleased(scanCode::space));
  // A tap whose frame has been shown is stale as well.
  tap(scanCode::escape);
  pollKeyboard();
  presentFrame();
  EXPECT_FALSE(keyReleased(scanCode::escape));
}

TEST_F(InputTest, ResetForgetsLatches) {
  pushKey(scanCode::escape, true);
  pollKeyboard();
  EXPECT_FALSE(keyReleased(scanCode::escape));
  // Asking while held, which at 660-669 lets the release be reported, is forgotten by
  // resetKeyboard, so this release is not reported.
  resetKeyboard();
  presentFrame();
  pushKey(scanCode::escape, false);
  pollKeyboard();
  EXPECT_FALSE(keyReleased(scanCode::escape));
}

TEST_F(InputTest, TypedCharactersComeWithTheRelease) {
  struct Case {
    const char* what;
    int code;
    Uint16 mod;
    const char* text;  // of an SDL text event, if any
    const char* typed;
  } cases[] = {
      {"letter", 35, 0, nullptr, "h"},
      {"shifted letter", 35, KMOD_LSHIFT, nullptr, "H"},
      {"digit", 4, 0, nullptr, "3"},
      {"keypad digit", 82, 0, nullptr, "0"},
      {"keypad digit", scanCode::keypad2, 0, nullptr, "2"},
      {"keypad slash", 181, 0, nullptr, "/"},
      {"keypad point", 83, 0, nullptr, "."},
      {"layout text", 40, 0, "\xC3\xA4", "\xC3\xA4"},
      {"return", scanCode::enter, 0, nullptr, ""},
      {"backspace", scanCode::backspace, 0, nullptr, ""},
      {"arrow", scanCode::left, 0, nullptr, ""},
  };
  for (const Case& c : cases) {
    // The press carries the modifier and any layout text; the release carries no text.
    pushKeyWith(c.code, true, c.mod, c.text);
    pollKeyboard();
    EXPECT_EQ(typedCharacters(), "") << c.what << ": nothing while held";
    pushKeyWith(c.code, false, c.mod);
    pollKeyboard();
    // Characters appear only on release; the layout text replaces the key's own character, while
    // enter, backspace and arrows type nothing.
    EXPECT_EQ(typedCharacters(), c.typed) << c.what;
    // A poll with no new events empties typedCharacters again.
    pollKeyboard();
    EXPECT_EQ(typedCharacters(), "") << c.what << ": only once";
  }
}

TEST_F(InputTest, SeveralKeysLetGoInOrder) {
  tap(16);  // q
  pushKey(30, true);
  pushKey(scanCode::backspace, true);
  pushKey(scanCode::backspace, false);
  pushKey(30, false);  // a
  pollKeyboard();
  // Characters come in release order: q, then a; backspace types nothing but is still reported
  // released.
  EXPECT_EQ(typedCharacters(), "qa");
  EXPECT_TRUE(keyReleased(scanCode::backspace));
}

TEST_F(InputTest, KeyRepeatTypesOnce) {
  pushKeyWith(30, true, 0, "a");
  SDL_Event repeat{};
  repeat.type = SDL_KEYDOWN;
  repeat.key.repeat = 1;
  repeat.key.keysym.scancode = SDL_SCANCODE_A;
  repeat.key.keysym.sym = SDLK_a;
  // A repeated key-down with a second "a" text event; only one "a" may be typed.
  SDL_PushEvent(&repeat);
  SDL_Event typed{};
  typed.type = SDL_TEXTINPUT;
  std::strcpy(typed.text.text, "a");
  SDL_PushEvent(&typed);
  pushKey(30, false);
  pollKeyboard();
  EXPECT_EQ(typedCharacters(), "a");
}

TEST_F(InputTest, CloseRequestsBecomeWindowEvents) {
  ASSERT_NE(openWindow(5, 0, 0, 640, 400, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
  // Pending window events are drained so the next event read is the close request.
  while (pollEvent() != eventNone) {
  }
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(gameSdlWindow(5));
  SDL_PushEvent(&close);
  // pollKeyboard reads SDL's queue; the close request it meets is kept and later returned by
  // pollEvent as a close of window 5.
  pollKeyboard();
  ASSERT_EQ(pollEvent(), eventCloseWindow);
  EXPECT_EQ(eventWindow(), 5);
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // pollMouse meets SDL_QUIT, which is also reported as a close of window 5, the game window.
  pollMouse();
  ASSERT_EQ(pollEvent(), eventCloseWindow);
  EXPECT_EQ(eventWindow(), 5);
  // Each request is reported once, then nothing is pending.
  EXPECT_EQ(pollEvent(), eventNone);
  closeWindow(5);
}

TEST_F(InputTest, MouseIsCapturedInTheMatchWindow) {
  ASSERT_NE(openWindow(5, 0, 0, 640, 400, "Kaperwind", windowBorderless | windowGame, noOwner), 0);
  SDL_Window* window = gameSdlWindow(5);
  ASSERT_NE(window, nullptr);
  // releaseMouse(0) hides the cursor and grabs the mouse in the window; releaseMouse(1) undoes
  // both.
  releaseMouse(0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_TRUE(SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_GRABBED);
  releaseMouse(1);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_GRABBED);
  EXPECT_EQ(pollMouse(), 1);
  closeWindow(5);
}

TEST_F(InputTest, VirtualJoystickAxisAndButtons) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0);
  // A virtual game controller with 2 axes, 4 buttons and no hats; SDL_JoystickAttachVirtual
  // returns its device index.
  int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  int count = initJoysticks();
  ASSERT_GE(count, 1);
  SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
  ASSERT_NE(stick, nullptr);
  // The virtual pad is taken to be the last joystick initJoysticks opened.
  int index = count - 1;
  struct Case {
    Sint16 value;
    int axis;
  } cases[] = {{-32768, -1}, {-16384, -1}, {-16383, 0}, {0, 0}, {16383, 0}, {16384, 1}, {32767, 1}};
  for (const Case& c : cases) {
    SDL_JoystickSetVirtualAxis(stick, 0, c.value);
    ASSERT_EQ(pollJoystick(index), 1);
    EXPECT_EQ(joystickAxisX(index), c.axis) << c.value;
  }
  SDL_JoystickSetVirtualButton(stick, 1, SDL_PRESSED);
  pollJoystick(index);
  EXPECT_FALSE(joystickButton(index, 1));
  // SDL button 1 reads as joystickButton 2, so the game numbers buttons from 1 and button 0 is
  // never pressed.
  EXPECT_TRUE(joystickButton(index, 2));
  EXPECT_FALSE(joystickButton(index, 0));
  // An index with no joystick polls 0 and reads axis 0.
  EXPECT_EQ(pollJoystick(index + 5), 0);
  EXPECT_EQ(joystickAxisX(index + 5), 0);
  SDL_JoystickDetachVirtual(device);
}

}  // namespace
