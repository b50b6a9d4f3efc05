// Join-server window.
#pragma once
void openJoinDialog();
void joinServer();
// Every pass of the menu loop, with its event: the search for hosts runs
// on the window's timer and ends with the window.
void tendJoinDialog(int event, int window, int timer);
