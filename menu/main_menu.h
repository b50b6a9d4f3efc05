// The main menu and what each control of the menu windows does.
#pragma once
void buildMainMenu();
void dispatchControl(int control, int type);
// The ship table from the open set-up window; the match is then asked for
// (matchRequested) and run by the menu loop.
void startMatch();
// The ship table and match variables from the open set-up window.
void buildShipTable();
