/*
 * Builds the match set-up window and the enemy-class window, and keeps the player count, enemy
 * count and ship tabs consistent. openMatchSetup creates spin field 61 for players, spin field 66
 * for enemies and panel 64 with one tab. onPlayerCountChanged rebuilds the tabs whenever 61
 * changes. openEnemyConfig shows one class list per enemy, and storeEnemyChoices copies those
 * picks into enemyClassChoice, where enemy j is stored at index j.
 */
#include "menu/setup.h"

#include <algorithm>
#include <string>

#include "menu/ship_panel.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

constexpr int maxEnemies = 5;
// The LAN state message carries ships 0, 2, 3 and 4 only.
constexpr int maxHostEnemies = 3;

void countField(int frameNumber, int field, int x, const std::string& title, int maximum) {
  frame(frameNumber, x, 240, 90, 45, title);
  spinField(field, x + 5, 255, 80, 25, 1, maximum);
  setState(field, 1);
  setControlFont(field, fontSmall);
}

void classItems(int list) {
  for (const ShipClass& c : shipClasses) addItem(list, c.name);
}

// The choice stored for an enemy, or the first class when there is none.
int storedChoice(int enemy) {
  // Enemy i needs a size of at least i + 1. For example, a size of 3 holds enemies 1 and 2, and
  // enemy 3 falls back to class 0. A stored index outside shipClasses also falls back to 0.
  int last = static_cast<int>(enemyClassChoice.size()) - 1;
  if (last < enemy) return 0;
  int choice = enemyClassChoice[enemy];
  return choice >= 0 && choice < static_cast<int>(shipClasses.size()) ? choice : 0;
}

}  // namespace

void openMatchSetup(int kind) {
  const char* title = kind == 1 ? "Deathmatch" : kind == 2 ? "Überlebenskampf" : "Lan Server Erstellen";
  // Any kind other than 1 or 2 is treated as a LAN host.
  bool host = kind != 1 && kind != 2;
  if (!openWindow(1, 0, 0, 521, 330, title, windowCloseBox | windowCentred, 0)) return;

  // A host plays alone against at most three computer ships.
  countField(60, 61, 5, "Spieleranzahl", host ? 1 : 2);
  if (host) disable(61, 1);
  countField(65, 66, 100, "Gegneranzahl", host ? maxHostEnemies : maxEnemies);
  frame(62, 200, 240, 120, 45, "Schwierigkeit");
  comboBox(63, 205, 255, 110, 25);
  for (const char* item : {"Leicht", "Mittel", "Schwer"}) addItem(63, item);
  setState(63, 0);
  separator(67, 0, 290, 525, 4, separatorSunken);
  button(68, 370, 295, 145, 30, "Spiel Starten");
  button(69, 255, 295, 105, 30, "Abbrechen");
  button(70, 5, 295, 120, 30, "Gegner konfigurieren");
  panel(64, 5, 5, 510, 235);
  addPlayerTab(1);
}

void onPlayerCountChanged() {
  int players = std::clamp(getState(61), 1, 2);
  int enemies = getState(66);
  // With two players no computer enemy is needed; a lone player needs at least one. For example, 1
  // player with 0 enemies raises the enemy count to 1.
  int minimum = players == 2 ? 0 : 1;
  setAttribute(66, attributeMinimum, minimum);
  setState(66, std::max(enemies, minimum));

  // The tabs are rebuilt from scratch, so going from 2 players to 1 removes the second tab.
  // showShipValues then fills each new tab from its list's selection.
  clearItems(64);
  for (int p = 1; p <= players; p++) {
    addPlayerTab(p);
    showShipValues(p);
  }
}

void openEnemyConfig(int count) {
  // The clamp keeps the labels within 78 to 82 and the lists within 83 to 87, which
  // storeEnemyChoices reads.
  count = std::clamp(count, 0, maxEnemies);
  if (!openWindow(3, 0, 0, 120, count * 25 + 35, "Gegner Konfiguration", windowCentred, 1)) return;
  for (int i = 1; i <= count; i++) {
    // Rows are 25 pixels apart. With 3 enemies, the rows sit at 5, 30 and 55, the buttons at 80,
    // and the window is 110 high.
    int y = (i - 1) * 25 + 5;
    label(77 + i, 5, y, 10, 20, std::to_string(i));
    comboBox(82 + i, 20, y, 95, 20);
    classItems(82 + i);
    setState(82 + i, storedChoice(i));
  }
  button(72, 5, count * 25 + 5, 70, 25, "Abbrechen");
  button(71, 90, count * 25 + 5, 25, 25, "Ok");
}

void storeEnemyChoices() {
  // The count in force now, not the one the window was built for.
  int n = std::min(getState(66), maxEnemies);
  // Control 83 is the first enemy's list. Without it there is nothing to read, and the stored
  // choices stay unchanged.
  if (n <= 0 || !controlExists(83)) return;
  // Slot 0 is unused. An enemy whose list does not exist keeps class 0, and a negative selection
  // also becomes 0.
  enemyClassChoice.assign(n + 1, 0);
  for (int j = 1; j <= n; j++)
    if (controlExists(82 + j)) enemyClassChoice[j] = std::max(getState(82 + j), 0);
}
