// The main menu and the one event loop of the program outside a match.
#pragma once
[[noreturn]] void runMenu();
void buildMainMenu();
// Start of runMenu without the loop (tests drive passes themselves).
void startMenu();
// One pass of the menu loop; returns false once the program should end.
bool runMenuPass();
void dispatchControl(int control, int type);
void startMatch();
// The ship table and match variables from the open set-up window.
void buildShipTable();
