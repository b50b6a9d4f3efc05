// The menu loop is the only caller of the match loop: a set-up's "Spiel
// Starten" and the server's ship list only ask for a match
// (matchRequested), and "Neustart?" leaves loopState at 2.
#include "game/menu_loop.h"

#include "files/ship_data.h"
#include "game/assets.h"
#include "game/match.h"
#include "game/startup.h"
#include "lan/lan.h"
#include "menu/join.h"
#include "menu/main_menu.h"
#include "menu/settings.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

// Idle, the menu sleeps until FLTK has something for it (a click, a key,
// a window timer comes due); only a client waiting for its server's ship
// list looks again soon, as its match starts from that poll.
int menuWaitMs() {
  if (loopState == 2) return 0;
  return serverConnection != 0 ? 2 : 100;
}

void runRequestedMatch() {
  if (!matchRequested) return;
  matchRequested = 0;
  runMatch();
}

}  // namespace

void startMenu() {
  buildMainMenu();
  // Without the main window nothing could ever end the loop.
  if (!windowExists(0)) loopState = 1;
  readSettings();
  readShipClasses();
  loadShipPreviews();
}

bool runMenuPass() {
  int event = waitEvent(menuWaitMs());
  // Taken now: a match started below reads events of its own.
  int window = eventWindow();
  int control = eventGadget();
  int type = eventType();
  int timer = eventTimerNumber();

  if (loopState == 2) {
    loopState = 0;
    runMatch();
  }
  if (event == eventCloseWindow) {
    if (window == 0)
      loopState = 1;
    else
      closeWindow(window);
  }
  if (event == eventControl) dispatchControl(control, type);
  runRequestedMatch();
  tendJoinDialog(event, window, timer);
  pollLanClient();
  runRequestedMatch();
  disable(4, networkAvailable == 0 ? 1 : 0);
  if (windowExists(4)) applySelectorRule();
  return loopState != 1;
}

void runMenu() {
  startMenu();
  while (runMenuPass()) {
  }
  shutdown();
}
