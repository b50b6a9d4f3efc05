/*
 * Builds the per-player ship tabs of the set-up panel and the ship editor, and moves the nine
 * values of a ship class between shipClasses and their text controls. Each view has a class list
 * (19, 40 or 107) whose selection picks the class. showShipValues writes that class's values as
 * text, and editShipAttribute parses one edited editor field back into the selected class. Player
 * 2's controls use player 1's numbers plus 21, and the lookup tables below depend on that.
 */
#include "menu/ship_panel.h"

#include <cstdint>
#include <string>

#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

constexpr int rowCount = 9;
const char* const rowLabels[rowCount] = {
    "Beschleunigung:", "Health:",  "Schiesstempo:", "Topspeed:",        "Anzahl Kanonen:",
    "Schaden:",        "Wendigkeit:", "Nachladezeit:", "Schussreichweite:"};
// Player 1's value labels 30 to 38 in creation order, and their rows.
const int rowOfValueLabel[rowCount] = {0, 1, 2, 6, 3, 4, 5, 7, 8};
// This is the inverse of rowOfValueLabel: label 30 + i shows row rowOfValueLabel[i]. For example,
// index 4 maps to row 3 (Topspeed), so row 3 is shown by label 34.
const int valueLabelOfRow[rowCount] = {30, 31, 32, 34, 35, 36, 33, 37, 38};

constexpr int editorList = 107;
// Editor text fields 118 to 126 hold rows 0 to 8 in order, so a field number minus this constant
// gives its row.
constexpr int editorFirstField = 118;

std::string rowText(const ShipClass& c, int row) {
  // Health and cannon count are stored as float but shown whole via roundEven. Range is an int,
  // and the other values show three decimals.
  switch (row) {
    case 0: return formatFloat(c.Beschleunigung, 3);
    case 1: return std::to_string(roundEven(c.Health));
    case 2: return formatFloat(c.Schusstempo, 3);
    case 3: return formatFloat(c.Topspeed, 3);
    case 4: return std::to_string(roundEven(c.Kanonenanzahl));
    case 5: return formatFloat(c.Schaden, 3);
    case 6: return formatFloat(c.Manövrierbarkeit, 3);
    case 7: return formatFloat(c.Nachladezeit, 3);
    default: return std::to_string(c.Reichweite);
  }
}

// Read as the data file reads them, so that a value beyond a range
// saturates here too instead of wrapping or becoming infinite.
void storeRow(ShipClass& c, int row, const std::string& text) {
  // Both readings are taken for every row, and the switch keeps the one that matches the row's
  // field type.
  float decimal = saturatedFloat(parseFloat(text));
  int whole = saturatedInt(parseInt(text));
  switch (row) {
    case 0: c.Beschleunigung = decimal; break;
    case 1: c.Health = static_cast<float>(whole); break;
    case 2: c.Schusstempo = decimal; break;
    case 3: c.Topspeed = decimal; break;
    case 4: c.Kanonenanzahl = static_cast<float>(whole); break;
    case 5: c.Schaden = decimal; break;
    case 6: c.Manövrierbarkeit = decimal; break;
    case 7: c.Nachladezeit = decimal; break;
    default: c.Reichweite = whole; break;
  }
}

// The class a list selects; none for an empty list or no selection.
ShipClass* selectedClass(int list) {
  int selection = getState(list);
  // With no valid class, callers show empty text or leave every class unchanged.
  if (selection < 0 || selection >= static_cast<int>(shipClasses.size())) return nullptr;
  return &shipClasses[selection];
}

void classList(int list, int x, int y) {
  listView(list, x, y, 150, 177);
  for (const ShipClass& c : shipClasses) addItem(list, c.name);
  // The first item is selected only when a class exists, so an empty table selects nothing.
  if (!shipClasses.empty()) setState(list, 0);
}

void firstPicture(int box, int x, int y) {
  imageBox(box, x, y, 150, 150, -1, imageBorderSunken);
  if (!shipClasses.empty()) setState(box, imageHandle(1));
}

}  // namespace

void addPlayerTab(int player) {
  // b shifts all of player 2's controls by 21: list 19 becomes 40, and value labels 30 to 38
  // become 51 to 59.
  int b = player == 2 ? 21 : 0;
  addItem(64, "Spieler " + std::to_string(player));
  frame(b + 18, 3, 3, 495, 200, "Schiffsauswahl");
  classList(b + 19, 8, 18);
  firstPicture(b + 20, 163, 18);
  for (int r = 0; r < rowCount; r++) label(b + 21 + r, 323, 18 + 20 * r, 90, 15, rowLabels[r]);
  // Value labels are created in the order 30 to 38, but each is placed at the y of row
  // rowOfValueLabel[i], so it lines up with that row's name label.
  for (int i = 0; i < rowCount; i++) label(b + 30 + i, 423, 18 + 20 * rowOfValueLabel[i], 70, 15, "");
  endContainer();
}

void showShipValues(int target) {
  if (target < 0 || target > 2) return;
  // Target 0 is the editor, and 1 and 2 are the players' tabs. Any other target is ignored.
  int list = target == 0 ? editorList : target == 1 ? 19 : 40;
  const ShipClass* c = selectedClass(list);
  for (int r = 0; r < rowCount; r++) {
    // Example: target 2, row 3 gives label 34 + 21 = 55. Target 0, row 3 gives field 121.
    int control = target == 0 ? editorFirstField + r : valueLabelOfRow[r] + (target == 2 ? 21 : 0);
    setText(control, c ? rowText(*c, r) : "");
  }
}

void openShipEditor() {
  if (!openWindow(2, 0, 0, 510, 250, "Schiffseditor", windowCloseBox | windowCentred, 0)) return;
  frame(106, 5, 5, 500, 200, "Schiff auswählen");
  classList(editorList, 10, 20);
  firstPicture(108, 165, 20);
  for (int r = 0; r < rowCount; r++) label(109 + r, 325, 20 + 20 * r, 90, 15, rowLabels[r]);
  for (int r = 0; r < rowCount; r++) textField(editorFirstField + r, 425, 20 + 20 * r, 70, 15, "");
  separator(128, -5, 210, 545, 4, separatorSunken);
  button(127, 385, 215, 120, 30, "Speichern");
  button(129, 280, 215, 90, 30, "Abbrechen");
}

void editShipAttribute(int field) {
  // Only editor fields 118 to 126 are accepted; any other number changes nothing.
  int row = field - editorFirstField;
  if (row < 0 || row >= rowCount) return;
  ShipClass* c = selectedClass(editorList);
  if (c) storeRow(*c, row, getText(field));
}
