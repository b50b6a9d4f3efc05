// The ship data and settings file.
#pragma once
constexpr const char* dataFileName = "Kaperwind-SchiffDaten.ini";
void readSettings();
void writeSettings();
void readShipClasses();
void writeShipClasses();
