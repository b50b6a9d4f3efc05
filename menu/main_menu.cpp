/*
 * Builds the main window, whose three stacked pages hold the menu buttons, and routes each control
 * id to its action. The match set-ups end in startMatch: buildShipTable fills the ship table from
 * the set-up window's controls and chooses the network role, and matchRequested then hands the
 * match to the menu loop. Helpers clamp class numbers taken from lists or stored choices into the
 * current class list.
 */
#include "menu/main_menu.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "files/highscores.h"
#include "files/ship_data.h"
#include "menu/join.h"
#include "menu/settings.h"
#include "menu/setup.h"
#include "menu/ship_panel.h"
#include "platform/network/network.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

constexpr int buildNumber = 18;
constexpr int lanPort = 6700;
const char* const hostSetupTitle = "Lan Server Erstellen";

// The three pages of the main window lie on top of each other.
void showPage(int page) {
  // Each of the containers 6, 7 and 13 is hidden unless it is the page asked for, so exactly one
  // page shows.
  for (int p : {6, 7, 13}) hide(p, p == page ? 0 : 1);
}

// An image box of a class list follows the list's selection.
void showSelectedPicture(int list, int box) {
  int selection = getState(list);
  // An empty selection (-1) clears the box. Otherwise class k shows image k + 1, because image 0
  // is the menu picture.
  setState(box, selection >= 0 ? imageHandle(selection + 1) : -1);
}

void openQuickSetup(int kind) {
  openMatchSetup(kind);
  // Kind 2 locks controls 66 and 70 and fixes 66 at 1. Kind 0 leaves gameMode alone, and
  // buildShipTable sets it for a host.
  if (kind == 2) {
    disable(66, 1);
    disable(70, 1);
    setState(66, 1);
  }
  readShipClasses();
  showShipValues(1);
  if (kind == 2) enemyCounter = 0;
  if (kind != 0) gameMode = kind;
}

// A class number that may come from an older list or an empty selection.
bool validClass(int classIndex) {
  return classIndex >= 0 && classIndex < static_cast<int>(shipClasses.size());
}

int listClass(int list) {
  int selection = getState(list);
  // With no selection (-1) or a stale number, class 0 is used.
  return validClass(selection) ? selection : 0;
}

int enemyClass(int enemy) {
  int last = static_cast<int>(shipClasses.size()) - 1;
  // A stored choice is used only when it exists for this enemy number and still names a class.
  // Otherwise randomInt picks, and startMatch has already ensured at least one class, so last is
  // at least 0.
  if (static_cast<int>(enemyClassChoice.size()) - 1 >= enemy && validClass(enemyClassChoice[enemy]))
    return enemyClassChoice[enemy];
  return randomInt(last);
}

// A new host match waits for a client of its own, even after a LAN game.
void startHosting() {
  // The old client is closed before the fields are reset, so it is not left connected while a new
  // client is awaited.
  if (clientConnection != 0) closeConnection(clientConnection);
  clientConnection = 0;
  clientConnected = 0;
  openServer(lanPort);
}

}  // namespace

void buildMainMenu() {
  std::string title = "Kaperwind 2 - Build " + std::to_string(buildNumber);
  // If this fails, nothing is built, and startMenu then ends the loop because window 0 does not
  // exist.
  if (!openWindow(0, 0, 0, 405, 180, title, windowCloseBox | windowCentred, noOwner)) return;
  imageBox(0, 0, 0, 250, 181, imageHandle(menuPicture));

  container(6, 250, 0, 155, 180);
  button(1, 4, 144, 145, 30, "Beenden");
  button(2, 4, 109, 145, 30, "Einstellungen");
  button(3, 4, 74, 145, 30, "Schiff-Editor");
  button(4, 4, 39, 145, 30, " Lan Game");
  button(5, 4, 4, 145, 30, "Schnelles Spiel");
  endContainer();

  container(7, 250, 0, 155, 180);
  label(8, 4, 4, 145, 15, "Schnelles Spiel", labelCentred);
  button(9, 4, 24, 145, 30, "Deathmatch");
  button(10, 4, 59, 145, 30, "Überlebenskampf");
  button(11, 4, 94, 145, 30, "Überlebenskampf Highscores");
  button(12, 4, 144, 145, 30, "Zurück");
  endContainer();

  container(13, 250, 0, 155, 180);
  label(14, 4, 4, 145, 15, "Lan-Game", labelCentred);
  button(15, 4, 144, 145, 30, "Zurück");
  button(16, 4, 24, 145, 30, "Server Erstellen");
  button(17, 4, 59, 145, 30, "Server Beitreten");
  endContainer();

  // Only page 6, with the top-level buttons, shows at first.
  hide(7, 1);
  hide(13, 1);
  for (int c : {6, 7, 13, 8, 14}) setColour(c, colourBack, 0x000000);
  for (int c : {8, 14}) setColour(c, colourFront, 0xFFFFFF);
}

