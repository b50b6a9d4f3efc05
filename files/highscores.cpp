// Survival highscores: the name entry on the match screen, storing the
// result in the highscore file and the table window of the main menu.
#include "files/highscores.h"

#include <climits>

#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/store/prefs.h"
#include "platform/util/util.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

constexpr int highscoreWindow = 7;
constexpr int highscoreList = 104;
constexpr int okButton = 105;
constexpr int white = 0xFFFFFF;

void removeLastCharacter(std::string& text) {
  while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
  if (!text.empty()) text.pop_back();
}

// ASCII letters and the accented Latin-1 letters (so "jürgen" matches
// "JÜRGEN"); everything else stays as it is.
std::string upperCase(const std::string& text) {
  std::string out = text;
  for (size_t i = 0; i < out.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(out[i]);
    if (c >= 'a' && c <= 'z') {
      out[i] = static_cast<char>(c - 32);
    } else if (c == 0xC3 && i + 1 < out.size()) {
      unsigned char next = static_cast<unsigned char>(out[i + 1]);
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) out[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return out;
}

// The stored group whose name matches playerName, or "" with found false.
std::string knownGroup(bool& found) {
  found = false;
  const std::string wanted = upperCase(playerName);
  examineGroups();
  while (nextGroup()) {
    std::string name = groupName();
    if (upperCase(name) == wanted) {
      found = true;
      return name;
    }
  }
  return std::string();
}

// "]" would end the name's group header in the file ("[A]B]" reads back
// as "A"), and a control character could break its line.
std::string nameCharacters(const std::string& typed) {
  std::string kept;
  for (char c : typed)
    if (c != ']' && c != '\x7F' && static_cast<unsigned char>(c) >= 0x20) kept += c;
  return kept;
}

int classNumber(size_t ship) { return ship < ships.size() ? ships[ship].classIndex + 1 : 0; }

void drawNamePanel() {
  if (!beginDrawing()) return;
  setTextTransparent(1);
  setFont(fontSmall);
  fillRoundBox(690, 700, 300, 120, 10, 10, 0x000087);
  const std::string prompt = "Spielernamen eingeben:";
  drawText(840 - textWidth(prompt) / 2, 710, prompt, white);
  fillRoundBox(710, 740, 260, 30, 5, 5, white);
  drawText(720, 745, playerName, 0x000000);
  const std::string hint = "Weiter mit Enter-Taste";
  drawText(840 - textWidth(hint) / 2, 780, hint, white);
  endDrawing();
}

std::string className(int number) {
  if (number < 1 || number > static_cast<int>(shipClasses.size())) return std::string();
  return shipClasses[number - 1].name;
}

std::string difficultyText(int value) {
  if (value == 1) return "Einfach";
  if (value == 2) return "Mittel";
  if (value == 3) return "Schwer";
  return std::string();
}

// A first ship outside the class list leaves the cell empty; a second
// one outside it is left out.
std::string shipsText(int first, int second) {
  std::string text = className(first);
  if (text.empty()) return text;
  std::string other = second > 0 ? className(second) : std::string();
  if (!other.empty()) text += " + " + other;
  return text;
}

void addHighscoreRow() {
  std::string row = groupName();
  row += '\n' + shipsText(readInt("Schiff", 0), readInt("Schiff2", 0));
  row += '\n' + std::to_string(readInt("AnzahlGegner", 0));
  row += '\n' + difficultyText(readInt("Schwierigkeit", 0));
  row += '\n' + formatDate("%dd/%mm/%yyyy, %hh:%ii:%ss", readInt("Datum", 0));
  addItem(highscoreList, row);
}

}  // namespace

void enterHighscoreName() {
  pollKeyboard();
  playerName += nameCharacters(typedCharacters());
  if (keyReleased(scanCode::backspace)) removeLastCharacter(playerName);
  // An empty name would have no group of its own: Return waits for one.
  if (keyReleased(scanCode::enter) && !playerName.empty()) storeHighscore();
  drawNamePanel();
}

void storeHighscore() {
  highscorePending = 0;
  if (!openPrefs(highscoreFileName)) return;
  bool known = false;
  std::string group = knownGroup(known);
  selectGroup(known ? group : playerName);
  if (known && readInt("AnzahlGegner", 0) >= enemyCounter) {
    closePrefs();
    return;
  }
  // A one-player result over a two-player entry must not keep the old
  // second ship.
  bool oldSecondShip = known && readInt("Schiff2", 0) != 0;
  writeInt("Schiff", classNumber(0));
  if (localPlayers == 2)
    writeInt("Schiff2", classNumber(1));
  else if (oldSecondShip)
    writeInt("Schiff2", 0);
  writeInt("AnzahlGegner", enemyCounter);
  writeInt("Schwierigkeit", difficulty);
  // The store holds 32-bit values: good until 2038.
  int64_t moment = now();
  writeInt("Datum", static_cast<int>(moment > INT_MAX   ? INT_MAX
                                     : moment < INT_MIN ? INT_MIN
                                                        : moment));
  closePrefs();
}

void showHighscores() {
  if (!openWindow(highscoreWindow, 0, 0, 580, 300, "Überlebenskampf Highscores",
                  windowCloseBox | windowCentred, 0))
    return;
  columnList(highscoreList, 5, 5, 570, 260, "Name", 100);
  addColumn(highscoreList, 1, "Schiff(e)", 150);
  addColumn(highscoreList, 2, "Anzahl Gegner", 100);
  addColumn(highscoreList, 3, "Schwierigkeit", 80);
  addColumn(highscoreList, 4, "Datum", 136);
  button(okButton, 500, 270, 75, 25, "Ok");
  if (!openPrefs(highscoreFileName)) return;
  examineGroups();
  while (nextGroup()) addHighscoreRow();
  closePrefs();
}
