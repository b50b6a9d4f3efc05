// Kaperwind: start the services, then live in the menu until the player quits.
#include "game/startup.h"
#include "menu/main_menu.h"

int main() {
  startGame();
  runMenu();
}
