// LAN game: what is sent and applied when.
#pragma once
void sendShipList();
void sendServerState();
void pollLanServer();
void sendClientShip();
void pollLanClient();