void dispatchControl(int control, int type) {
  // Controls 61 and 118 to 126 act only on a value change, not on other event types.
  bool changed = type == eventTypeChange;
  switch (control) {
    case 1: loopState = 1; break;
    case 2: openSettings(); readSettings(); break;
    case 3: openShipEditor(); readShipClasses(); showShipValues(0); break;
    case 4: showPage(13); break;
    case 5: showPage(7); break;
    case 9: openQuickSetup(1); break;
    case 10: openQuickSetup(2); break;
    case 11: showHighscores(); break;
    case 12: showPage(6); break;
    case 15: showPage(6); break;
    case 16: openQuickSetup(0); break;
    case 17: openJoinDialog(); break;
    case 19: showSelectedPicture(19, 20); showShipValues(1); break;
    case 40: showSelectedPicture(40, 41); showShipValues(2); break;
    case 61: if (changed) onPlayerCountChanged(); break;
    case 68: startMatch(); break;
    case 69: closeWindow(1); break;
    case 70: openEnemyConfig(static_cast<uint8_t>(getState(66))); break;
    case 71: storeEnemyChoices(); closeWindow(3); break;
    case 72: closeWindow(3); break;
    case 77: joinServer(); break;
    case 90: writeSettings(); closeWindow(4); break;
    case 91: closeWindow(4); break;
    case 105: closeWindow(7); break;
    case 107: showSelectedPicture(107, 108); showShipValues(0); break;
    case 127: writeShipClasses(); closeWindow(2); break;
    case 129: closeWindow(2); break;
    default:
      // The ship editor's attribute controls share one handler that takes the control number.
      if (control >= 118 && control <= 126 && changed) editShipAttribute(control);
      break;
  }
}

void buildShipTable() {
  // The set-up counts as a LAN host only when window 1 carries exactly this title.
  int host = windowTitle(1) == hostSetupTitle ? 1 : 0;
  int players = std::clamp(countItems(64), 1, 2);
  int enemies = std::clamp(getState(66), 0, 5);

  // Slot 0 is the first player, then the second player or the host's remote client, then the
  // enemies. For example, 1 player, a host and 3 enemies give 5 ships: client at 1, enemy k at k +
  // 1.
  ships.assign(players + host + enemies, Ship{});
  ships[0].classIndex = listClass(19);
  if (players == 2) ships[1].classIndex = listClass(40);
  localPlayers = static_cast<int8_t>(players);
  // An empty difficulty list (-1) still yields difficulty 1.
  difficulty = std::max(getState(63), 0) + 1;
  for (int k = 1; k <= enemies; k++) ships[players + host + k - 1].classIndex = enemyClass(k);

  if (host == 1) {
    startHosting();
    netRole = 1;
    gameMode = 1;  // a LAN game is always a Deathmatch
  } else {
    netRole = 0;
  }
}

void startMatch() {
  // Every class lookup below needs at least one class.
  if (shipClasses.empty()) {
    messageBox("Fehler", "Keine Schiffsklassen gefunden: Kaperwind-SchiffDaten.ini fehlt oder ist leer.",
               messageOk | messageIconError);
    return;
  }
  buildShipTable();
  closeWindow(1);
  // The match starts only on the menu loop's next check, after window 1 is closed.
  matchRequested = 1;  // the menu loop runs it
}
