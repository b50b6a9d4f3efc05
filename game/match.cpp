#include "game/match.h"

#include <string>

#include "files/highscores.h"
#include "game/assets.h"
#include "game/hud.h"
#include "lan/discovery.h"
#include "lan/lan.h"
#include "platform/input/input.h"
#include "platform/screen/drawing.h"
#include "platform/screen/screen.h"
#include "platform/windows/windows.h"
#include "sim/cannons.h"
#include "sim/controls.h"
#include "sim/effects.h"
#include "sim/enemies.h"
#include "sim/ships.h"
#include "state/state.h"

namespace {
constexpr int countdownTimer = 280;
constexpr int countdownColour = 0x000087;
constexpr int white = 0xFFFFFF;
const char* const waitingText = "Warten auf Spieler";

// Dots of the waiting screen; kept across several waits of one match.
int waitingDotCounter = 0;

bool askQuestion(const char* question) {
  releaseMouse(1);
  bool yes = messageBox("Kaperwind", question, messageYesNo | messageIconQuestion) == messageYes;
  if (!yes) releaseMouse(0);
  return yes;
}

// Taken without waiting: the frame's own pacing does the waiting, and
// every millisecond slept here is one less for drawing on a large desktop.
void takeMatchEvents() {
  for (int kind = pollEvent(); kind != eventNone; kind = pollEvent()) {
    if (kind == eventTimer && eventTimerNumber() == countdownTimer && countdown > 0) countdown--;
  }
}

// Escape asks to leave, Space to restart; a restart wins when both are Yes.
void askMatchQuestions() {
  if (!pollKeyboard()) return;
  if (keyReleased(scanCode::escape) && askQuestion("Zum Hauptmenu?")) loopState = 1;
  if (keyReleased(scanCode::space) && askQuestion("Neustart?")) loopState = 2;
}

void moveAllShips() {
  for (int i = 0; i < static_cast<int>(ships.size()); i++) {
    moveShip(i);
    if (ships[i].speed > 0.05 && ships[i].sinkCounter > 1) spawnWake(i);
  }
}

void exchangeLanState() {
  if (netRole == 1) {
    if (clientConnected == 1) sendServerState();
    pollLanServer();
  } else if (netRole == 2) {
    if (serverConnection != 0) sendClientShip();
    pollLanClient();
  }
}

void drawCountdown() {
  if (countdown <= 0 || !beginDrawing()) return;
  setTextTransparent(1);
  setFont(fontHuge);
  int w = textWidth("1");
  int h = textHeight("1");
  drawText(840 - w / 2, 525 - h / 2, std::to_string(countdown), countdownColour);
  endDrawing();
}

void drawWaitingText() {
  setFont(fontLarge);
  setTextTransparent(1);
  waitingDotCounter = waitingDotCounter >= 75 ? 0 : waitingDotCounter + 1;
  std::string dots(waitingDotCounter / 20, '.');
  fillBox(840, 475, 1000, 200, seaBlue);
  int x = 840 - textWidth(waitingText) / 2;
  int y = 525 - textHeight("W") / 2;
  drawText(x, y, waitingText + dots, white);
}

// A LAN server waits here for its client; nothing of the match moves.
// The server is polled and the frame presented even when drawing cannot
// start, so the wait can always end. Meanwhile players looking for a host
// find this one.
void runWaitingScreen() {
  openHostAnswers();
  while (clientConnected == 0 && loopState == 0) {
    pollEvent();  // discarded: the countdown does not run while waiting
    bool drawing = beginDrawing() != 0;
    if (drawing) drawWaitingText();
    if (pollKeyboard() && keyReleased(scanCode::escape) && askQuestion("Zum Hauptmenu?"))
      loopState = 1;
    if (drawing) endDrawing();
    pollLanServer();
    answerHostSearches();
    presentFrame();
  }
  closeHostAnswers();
}

// The first desktop is the primary monitor, wherever it lies among the
// others: the match covers it alone, never the union of all monitors.
void openMatchWindow() {
  int x = 0, y = 0, w = desktopWidth(), h = desktopHeight();
  primaryMonitor(x, y, w, h);
  openWindow(matchWindow, x, y, w, h, "Kaperwind", windowBorderless | windowGame, noOwner);
}

}  // namespace

void openMatch() {
  openMatchWindow();
  openGameScreen(matchWindow, fieldWidth, fieldHeight);
  loadSeaFrames();
  loadMatchGraphics();
  addWindowTimer(matchWindow, countdownTimer, 1000);
  countdown = 3;
  highscorePending = 1;
  waitingDotCounter = 0;
  prepareShips();
  if (gameMode == 2) loadShipPicture(localPlayers);  // the survival enemy's new class
  for (auto& column : seaCells)
    for (auto& cell : column) cell.frame = 0;
  resetKeyboard();
  releaseMouse(0);
}

namespace {

void clearAndDrawSea() {
  clearScreen(seaBlue);
  pollMouse();
  drawSea();
}

void runControls() {
  if (countdown < 1 || (gameMode == 2 && enemyCounter > 0)) applyControls();
  askMatchQuestions();
}

void runHits() {
  if (countdown < 1) resolveHits();
}

void runComputerPilots() {
  if (netRole < 2 && matchOver == 0 && countdown < 1) steerEnemies();
}

void runHud() {
  drawHud();
  if (matchOver == 1 && gameMode == 2 && highscorePending == 1) enterHighscoreName();
}

void presentAndWait() {
  presentFrame();
  if (netRole == 1 && clientConnected == 0) runWaitingScreen();
}

}  // namespace

const MatchStep matchSteps[] = {
    {"events", takeMatchEvents},
    {"sea", clearAndDrawSea},
    {"cannonballs", updateCannonballs},
    {"controls", runControls},
    {"ship motion", moveAllShips},
    {"hits", runHits},
    {"computer pilots", runComputerPilots},
    {"lan", exchangeLanState},
    {"sea advance", advanceSea},
    {"ships and effects", drawShipsAndEffects},
    {"hud", runHud},
    {"countdown", drawCountdown},
    {"present", presentAndWait},
};
const int matchStepCount = sizeof matchSteps / sizeof matchSteps[0];

bool playMatchFrame() {
  for (const MatchStep& step : matchSteps) step.run();
  return loopState != 1 && loopState != 2;
}

void closeMatch() {
  matchOver = 0;
  if (loopState == 1) loopState = 0;
  shots.clear();
  waterEffects.clear();
  hitEffects.clear();
  releaseMouse(1);
  closeWindow(matchWindow);  // also ends its screen and its timer
}

void runMatch() {
  openMatch();
  while (playMatchFrame()) {
  }
  closeMatch();
}
