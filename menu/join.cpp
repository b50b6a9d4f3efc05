// The join-server window: connect to a LAN host as its client.
#include "menu/join.h"

#include <string>

#include "game/state.h"
#include "lan/messages.h"
#include "platform/network.h"
#include "platform/windows.h"

namespace {

constexpr int joinWindow = 6;
constexpr int hostField = 74;
constexpr int shipChoice = 76;

std::string trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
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
