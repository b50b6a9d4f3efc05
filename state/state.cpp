/*
 * Holds the game's shared tables and settings: ships, shots, effects, ship classes, the sea cells,
 * the player and network settings, and the font and sprite handles. resetGameState zeroes all of
 * them. classOf and classOfShip turn an index into a class pointer, or null when the index is out
 * of range.
 */
#include "state/state.h"

std::vector<Ship> ships;
std::vector<Shot> shots;
std::vector<Effect> waterEffects;
std::vector<Effect> hitEffects;
std::vector<ShipClass> shipClasses;
std::vector<int32_t> enemyClassChoice;
SeaCell seaCells[seaColumns][seaRows];

int32_t gameMode, difficulty, enemyCounter, highscorePending, matchOver, countdown;
int32_t p1Device, p1KeySet, p1Joystick, p2Device, p2KeySet, p2Joystick;
int8_t soundVolume, localPlayers, netRole;
int serverConnection, clientConnection;
int8_t clientConnected, loopState, matchRequested;
std::string playerName;
int8_t soundAvailable, networkAvailable;
int fontSmall, fontLarge, fontHuge, menuPicture;

int explo1Picture, explo2Picture, shotPicture, circlePicture, flamePicture, flameSprite;
int debrisPicture1, debrisPicture2, debrisSprite1, debrisSprite2;
int waterPicture1, waterPicture2, waterSprite1, waterSprite2;

void resetGameState() {
  gameMode = difficulty = enemyCounter = highscorePending = matchOver = countdown = 0;
  p1Device = p1KeySet = p1Joystick = p2Device = p2KeySet = p2Joystick = 0;
  soundVolume = localPlayers = netRole = 0;
  serverConnection = clientConnection = 0;
  clientConnected = loopState = matchRequested = 0;
  playerName.clear();
  soundAvailable = networkAvailable = 0;
  fontSmall = fontLarge = fontHuge = menuPicture = 0;
  explo1Picture = explo2Picture = shotPicture = circlePicture = flamePicture = flameSprite = 0;
  debrisPicture1 = debrisPicture2 = debrisSprite1 = debrisSprite2 = 0;
  waterPicture1 = waterPicture2 = waterSprite1 = waterSprite2 = 0;

  // Reset leaves exactly one default ship rather than an empty table, so ships[0] stays a valid
  // index.
  ships.assign(1, Ship{});
  shots.clear();
  enemyClassChoice.assign(1, 0);
  shipClasses.clear();
  hitEffects.clear();
  waterEffects.clear();
  for (auto& column : seaCells)
    for (auto& cell : column) cell.frame = 0;
}

const ShipClass* classOf(const Ship& ship) {
  // Reset clears the class table, so every ship has no class until classes are loaded again.
  // Callers then skip or leave out that ship's actions.
  if (ship.classIndex < 0 || ship.classIndex >= static_cast<int>(shipClasses.size())) return nullptr;
  return &shipClasses[ship.classIndex];
}

const ShipClass* classOfShip(int index) {
  if (index < 0 || index >= static_cast<int>(ships.size())) return nullptr;
  return classOf(ships[index]);
}
