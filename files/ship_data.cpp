// The ship data and settings file: the ship classes and the seven player
// settings, read and written through the preferences store.
#include "files/ship_data.h"

#include "platform/store/prefs.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

// Window number of the settings dialog; settings are synced with it only while it exists.
constexpr int settingsWindow = 4;

// One key of the Einstellungen group, the value readInt gives when it is missing, and the variable
// it fills.
struct Setting {
  const char* key;
  int fallback;
  int32_t* value;  // nullptr: the volume, which lives in 8 bits
};

// In file order.
const Setting settings[] = {{"Lautstärke", 5, nullptr},         {"P1_JoystickOrKey", 1, &p1Device},
                            {"P1_Keyboard", 1, &p1KeySet},      {"P1_Joystick", 1, &p1Joystick},
                            {"P2_JoystickOrKey", 1, &p2Device}, {"P2_Keyboard", 2, &p2KeySet},
                            {"P2_Joystick", 2, &p2Joystick}};

// Device values other than 1 and 2 leave the options as the window made them.
void showDevice(int device, int keyboardOption, int joystickOption) {
  if (device == 1) setState(keyboardOption, 1);
  if (device == 2) setState(joystickOption, 1);
}

// Key sets and joysticks count from 1, the dialog's states from 0: key set 2 shows as state 1.
void showSettingsInDialog() {
  setState(89, soundVolume);
  showDevice(p1Device, 96, 97);
  setState(100, p1KeySet - 1);
  setState(101, p1Joystick - 1);
  showDevice(p2Device, 98, 99);
  setState(102, p2KeySet - 1);
  setState(103, p2Joystick - 1);
}

// A device is 2 only when its joystick option is set, so any stored device value comes back as 1
// or 2.
void takeSettingsFromDialog() {
  soundVolume = static_cast<int8_t>(getState(89) & 0xFF);
  p1Device = getState(97) ? 2 : 1;
  p2Device = getState(99) ? 2 : 1;
  p1KeySet = getState(100) + 1;
  p1Joystick = getState(101) + 1;
  p2KeySet = getState(102) + 1;
  p2Joystick = getState(103) + 1;
}

// A missing key gives 0, except Nachladezeit (0.15) and Reichweite (700); Health and Kanonenanzahl
// are stored as integers.
void readClass(ShipClass& shipClass) {
  shipClass.Beschleunigung = readFloat("Beschleunigung", 0.0f);
  shipClass.Health = static_cast<float>(readInt("Health", 0));
  shipClass.Kanonenanzahl = static_cast<float>(readInt("Kanonenanzahl", 0));
  shipClass.Manövrierbarkeit = readFloat("Manövrierbarkeit", 0.0f);
  shipClass.Schaden = readFloat("Schaden", 0.0f);
  shipClass.Schusstempo = readFloat("Schusstempo", 0.0f);
  shipClass.Topspeed = readFloat("Topspeed", 0.0f);
  shipClass.Nachladezeit = readFloat("Nachladezeit", 0.15f);
  shipClass.Reichweite = readInt("Reichweite", 700);
}

// Health and Kanonenanzahl pass through roundEven into integers, so a fraction in them is lost on
// saving.
void writeClass(const ShipClass& shipClass) {
  writeFloat("Beschleunigung", shipClass.Beschleunigung);
  writeInt("Health", roundEven(shipClass.Health));
  writeInt("Kanonenanzahl", roundEven(shipClass.Kanonenanzahl));
  writeFloat("Manövrierbarkeit", shipClass.Manövrierbarkeit);
  writeFloat("Schaden", shipClass.Schaden);
  writeFloat("Schusstempo", shipClass.Schusstempo);
  writeFloat("Topspeed", shipClass.Topspeed);
  writeFloat("Nachladezeit", shipClass.Nachladezeit);
  writeInt("Reichweite", shipClass.Reichweite);
}

}  // namespace

// The volume keeps only its low 8 bits: a stored 261 reads as 261 & 0xFF = 5.
void readSettings() {
  openPrefs(dataFileName);  // without a file every read gives its default
  selectGroup("Einstellungen");
  for (const Setting& setting : settings) {
    int value = readInt(setting.key, setting.fallback);
    if (setting.value)
      *setting.value = value;
    else
      soundVolume = static_cast<int8_t>(value & 0xFF);
  }
  closePrefs();
  if (windowExists(settingsWindow)) showSettingsInDialog();
}

// Unlike readSettings it stops when the file cannot be opened; an open dialog's options are taken
// first, so the file gets what it shows.
void writeSettings() {
  if (!openPrefs(dataFileName)) return;
  selectGroup("Einstellungen");
  if (windowExists(settingsWindow)) takeSettingsFromDialog();
  for (const Setting& setting : settings)
    writeInt(setting.key, setting.value ? *setting.value : soundVolume);
  closePrefs();
}

void readShipClasses() {
  if (!openPrefs(dataFileName)) return;
  if (!examineGroups()) {
    closePrefs();
    return;
  }
  // Cleared only after the file opened and its groups could be examined, so a failed read keeps
  // the old list.
  shipClasses.clear();
  while (nextGroup()) {
    std::string name = groupName();
    // Exact case on purpose: "einstellungen" is a ship class.
    if (name == "Einstellungen" || name == "Highscore") continue;
    ShipClass shipClass{};
    shipClass.name = name;
    readClass(shipClass);
    shipClasses.push_back(shipClass);
  }
  closePrefs();
}

// Groups of classes no longer in the list, and the Einstellungen group, are left in the file
// untouched.
void writeShipClasses() {
  if (!openPrefs(dataFileName)) return;
  for (const ShipClass& shipClass : shipClasses) {
    selectGroup(shipClass.name);
    writeClass(shipClass);
  }
  closePrefs();
}
