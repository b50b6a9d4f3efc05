/*
 * Builds the settings window with a volume slider and one control row for each of two players, and
 * lets each player use only the list that fits the chosen device. openSettings creates the option
 * buttons and lists that applySelectorRule later reads, so the window must be open before the rule
 * is applied.
 */
#include "menu/settings.h"

#include "platform/windows/windows.h"

namespace {

// One player's row: keyboard or joystick, then the key set and joystick lists.
void playerControls(int name, int nameY, int keyboard, int keySets, int y, const char* title) {
  // Numbering within a row: keyboard and keyboard + 1 are the two option buttons, keySets the
  // key-set list and keySets + 1 the joystick list. selectorsFor relies on these offsets.
  label(name, 10, nameY, 50, 20, title);
  optionButton(keyboard, 60, y, 55, 20, "Tastatur");
  optionButton(keyboard + 1, 60, y + 20, 55, 20, "Joystick");
  comboBox(keySets, 120, y, 85, 20);
  addItem(keySets, "W,S,A,D");
  addItem(keySets, "Pfeiltasten");
  comboBox(keySets + 1, 120, y + 20, 85, 20);
  addItem(keySets + 1, "Joystick 1");
  addItem(keySets + 1, "Joystick 2");
}

// Only the list that matters for the player's device can be used.
void selectorsFor(int joystickOption, int keySets) {
  // Example: if player 1 picks the joystick, option 97 has state 1, so key-set list 100 is
  // disabled and joystick list 101 is enabled.
  int joystick = getState(joystickOption) == 1 ? 1 : 0;
  disable(keySets, joystick);
  disable(keySets + 1, 1 - joystick);
}

}  // namespace

void openSettings() {
  if (!openWindow(4, 0, 0, 220, 220, "Einstellungen", windowCloseBox | windowCentred, 0)) return;
  frame(88, 5, 5, 210, 50, "Lautstärke");
  trackBar(89, 10, 20, 200, 25, 0, 100);
  separator(93, 10, 124, 200, 1, separatorThin);
  frame(92, 5, 65, 210, 120, "Steuerung");
  playerControls(94, 93, 96, 100, 80, "Spieler 1:");
  playerControls(95, 147, 98, 102, 135, "Spieler 2:");
  button(91, 5, 190, 80, 25, "Abbrechen");
  button(90, 115, 190, 100, 25, "Speichern");
  // Buttons 96 and 98 are the keyboard options of players 1 and 2, so both players start on the
  // keyboard.
  setState(96, 1);
  setState(98, 1);
}

void applySelectorRule() {
  // Buttons 97 and 99 are the joystick options (keyboard + 1) of the two players, and lists 100
  // and 102 are their key-set lists.
  selectorsFor(97, 100);
  selectorsFor(99, 102);
}
