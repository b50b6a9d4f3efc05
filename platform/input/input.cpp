// Keyboard and mouse from SDL events (the pads are in pads.cpp). Keys are
// kept by PC set-1 scan codes, the codes the game's key settings store.
#include "platform/input/input.h"

#include <SDL.h>

#include <string>

#include "platform/events/events.h"
#include "platform/screen/screen.h"

// Declared here so that pumpSdlEvents can pass it to whenFramePresented before its definition.
void noteFramePresented();

namespace {

// Set by whenJoystickDevicesChange. While it is null, joystick add and remove events are ignored.
void (*devicesChanged)() = nullptr;

struct KeyName {
  int set1;
  SDL_Scancode sdl;
};

// Searched linearly in both directions by set1CodeOf and sdlScancodeOf. An SDL scancode not listed
// maps to 0, which validKey rejects, so that key is ignored.
const KeyName keyTable[] = {
    {1, SDL_SCANCODE_ESCAPE}, {2, SDL_SCANCODE_1}, {3, SDL_SCANCODE_2}, {4, SDL_SCANCODE_3},
    {5, SDL_SCANCODE_4}, {6, SDL_SCANCODE_5}, {7, SDL_SCANCODE_6}, {8, SDL_SCANCODE_7},
    {9, SDL_SCANCODE_8}, {10, SDL_SCANCODE_9}, {11, SDL_SCANCODE_0}, {12, SDL_SCANCODE_MINUS},
    {13, SDL_SCANCODE_EQUALS}, {14, SDL_SCANCODE_BACKSPACE}, {15, SDL_SCANCODE_TAB},
    {16, SDL_SCANCODE_Q}, {17, SDL_SCANCODE_W}, {18, SDL_SCANCODE_E}, {19, SDL_SCANCODE_R},
    {20, SDL_SCANCODE_T}, {21, SDL_SCANCODE_Y}, {22, SDL_SCANCODE_U}, {23, SDL_SCANCODE_I},
    {24, SDL_SCANCODE_O}, {25, SDL_SCANCODE_P}, {26, SDL_SCANCODE_LEFTBRACKET},
    {27, SDL_SCANCODE_RIGHTBRACKET}, {28, SDL_SCANCODE_RETURN}, {29, SDL_SCANCODE_LCTRL},
    {30, SDL_SCANCODE_A}, {31, SDL_SCANCODE_S}, {32, SDL_SCANCODE_D}, {33, SDL_SCANCODE_F},
    {34, SDL_SCANCODE_G}, {35, SDL_SCANCODE_H}, {36, SDL_SCANCODE_J}, {37, SDL_SCANCODE_K},
    {38, SDL_SCANCODE_L}, {39, SDL_SCANCODE_SEMICOLON}, {40, SDL_SCANCODE_APOSTROPHE},
    {41, SDL_SCANCODE_GRAVE}, {42, SDL_SCANCODE_LSHIFT}, {43, SDL_SCANCODE_BACKSLASH},
    {44, SDL_SCANCODE_Z}, {45, SDL_SCANCODE_X}, {46, SDL_SCANCODE_C}, {47, SDL_SCANCODE_V},
    {48, SDL_SCANCODE_B}, {49, SDL_SCANCODE_N}, {50, SDL_SCANCODE_M}, {51, SDL_SCANCODE_COMMA},
    {52, SDL_SCANCODE_PERIOD}, {53, SDL_SCANCODE_SLASH}, {54, SDL_SCANCODE_RSHIFT},
    {55, SDL_SCANCODE_KP_MULTIPLY}, {56, SDL_SCANCODE_LALT}, {57, SDL_SCANCODE_SPACE},
    {58, SDL_SCANCODE_CAPSLOCK}, {59, SDL_SCANCODE_F1}, {60, SDL_SCANCODE_F2},
    {61, SDL_SCANCODE_F3}, {62, SDL_SCANCODE_F4}, {63, SDL_SCANCODE_F5}, {64, SDL_SCANCODE_F6},
    {65, SDL_SCANCODE_F7}, {66, SDL_SCANCODE_F8}, {67, SDL_SCANCODE_F9}, {68, SDL_SCANCODE_F10},
    {69, SDL_SCANCODE_NUMLOCKCLEAR}, {70, SDL_SCANCODE_SCROLLLOCK}, {71, SDL_SCANCODE_KP_7},
    {72, SDL_SCANCODE_KP_8}, {73, SDL_SCANCODE_KP_9}, {74, SDL_SCANCODE_KP_MINUS},
    {75, SDL_SCANCODE_KP_4}, {76, SDL_SCANCODE_KP_5}, {77, SDL_SCANCODE_KP_6},
    {78, SDL_SCANCODE_KP_PLUS}, {79, SDL_SCANCODE_KP_1}, {80, SDL_SCANCODE_KP_2},
    {81, SDL_SCANCODE_KP_3}, {82, SDL_SCANCODE_KP_0}, {83, SDL_SCANCODE_KP_PERIOD},
    {86, SDL_SCANCODE_NONUSBACKSLASH}, {87, SDL_SCANCODE_F11}, {88, SDL_SCANCODE_F12},
    // Extended keys: their set-1 code after the E0 prefix, plus 128.
    {156, SDL_SCANCODE_KP_ENTER}, {157, SDL_SCANCODE_RCTRL}, {181, SDL_SCANCODE_KP_DIVIDE},
    {183, SDL_SCANCODE_PRINTSCREEN}, {184, SDL_SCANCODE_RALT}, {197, SDL_SCANCODE_PAUSE},
    {199, SDL_SCANCODE_HOME}, {200, SDL_SCANCODE_UP}, {201, SDL_SCANCODE_PAGEUP},
    {203, SDL_SCANCODE_LEFT}, {205, SDL_SCANCODE_RIGHT}, {207, SDL_SCANCODE_END},
    {208, SDL_SCANCODE_DOWN}, {209, SDL_SCANCODE_PAGEDOWN}, {210, SDL_SCANCODE_INSERT},
    {211, SDL_SCANCODE_DELETE}, {219, SDL_SCANCODE_LGUI}, {220, SDL_SCANCODE_RGUI},
    {221, SDL_SCANCODE_APPLICATION},
};

// Large enough for base codes up to 88 and extended codes up to 221.
constexpr int keyCount = 256;

// noteFramePresented clears downThisFrame and tapped after each frame, while held and latched last
// across frames.
struct KeyState {
  bool held = false;
  bool latched = false;      // a test saw it held
  bool downThisFrame = false;
  bool tapped = false;       // went down and up since the last frame
  std::string text;          // from the text event of its press
};

KeyState keys[keyCount];
int lastPressed = -1;        // the key a following text event belongs to
// Let go in this frame and not handed out yet: a frame polls the keyboard
// several times, and only the name entry asks for the characters.
std::string typedPending;

// Code 0 is excluded because set1CodeOf returns it for any key not in keyTable.
bool validKey(int code) { return code > 0 && code < keyCount; }

// The character a key gives when no text event told us (as under the
// dummy video driver).
std::string fallbackText(const SDL_Keysym& keysym) {
  SDL_Keycode sym = keysym.sym;
  bool shifted = (keysym.mod & KMOD_SHIFT) != 0;
  // Caps Lock inverts Shift for letters, so Shift with Caps Lock on gives lower case.
  if ((keysym.mod & KMOD_CAPS) != 0) shifted = !shifted;
  if (sym >= SDLK_a && sym <= SDLK_z)
    return std::string(1, static_cast<char>(shifted ? sym - 'a' + 'A' : sym));
  // Keypad 1 to 9 are taken as one run of keycodes, and keypad 0 is handled in the switch.
  if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9) return std::string(1, char('1' + (sym - SDLK_KP_1)));
  switch (sym) {
    case SDLK_KP_0: return "0";
    case SDLK_KP_DIVIDE: return "/";
    case SDLK_KP_PERIOD: return ".";
    case SDLK_KP_MULTIPLY: return "*";
    case SDLK_KP_MINUS: return "-";
    case SDLK_KP_PLUS: return "+";
    default: break;
  }
  if (sym >= 32 && sym < 127) return std::string(1, static_cast<char>(sym));
  return "";
}

