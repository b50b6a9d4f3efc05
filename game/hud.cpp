/*
 * Draws labels and bars over each ship afloat and decides the text that ends a match: Deathmatch
 * names a winner, Survival counts enemies and brings the enemy back. drawHud clears the result,
 * then one pass over the ships draws bars and finds whether each side still has a ship whose
 * sinkCounter is above 0. The mode's routine then sets the result, and any non-empty result sets
 * matchOver. The text stays readable through lastHudResult until the next drawHud.
 */
#include "game/hud.h"

#include "game/assets.h"
#include "platform/screen/drawing.h"
#include "platform/util/util.h"
#include "sim/enemies.h"
#include "state/state.h"

namespace {

constexpr int white = 0xFFFFFF;
constexpr int green = 0x00FF00;
constexpr int red = 0xFF0000;
constexpr int darkGrey = 0x2C2C36;  // RGB(44, 44, 54)

std::string result;

std::string difficultyText() {
  switch (difficulty) {
    case 1: return "Leicht";
    case 2: return "Mittel";
    case 3: return "Schwer";
    default: return "";
  }
}

std::string labelOf(int i) {
  if (i < humanSideCount()) return "Spieler " + std::to_string(i + 1);
  // With localPlayers 2, ship 3 on the computer side at difficulty 2 reads "CPU 2 - Mittel"; a
  // difficulty outside 1 to 3 leaves nothing after the dash.
  return "CPU " + std::to_string(i - localPlayers + 1) + " - " + difficultyText();
}

// Width of a bar for amount out of full over length pixels; empty when the
// class gives no sensible full value or nothing is left.
float barWidth(float amount, float full, float length) {
  // The negated test also turns NaN into an empty bar. Example: 60 of 120 over 73 pixels gives
  // 36.5; negative amounts clamp to 0.
  if (!(full > 0)) return 0;
  float w = amount * (length / full);
  return w > 0 ? w : 0;
}

// A side's full load is half the class's cannons. The left cannon bar grows leftwards: at full
// width 35 it starts at x + 38, at 0 at x + 73; the right bar always starts at x + 76.
void drawShipBars(int i) {
  const Ship& ship = ships[i];
  const ShipClass* cls = classOf(ship);
  if (cls == nullptr) return;  // a ship of an unknown class has nothing to show
  float health = cls->Health;
  float halfCannons = cls->Kanonenanzahl / 2;
  double x = ship.x, y = ship.y;
  setTextTransparent(1);
  drawText(roundEven(x + 37), roundEven(y - 33), labelOf(i));
  fillRoundBox(roundEven(x + 37), roundEven(y - 18), 75, 15, 4, 4, white);
  float hw = barWidth(ship.health, health, 73);
  fillRoundBox(roundEven(x + 38), roundEven(y - 17), roundEven(hw), 13, 3, 3, green);
  fillRoundBox(roundEven(x + 37), roundEven(y), 75, 9, 4, 4, white);
  float lw = barWidth(ship.loadedLeft, halfCannons, 35);
  fillRoundBox(roundEven(x + (35 - lw) + 38), roundEven(y + 1), roundEven(lw), 7, 4, 4, red);
  float rw = barWidth(ship.loadedRight, halfCannons, 35);
  fillRoundBox(roundEven(x + 76), roundEven(y + 1), roundEven(rw), 7, 4, 4, red);
}

// Two local players with exactly two ships are judged by their own sinkCounters; otherwise by the
// side flags. With no side gone the result stays empty, and fewer than two ships are never
// decided.
void decideDeathmatch(bool playersGone, bool enemiesGone) {
  if (localPlayers == 2 && ships.size() == 2) {
    bool first = ships[0].sinkCounter < 1, second = ships[1].sinkCounter < 1;
    if (first && second) result = "Double Kill!";
    else if (second) result = "Player 1 Wins!";
    else if (first) result = "Player 2 Wins!";
  } else if (ships.size() >= 2) {
    if (playersGone && enemiesGone) result = "Double Kill!";
    else if (enemiesGone) result = "You Win!";
    else if (playersGone) result = "You Lose!";
  }
  if (!result.empty()) matchOver = 1;
}

// The survival enemy is ship number localPlayers; its picture is reloaded for its possibly new
// class, and sinkCounter 100 puts it back in play so the next drawHud counts its side as present.
void respawnEnemy() {
  int e = localPlayers;
  if (e < 0 || e >= static_cast<int>(ships.size())) return;
  countdown = 3;
  spawnAtEdge(e);
  enemyCounter += 1;
  loadShipPicture(e);
  Ship& ship = ships[e];
  if (const ShipClass* cls = classOf(ship)) {
    ship.health = cls->Health;
    ship.loadedLeft = ship.loadedRight = cls->Kanonenanzahl / 2;
  }
  ship.burnSprite = ship.burnSpriteA;
  ship.sinkCounter = 100;
  ship.speed = 0;
  ship.sunk = 0;
}

// The counter is rebuilt after a respawn, since respawnEnemy raises enemyCounter, so the final
// line under the centre shows the updated count.
void runSurvival(bool playersGone, bool enemiesGone) {
  std::string counter = "Enemy Counter: " + std::to_string(enemyCounter);
  setFont(fontSmall);
  drawText(0, 0, counter);
  if (enemiesGone) respawnEnemy();
  setFont(fontLarge);
  if (!playersGone) return;
  matchOver = 1;
  result = "You were killed!";
  counter = "Enemy Counter: " + std::to_string(enemyCounter);
  drawText(840 - textWidth(counter) / 2, 525 + textHeight(counter) / 2, counter);
}

}  // namespace

const std::string& lastHudResult() { return result; }

// When drawing cannot begin the result stays empty and matchOver is left as it was.
void drawHud() {
  result.clear();
  if (!beginDrawing()) return;
  bool playersGone = true, enemiesGone = true;
  for (int i = 0; i < static_cast<int>(ships.size()); i++) {
    const Ship& ship = ships[i];
    // A ship keeps its side in play while sinkCounter is above 0, even once sunk is set and its
    // bars are no longer drawn.
    if (ship.sinkCounter > 0) (i < humanSideCount() ? playersGone : enemiesGone) = false;
    if (ship.sunk != 0) continue;
    drawShipBars(i);
  }
  setFrontColour(darkGrey);
  setTextTransparent(1);
  if (gameMode == 1) decideDeathmatch(playersGone, enemiesGone);
  if (gameMode == 2) runSurvival(playersGone, enemiesGone);
  setFont(fontLarge);
  if (matchOver != 0 && !result.empty())
    drawText(840 - textWidth(result) / 2, 525 - textHeight(result) / 2, result);
  endDrawing();
}
