// The delivered data file: settings first, then one group per ship class
// from the nimble sloop to the slow, heavily armed ship of the line.
// Single-byte Windows-1252 text ("\xE4" = ä, "\xF6" = ö), CR LF lines.
#include <cstdio>
#include <string>

#include "tools/assets.h"

namespace {

struct DeliveredClass {
  float Beschleunigung;
  int Health;
  int Kanonenanzahl;
  float Manoevrierbarkeit;
  float Schaden;
  float Schusstempo;
  float Topspeed;
  float Nachladezeit;
  int Reichweite;
};

// Same order as deliveredClasses.
const DeliveredClass classValues[deliveredClassCount] = {
    {0.050f, 70, 8, 1.80f, 5.0f, 8.0f, 3.6f, 0.18f, 500},     // Schaluppe
    {0.042f, 110, 14, 1.40f, 6.5f, 10.0f, 3.2f, 0.15f, 560},  // Brigg
    {0.036f, 160, 24, 1.15f, 8.0f, 12.0f, 3.0f, 0.13f, 620},  // Fregatte
    {0.028f, 220, 30, 0.90f, 10.0f, 15.0f, 2.5f, 0.10f, 660}, // Galeone
    {0.022f, 290, 40, 0.75f, 13.0f, 18.0f, 2.2f, 0.08f, 720}, // Linienschiff
};

std::string entry(const char* key, const std::string& value) {
  return std::string(key) + " = " + value + "\r\n";
}

std::string entry(const char* key, int value) { return entry(key, std::to_string(value)); }

std::string entry(const char* key, float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return entry(key, std::string(text));
}

std::string classGroup(const char* name, const DeliveredClass& c) {
  return std::string("[") + name + "]\r\n" + entry("Beschleunigung", c.Beschleunigung) +
         entry("Health", c.Health) + entry("Kanonenanzahl", c.Kanonenanzahl) +
         entry("Man\xF6vrierbarkeit", c.Manoevrierbarkeit) + entry("Schaden", c.Schaden) +
         entry("Schusstempo", c.Schusstempo) + entry("Topspeed", c.Topspeed) +
         entry("Nachladezeit", c.Nachladezeit) + entry("Reichweite", c.Reichweite);
}

}  // namespace

// 15 of 100: a shot alone peaks near -17 dBFS, and ten shots and five hits
// at once stay clear of full scale (tests/sound_mix_test.cpp).
constexpr int deliveredVolume = 15;

std::string dataFileText() {
  std::string text = "; Kaperwind: Einstellungen und Schiffsklassen\r\n[Einstellungen]\r\n";
  text += entry("Lautst\xE4rke", deliveredVolume) + entry("P1_JoystickOrKey", 1) + entry("P1_Keyboard", 1) +
          entry("P1_Joystick", 1) + entry("P2_JoystickOrKey", 1) + entry("P2_Keyboard", 2) +
          entry("P2_Joystick", 2);
  for (int i = 0; i < deliveredClassCount; i++)
    text += classGroup(deliveredClasses[i], classValues[i]);
  return text;
}
