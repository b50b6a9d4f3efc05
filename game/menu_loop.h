// The one event loop of the program outside a match: the menu windows'
// events, the LAN client's poll, and the matches they ask for.
#pragma once
[[noreturn]] void runMenu();
// Start of runMenu without the loop (tests drive passes themselves).
void startMenu();
// One pass of the menu loop; returns false once the program should end.
bool runMenuPass();
