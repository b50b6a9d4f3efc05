// Keyboard, joystick and mouse by polling. Keys are PC set-1 scan codes
// (extended keys + 128): Escape 1, Backspace 14, Return 28, Space 57,
// W 17, A 30, S 31, D 32, V 47, B 48, keypad 1 = 79, keypad 2 = 80,
// Up 200, Left 203, Right 205, Down 208.
#pragma once
#include <string>

namespace scanCode {
constexpr int escape = 1, backspace = 14, enter = 28, space = 57;
constexpr int w = 17, a = 30, s = 31, d = 32, v = 47, b = 48;
constexpr int keypad1 = 79, keypad2 = 80;
constexpr int up = 200, left = 203, right = 205, down = 208;
}  // namespace scanCode

int initKeyboard();   // 0 on failure
int initMouse();      // 0 on failure
// Start the pads with SDL's mappings, SDL_GAMECONTROLLERCONFIG and the
// player's gamecontrollerdb.txt in the working folder; the number of
// devices found. A machine without any starts normally.
int initJoysticks();
void stopJoysticks();

// Drain SDL's event queue: key and text events update the key state, a
// close request of the match window is queued as a window event. The
// menu windows' wait calls it, as the match's polls do.
void pumpSdlEvents();
// The pads ask to be told when a joystick device comes or goes.
void whenJoystickDevicesChange(void (*note)());

// Take the key state of this moment (SDL events of the match window).
// 0 when the keyboard cannot be read.
int pollKeyboard();
int keyHeld(int code);
// True once for a key that an earlier test saw held (or that went down
// and up since the last frame) and that is up now.
int keyReleased(int code);
// Characters of the keys let go in this frame (since the last presented
// frame) that no earlier call has handed out, in the current layout and
// shift state, UTF-8; Return and Backspace give none.
std::string typedCharacters();
// Forget held keys, latches and typed text (start of a match).
void resetKeyboard();
// The SDL scan code of a set-1 code, for tests that push SDL events;
// the set-1 code of an SDL scan code.
int sdlScancodeOf(int code);
int set1CodeOf(int sdlScancode);
// Queue a key going down or up (set-1 code) as the match window would
// receive it: how tests and the benchmark's scripted players press keys.
void pushKey(int code, bool down);

// Pads by the order they were first plugged in (0 = "Joystick 1"); a
// replugged pad keeps its index, and reads as idle while it is away (poll
// gives 0). A game controller is read by position: buttons 1 south,
// 2 east, 3 west, 4 north, 5 and 6 the left and right shoulder, 7 back,
// 8 start, 9 and 10 the stick clicks; the X axis is its left stick or its
// D-pad. Any other joystick: raw buttons and raw axis 0.
int pollJoystick(int index);
int joystickAxisX(int index);  // -1, 0 or +1 with a dead zone
int joystickButton(int index, int button);  // buttons from 1
// Shake the pad (strength 0 to 100) for ms milliseconds, where it can.
void rumbleJoystick(int index, int strength, int ms);

int pollMouse();
// 1 gives the pointer back to the desktop; 0 captures it in the match
// window (hidden and confined).
void releaseMouse(int release);
