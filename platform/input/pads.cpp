// Pads and joysticks. "Joystick 1" and "Joystick 2" are the first and
// second device plugged in during the run; a device that comes back takes
// its own number again, and while it is away its number reads as idle. A
// pad SDL knows as a game controller is read by the position of its
// buttons; any other device by its raw button and axis numbers.
#include <SDL.h>

#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/pad_mappings.h"

namespace {

struct PadSlot {
  SDL_Joystick* joystick = nullptr;  // nullptr while the device is away
  SDL_GameController* controller = nullptr;
  SDL_JoystickGUID guid{};
  std::string serial, path;
};

// A device flapping in and out with a new serial each time must not
// grow the table without end.
constexpr size_t slotLimit = 64;
constexpr int deadZone = 16384;

std::vector<PadSlot> slots;
bool padsStarted = false;

// Buttons by position, from 1: south, east, west, north, the shoulders,
// then back, start and the stick clicks.
const SDL_GameControllerButton positions[] = {
    SDL_CONTROLLER_BUTTON_A,         SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,         SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,      SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK, SDL_CONTROLLER_BUTTON_RIGHTSTICK};
constexpr int positionCount = sizeof positions / sizeof positions[0];

std::string textOr(const char* text) { return text ? text : ""; }

bool sameGuid(const SDL_JoystickGUID& a, const SDL_JoystickGUID& b) {
  return SDL_memcmp(a.data, b.data, sizeof a.data) == 0;
}

void closeSlot(PadSlot& slot) {
  if (slot.controller)
    SDL_GameControllerClose(slot.controller);
  else if (slot.joystick)
    SDL_JoystickClose(slot.joystick);
  slot.controller = nullptr;
  slot.joystick = nullptr;
}

// The number an arriving device takes: the slot it left, told by its
// serial, else its path, else the first free slot of its model; a device
// never seen gets the next new number.
int slotFor(const PadSlot& device) {
  int best = -1, bestScore = 0;
  for (size_t i = 0; i < slots.size(); i++) {
    const PadSlot& slot = slots[i];
    if (slot.joystick || !sameGuid(slot.guid, device.guid)) continue;
    bool serials = !slot.serial.empty() && !device.serial.empty();
    if (serials && slot.serial != device.serial) continue;  // another pad of that model
    int score = serials ? 3 : (!device.path.empty() && slot.path == device.path) ? 2 : 1;
    if (score > bestScore) best = static_cast<int>(i), bestScore = score;
  }
  if (best >= 0 || slots.size() < slotLimit) return best;
  for (size_t i = 0; i < slots.size(); i++)
    if (!slots[i].joystick) return static_cast<int>(i);
  return -2;  // every number is in use
}

void openDevice(int deviceIndex) {
  PadSlot device;
  if (SDL_IsGameController(deviceIndex)) device.controller = SDL_GameControllerOpen(deviceIndex);
  device.joystick = device.controller ? SDL_GameControllerGetJoystick(device.controller)
                                      : SDL_JoystickOpen(deviceIndex);
  if (!device.joystick) return;
  device.guid = SDL_JoystickGetGUID(device.joystick);
  device.serial = textOr(SDL_JoystickGetSerial(device.joystick));
  device.path = textOr(SDL_JoystickPath(device.joystick));
  int slot = slotFor(device);
  if (slot == -2) {
    closeSlot(device);
  } else if (slot == -1) {
    slots.push_back(device);
  } else {
    slots[slot] = device;
  }
}

bool isOpen(SDL_JoystickID id) {
  for (const PadSlot& slot : slots)
    if (slot.joystick && SDL_JoystickInstanceID(slot.joystick) == id) return true;
  return false;
}

// Device indexes in queued events may be stale by the time they are
// read, so every change is taken from SDL's present list of devices.
void syncPads() {
  for (PadSlot& slot : slots)
    if (slot.joystick && !SDL_JoystickGetAttached(slot.joystick)) closeSlot(slot);
  for (int i = 0; i < SDL_NumJoysticks(); i++) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    if (id >= 0 && !isOpen(id)) openDevice(i);
  }
}

void loadPlayerMappings() {
  std::string text;
  if (!readPadMappingFile("gamecontrollerdb.txt", text)) return;
  bool labels = SDL_GetHintBoolean(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, SDL_TRUE);
  for (const std::string& line : padMappingLines(text, labels)) SDL_GameControllerAddMapping(line.c_str());
}

const PadSlot* slotAt(int index) {
  if (index < 0 || index >= static_cast<int>(slots.size())) return nullptr;
  const PadSlot& slot = slots[index];
  return slot.joystick && SDL_JoystickGetAttached(slot.joystick) ? &slot : nullptr;
}

int stickDirection(int value) {
  if (value > -deadZone && value < deadZone) return 0;
  return value < 0 ? -1 : 1;
}

// The left stick or the D-pad; the two against each other cancel out.
int controllerTurn(SDL_GameController* pad) {
  int stick = stickDirection(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX));
  bool left = stick < 0 || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  bool right = stick > 0 || SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  return left == right ? 0 : left ? -1 : 1;
}

// A device came or went: the pads are taken afresh.
void padDevicesChanged() {
  if (padsStarted) syncPads();
}

}  // namespace

int initJoysticks() {
  // SDL reads Nintendo pads by the labels on their buttons unless told
  // otherwise (a player's own SDL_GAMECONTROLLER_USE_BUTTON_LABELS wins);
  // its mappings weigh this as they are read.
  SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
  if (!SDL_WasInit(SDL_INIT_GAMECONTROLLER) && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    return 0;
  loadPlayerMappings();
  whenJoystickDevicesChange(padDevicesChanged);
  padsStarted = true;
  syncPads();
  int present = 0;
  for (size_t i = 0; i < slots.size(); i++) present += slotAt(static_cast<int>(i)) ? 1 : 0;
  return present;
}

void stopJoysticks() {
  for (PadSlot& slot : slots) closeSlot(slot);
  slots.clear();
  padsStarted = false;
}

int pollJoystick(int index) {
  pumpSdlEvents();
  return slotAt(index) ? 1 : 0;
}

int joystickAxisX(int index) {
  const PadSlot* slot = slotAt(index);
  if (!slot) return 0;
  if (slot->controller) return controllerTurn(slot->controller);
  return stickDirection(SDL_JoystickGetAxis(slot->joystick, 0));
}

int joystickButton(int index, int button) {
  const PadSlot* slot = slotAt(index);
  if (!slot || button < 1) return 0;
  if (!slot->controller) return SDL_JoystickGetButton(slot->joystick, button - 1) ? 1 : 0;
  if (button > positionCount) return 0;
  return SDL_GameControllerGetButton(slot->controller, positions[button - 1]) ? 1 : 0;
}

void rumbleJoystick(int index, int strength, int ms) {
  const PadSlot* slot = slotAt(index);
  if (!slot) return;
  strength = strength < 0 ? 0 : strength > 100 ? 100 : strength;
  ms = ms < 0 ? 0 : ms > 1000 ? 1000 : ms;
  Uint16 low = static_cast<Uint16>(strength * 0xFFFF / 100);
  Uint16 high = static_cast<Uint16>(low / 2);  // mostly the heavy motor: a thud
  if (slot->controller)
    SDL_GameControllerRumble(slot->controller, low, high, static_cast<Uint32>(ms));
  else
    SDL_JoystickRumble(slot->joystick, low, high, static_cast<Uint32>(ms));
}