bool givesNoCharacter(int code) {
  // Code 156 is keypad Enter (28 + 128). Like Return and Backspace, it adds no character to
  // typedPending.
  return code == scanCode::enter || code == scanCode::backspace || code == 156;
}

void keyDown(const SDL_KeyboardEvent& key) {
  int code = set1CodeOf(key.keysym.scancode);
  if (!validKey(code)) {
    lastPressed = -1;
    return;
  }
  KeyState& state = keys[code];
  // An auto-repeat of a held key changes no state and clears lastPressed, so its text events are
  // not attached to any key.
  if (key.repeat && state.held) {
    lastPressed = -1;  // repeated characters are not typed
    return;
  }
  state.held = true;
  state.downThisFrame = true;
  // Text from an earlier press is cleared, so only this press's text events, attached through
  // lastPressed, count.
  state.text.clear();
  lastPressed = code;
}

void keyUp(const SDL_KeyboardEvent& key) {
  int code = set1CodeOf(key.keysym.scancode);
  if (!validKey(code)) return;
  KeyState& state = keys[code];
  if (!state.held) return;
  state.held = false;
  // A key that went down and up within one frame is marked tapped, so keyReleased reports it even
  // if no test saw it held.
  if (state.downThisFrame) state.tapped = true;
  // The character is added on release: the SDL text if any arrived, otherwise one derived from the
  // keysym.
  if (!givesNoCharacter(code)) typedPending += state.text.empty() ? fallbackText(key.keysym) : state.text;
  state.text.clear();
  // Text events are attached only while the released key is still lastPressed.
  if (lastPressed == code) lastPressed = -1;
}

