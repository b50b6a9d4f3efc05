// Join-server window.
#pragma once
void openJoinDialog();
void joinServer();
