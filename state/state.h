// Every record, table and game variable of Kaperwind, defined once.
// All game code reads and writes these directly; resetGameState() puts
// them back to the state of a fresh start (tests call it first).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The window a match runs in (the menu windows are numbered 0 to 7 around it).
constexpr int matchWindow = 5;

// Playing field and colours shared by every part of the game.
constexpr int fieldWidth = 1680;
constexpr int fieldHeight = 1050;
constexpr int seaBlue = 0x0177FE;  // RGB(1, 119, 254)
constexpr double degToRad = 0.017453292519943295;
constexpr double radToDeg = 57.29577951308232;

struct Ship {
  double x, y;          // top-left corner of the 150 x 150 picture
  double speed;         // pixels per frame along heading
  double heading;       // degrees, 1..360 after every motion step
  float targetBearing;  // computer ships: bearing to their target
  float health;
  int8_t sunk;
  float loadedLeft, loadedRight;
  float cooldownLeft, cooldownRight;
  int32_t keyForward, keyBrake, keyLeft, keyRight, keyFireLeft, keyFireRight;
  float circle1X, circle1Y, circle2X, circle2Y, circle3X, circle3Y;
  int32_t classIndex;
  int burnSprite;  // transformable sprite handle shown while burning
  int32_t burnTimer;
  int32_t sinkCounter;
  int shipPicture;  // plain sprite handle
  int shipSprite;   // transformable sprite handle
  int burnSpriteA, burnSpriteB;
  int8_t wantFireLeft, wantFireRight;
  int8_t holdLeft, holdRight;
  int8_t controlKind;    // 1 keyboard, 2 joystick, other: none
  int8_t joystickIndex;  // 0-based
};

struct Shot {
  double x, y;
  double startX, startY;
  double speed;
  double heading;
  int32_t travelled;
  int8_t owner;
};

struct Effect {
  int32_t x, y;
  int32_t life;
};

struct ShipClass {
  std::string name;
  float Beschleunigung;
  float Topspeed;
  float Health;
  float Schusstempo;
  float Kanonenanzahl;
  float Nachladezeit;
  float Schaden;
  float Manövrierbarkeit;
  int32_t Reichweite;
};

struct SeaCell {
  int32_t frame;
};

constexpr int seaColumns = 7;
constexpr int seaRows = 5;

// Tables and lists.
extern std::vector<Ship> ships;
extern std::vector<Shot> shots;
extern std::vector<Effect> waterEffects;
extern std::vector<Effect> hitEffects;
extern std::vector<ShipClass> shipClasses;
extern std::vector<int32_t> enemyClassChoice;
extern SeaCell seaCells[seaColumns][seaRows];

// Game variables.
extern int32_t gameMode;    // 1 Deathmatch, 2 survival
extern int32_t difficulty;  // 1 Leicht, 2 Mittel, 3 Schwer
extern int32_t enemyCounter;
extern int32_t highscorePending;
extern int32_t matchOver;
extern int32_t countdown;
extern int32_t p1Device, p1KeySet, p1Joystick;
extern int32_t p2Device, p2KeySet, p2Joystick;
extern int8_t soundVolume;
extern int8_t localPlayers;
extern int8_t netRole;  // 0 local, 1 LAN server, 2 LAN client
extern int serverConnection;
extern int clientConnection;
extern int8_t clientConnected;
extern int8_t loopState;  // 0 run, 1 leave, 2 restart
// 1 once a set-up or the server's ship list asks the menu loop for a match.
extern int8_t matchRequested;
extern std::string playerName;
extern int8_t soundAvailable;
extern int8_t networkAvailable;
extern int fontSmall, fontLarge, fontHuge;
extern int menuPicture;

// Match graphics (plain sprite handles and transformable sprite handles).
extern int explo1Picture, explo2Picture;
extern int shotPicture, circlePicture;
extern int flamePicture, flameSprite;
extern int debrisPicture1, debrisPicture2, debrisSprite1, debrisSprite2;
extern int waterPicture1, waterPicture2, waterSprite1, waterSprite2;

// Number of the sound of a cannon shot and of a hit.
constexpr int shotSound = 2;
constexpr int hitSound = 1;

// Zero every variable and handle, and create the tables as start-up does:
// one zeroed ship, no shots or effects, one enemy choice, no classes and
// the sea showing frame 0.
void resetGameState();

// The class of a ship, or nullptr when its index lies outside the list
// (such a ship is left alone rather than read out of bounds); the same by
// the ship's index, nullptr for a ship that is not in the table.
const ShipClass* classOf(const Ship& ship);
const ShipClass* classOfShip(int index);

// Index of the first ship that is not on the human side.
inline int humanSideCount() { return localPlayers + netRole; }
