// SDL virtual joysticks as the pads players plug in. A kind of pad says
// how it reports each control in its own raw numbers; the tests press
// controls by what they are.
#pragma once
#include <SDL.h>

#include <initializer_list>
#include <string>
#include <vector>

enum Control {
  south, east, west, north, leftShoulder, rightShoulder,
  dpadLeft, dpadRight, stickLeft, stickRight, controlCount
};

// 'b' a raw button, 'h' hat number with a direction, 'a' an axis number
// with a value; 0 where the pad has no such control.
struct RawControl {
  char kind;
  int number;
  int value;
};

struct PadKind {
  const char* name;
  SDL_JoystickType type;
  Uint16 vendor, product;
  int axes, buttons, hats;
  RawControl controls[controlCount];
};

// The GUID a mapping line names this kind by (SDL leaves the name's
// checksum out when it matches mappings).
std::string mappingGuid(const PadKind& kind);

struct RumbleCall {
  Uint64 ms;  // SDL_GetTicks64 when the pad was told
  Uint16 low, high;
};

class VirtualPad {
 public:
  explicit VirtualPad(const PadKind& kind) : kind(kind) {}
  ~VirtualPad() { unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // Attach it to SDL as a new device; the game sees it at its next poll.
  bool plug();
  void unplug();
  bool plugged() const { return handle != nullptr; }
  // Hold these controls and let go of every other one.
  void hold(std::initializer_list<Control> controls);
  // Every button, every axis to its end and the hats to a corner.
  void holdEverything();

  const PadKind& kind;
  std::vector<RumbleCall> rumbles;

 private:
  void set(const RawControl& control, bool down);
  SDL_Joystick* handle = nullptr;
  SDL_JoystickID id = -1;
};
