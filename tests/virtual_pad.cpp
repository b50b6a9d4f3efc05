/*
 * Drives SDL virtual joysticks on behalf of the tests. plug() attaches a joystick built from the
 * pad's kind, opens it and keeps its instance id. set(), hold() and holdEverything() then write
 * button, hat and axis states through the open handle. SDL's rumble callback appends each request
 * to the pad's rumbles vector. unplug() finds the device index again from the instance id, then
 * detaches the joystick and closes it.
 */
#include "tests/virtual_pad.h"

#include <cstdio>

namespace {

// userdata is the pad's rumbles vector, handed over in plug(); returning 0 tells SDL the rumble
// went through.
int rumbleSeen(void* userdata, Uint16 low, Uint16 high) {
  static_cast<std::vector<RumbleCall>*>(userdata)->push_back({SDL_GetTicks64(), low, high});
  return 0;
}

// Device indices shift as joysticks come and go, so the index is looked up again by instance id;
// -1 when no device has that id.
int deviceIndexOf(SDL_JoystickID id) {
  for (int i = 0; i < SDL_NumJoysticks(); i++)
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  return -1;
}

}  // namespace

// Virtual bus 0xff, no checksum, vendor, product, version 0, 'v', type;
// 16-bit words little-endian.
std::string mappingGuid(const PadKind& kind) {
  char text[33];
  // Writes 32 hex digits plus the terminator into text[33]; vendor 0x045e, for example, comes out
  // as "5e04".
  std::snprintf(text, sizeof text, "ff000000%02x%02x0000%02x%02x0000000076%02x", kind.vendor & 0xff,
                kind.vendor >> 8, kind.product & 0xff, kind.product >> 8, static_cast<int>(kind.type));
  return text;
}

bool VirtualPad::plug() {
  // A second plug() on a plugged pad changes nothing and reports success.
  if (handle) return true;
  // Without focus SDL drops pad input, and the dummy driver's match
  // window never has it.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = static_cast<Uint16>(kind.type);
  desc.naxes = static_cast<Uint16>(kind.axes);
  desc.nbuttons = static_cast<Uint16>(kind.buttons);
  desc.nhats = static_cast<Uint16>(kind.hats);
  desc.vendor_id = kind.vendor;
  desc.product_id = kind.product;
  desc.name = kind.name;
  // The callback writes into this vector; it keeps one address because the pad can be neither
  // copied nor moved.
  desc.userdata = &rumbles;
  desc.Rumble = rumbleSeen;
  int device = SDL_JoystickAttachVirtualEx(&desc);
  if (device < 0) return false;
  handle = SDL_JoystickOpen(device);
  if (!handle) {
    // If the device cannot be opened, detaching it keeps an unreachable virtual device from
    // lingering.
    SDL_JoystickDetachVirtual(device);
    return false;
  }
  id = SDL_JoystickInstanceID(handle);
  return true;
}

void VirtualPad::unplug() {
  if (!handle) return;
  int device = deviceIndexOf(id);
  if (device >= 0) SDL_JoystickDetachVirtual(device);
  SDL_JoystickClose(handle);
  handle = nullptr;
  id = -1;
}

void VirtualPad::set(const RawControl& control, bool down) {
  // Kind 0, for a control the pad lacks, matches none of the branches and does nothing; letting go
  // centres a hat and zeroes an axis.
  if (control.kind == 'b') SDL_JoystickSetVirtualButton(handle, control.number, down ? 1 : 0);
  if (control.kind == 'h')
    SDL_JoystickSetVirtualHat(handle, control.number, static_cast<Uint8>(down ? control.value : 0));
  if (control.kind == 'a')
    SDL_JoystickSetVirtualAxis(handle, control.number, static_cast<Sint16>(down ? control.value : 0));
}

void VirtualPad::hold(std::initializer_list<Control> controls) {
  if (!handle) return;
  // Everything is released first, so after the call only the listed controls are down.
  for (const RawControl& control : kind.controls) set(control, false);
  for (Control control : controls) set(kind.controls[control], true);
}

void VirtualPad::holdEverything() {
  if (!handle) return;
  for (int b = 0; b < kind.buttons; b++) SDL_JoystickSetVirtualButton(handle, b, 1);
  // Even axes go to 32767 and odd ones to -32768, e.g. axis 0 fully positive and axis 1 fully
  // negative.
  for (int a = 0; a < kind.axes; a++) SDL_JoystickSetVirtualAxis(handle, a, a % 2 ? -32768 : 32767);
  for (int h = 0; h < kind.hats; h++) SDL_JoystickSetVirtualHat(handle, h, SDL_HAT_RIGHTDOWN);
}