void windowClosed(Uint32 windowId) {
  int window = gameWindowNumberOf(windowId);
  // A window that is not a registered game window is reported as window 5.
  queuePlatformEvent(eventCloseWindow, window >= 0 ? window : 5, 0, 0, 0);
}

void handleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: keyDown(event.key); break;
    case SDL_KEYUP: keyUp(event.key); break;
    case SDL_TEXTINPUT:
      // Text with no accepted key press before it is dropped, for example after an unknown key or
      // a repeat.
      if (lastPressed >= 0) keys[lastPressed].text += event.text.text;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) windowClosed(event.window.windowID);
      break;
    // A quit request is queued exactly like a close of window 5.
    case SDL_QUIT: queuePlatformEvent(eventCloseWindow, 5, 0, 0, 0); break;
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
      if (devicesChanged) devicesChanged();
      break;
    default: break;
  }
}

bool videoUp() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

void pumpSdlEvents() {
  // Without SDL's event subsystem nothing is polled, and the key state stays as it was.
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  whenFramePresented(noteFramePresented);  // key state changes only here
  SDL_Event event;
  while (SDL_PollEvent(&event)) handleEvent(event);
}

// What nobody asked for in its frame is dropped, so the steering keys of
// a match do not turn up in a name typed at its end.
void noteFramePresented() {
  typedPending.clear();
  for (KeyState& key : keys) {
    key.downThisFrame = false;
    key.tapped = false;
  }
}

int initKeyboard() { return videoUp() ? 1 : 0; }
int initMouse() { return videoUp() ? 1 : 0; }

int pollKeyboard() {
  pumpSdlEvents();
  return videoUp() ? 1 : 0;
}

int keyHeld(int code) { return validKey(code) && keys[code].held ? 1 : 0; }

// Example: a test while the key is held sets latched and returns 0. The first test after release
// returns 1 and clears both flags, so the next test returns 0. A key pressed and released between
// tests is caught through tapped, but only until the frame is presented.
int keyReleased(int code) {
  if (!validKey(code)) return 0;
  KeyState& key = keys[code];
  if (key.held) {
    key.latched = true;
    return 0;
  }
  if (!key.latched && !key.tapped) return 0;
  key.latched = false;
  key.tapped = false;
  return 1;
}

std::string typedCharacters() {
  std::string typed;
  // The swap hands out the pending text and leaves it empty, so each character is given out only
  // once.
  typed.swap(typedPending);
  return typed;
}

void resetKeyboard() {
  // lastPressed is cleared too, so text events still pending for a key pressed before the reset
  // are dropped.
  for (KeyState& key : keys) key = KeyState{};
  lastPressed = -1;
  typedPending.clear();
}

int sdlScancodeOf(int code) {
  for (const KeyName& key : keyTable)
    if (key.set1 == code) return key.sdl;
  return SDL_SCANCODE_UNKNOWN;
}

void pushKey(int code, bool down) {
  SDL_Event event{};
  // The type, state, scancode and keycode are all set, so keyDown, keyUp and fallbackText treat
  // the pushed event like a real one. A code missing from keyTable becomes SDL_SCANCODE_UNKNOWN,
  // which maps back to 0 and is ignored.
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = static_cast<SDL_Scancode>(sdlScancodeOf(code));
  event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
  SDL_PushEvent(&event);
}

int set1CodeOf(int sdlScancode) {
  for (const KeyName& key : keyTable)
    if (key.sdl == sdlScancode) return key.set1;
  return 0;
}

int pollMouse() {
  pumpSdlEvents();
  return videoUp() ? 1 : 0;
}

void releaseMouse(int release) {
  if (!videoUp()) return;
  // Release 0 confines the pointer to game window 5 and hides it; release 1 frees and shows it.
  // When window 5 is not registered, only the cursor changes.
  if (SDL_Window* window = gameSdlWindow(5)) SDL_SetWindowGrab(window, release ? SDL_FALSE : SDL_TRUE);
  SDL_ShowCursor(release ? SDL_ENABLE : SDL_DISABLE);
}

void whenJoystickDevicesChange(void (*note)()) { devicesChanged = note; }
