// The join-server window: connect to a LAN host as its client. While it
// is open it looks for hosts waiting on the network and puts the first
// one found under "Servername", unless the player has typed there.
#include "menu/join.h"

#include <string>

#include "lan/discovery.h"
#include "lan/messages.h"
#include "platform/network/network.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

constexpr int joinWindow = 6;
constexpr int hostField = 74;
constexpr int shipChoice = 76;
constexpr int searchTimer = 1;

// What the search last wrote into the field: anything else there was
// typed by the player and stays.
std::string filledIn;

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// When the host that filled the field falls silent, the next one found
// takes its place; when none answers any more, the last address stays.
void fillHostField() {
  std::string text = getText(hostField);
  if (!text.empty() && text != filledIn) return;
  std::string found = foundHostAddress();
  if (found.empty() || found == text) return;
  setText(hostField, found);
  filledIn = found;
}

}  // namespace

void openJoinDialog() {
  if (!openWindow(joinWindow, 0, 0, 150, 135, "Server Beitreten", windowCloseBox | windowCentred, 0))
    return;
  frame(73, 5, 5, 140, 45, "Servername");
  textField(hostField, 15, 20, 120, 20, "");
  frame(75, 5, 55, 140, 45, "Schiffauswahl");
  comboBox(shipChoice, 15, 70, 120, 20);
  for (const ShipClass& shipClass : shipClasses) addItem(shipChoice, shipClass.name);
  setState(shipChoice, 0);
  button(77, 70, 105, 75, 25, "Beitreten");
  filledIn.clear();
  startHostSearch();
  addWindowTimer(joinWindow, searchTimer, hostSearchTickMs);
}

void tendJoinDialog(int event, int window, int timer) {
  if (!windowExists(joinWindow)) {
    stopHostSearch();
    return;
  }
  if (event != eventTimer || window != joinWindow || timer != searchTimer) return;
  continueHostSearch();
  fillHostField();
}

// A new attempt replaces any earlier connection, so the old host does not
// keep a second client of ours. The ship choice does not travel.
void joinServer() {
  if (serverConnection != 0) closeConnection(serverConnection);
  serverConnection = connectTo(trimmed(getText(hostField)).c_str(), lanPort);
  if (serverConnection == 0) {
    messageBox("Fehler", "Konnte Server nicht finden", messageOk | messageIconError);
    return;
  }
  netRole = 2;
  localPlayers = 0;
  closeWindow(joinWindow);
}
