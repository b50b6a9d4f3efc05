// What travels between LAN server and client, and when it is applied.
// Each poll takes every whole message that has arrived, oldest first, so
// a peer whose messages piled up (a question box held this machine's
// frames, or the peer runs faster) is never shown late. A peer that
// leaves is dropped and the match goes on without it.
#include "lan/lan.h"

#include <cstdint>

#include "lan/messages.h"
#include "platform/network/network.h"
#include "platform/windows/windows.h"
#include "state/state.h"

namespace {

constexpr int8_t stateType = 0;
constexpr int8_t shipListType = 1;
static_assert(messageSize == netMessageSize, "the connections report whole messages");
// A peer that floods the connection cannot hold a frame for longer than
// taking this many messages.
constexpr int messagesPerPoll = 4096;

bool takeMessage(int connection, Message message) {
  if (bufferedBytes(connection) < messageSize) return false;
  return receiveBytes(connection, message, messageSize) == messageSize;
}

void sendMessage(int connection, const Message message) {
  if (connection != 0) sendBytes(connection, message, messageSize);
}

// The last orders of a peer that is gone would fire on for the rest of
// the match.
void stopFiring(int ship) {
  if (ship >= static_cast<int>(ships.size())) return;
  ships[ship].wantFireLeft = 0;
  ships[ship].wantFireRight = 0;
}

void dropClient(int connection) {
  closeConnection(connection);
  if (clientConnection != connection) return;
  clientConnection = 0;
  stopFiring(1);
}

void dropServer() {
  closeConnection(serverConnection);
  serverConnection = 0;
  for (int k = 0; k < static_cast<int>(ships.size()); k++)
    if (k != 1) stopFiring(k);
}

// A LAN match is a Deathmatch of the server's table, steered as client;
// the menu loop runs it. A ship list during a running match would pull the
// table out from under it.
void startClientMatch(const Message message) {
  if (windowExists(matchWindow) || !decodeShipList(message)) return;
  gameMode = 1;
  netRole = 2;
  localPlayers = 0;
  matchRequested = 1;
}

}  // namespace

void sendShipList() {
  Message message;
  encodeShipList(message);
  sendMessage(clientConnection, message);
}

void sendServerState() {
  Message message;
  encodeState(message);
  sendMessage(clientConnection, message);
}

void pollLanServer() {
  for (int handled = 0; handled < messagesPerPoll; handled++) {
    int event = serverEvent();
    int connection = eventConnection();
    if (event == netNone) return;
    if (event == netConnected) {
      clientConnection = connection;
      clientConnected = 1;
      sendShipList();
    } else if (event == netData) {
      clientConnection = connection;
      Message message;
      for (int n = 0; n < messagesPerPoll && takeMessage(connection, message); n++)
        decodeClientShip(message);
    } else if (event == netGone) {
      dropClient(connection);
    }
  }
}

void sendClientShip() {
  Message message;
  encodeClientShip(message);
  sendMessage(serverConnection, message);
}

// A ship list asks for the client's match; what is left after it waits
// for the next poll, inside the match.
void pollLanClient() {
  for (int n = 0; n < messagesPerPoll && serverConnection != 0; n++) {
    int event = clientEvent(serverConnection);
    if (event == netGone) {
      dropServer();
      return;
    }
    Message message;
    if (event != netData || !takeMessage(serverConnection, message)) return;
    int8_t type = static_cast<int8_t>(message[0]);
    if (type == stateType) decodeState(message);
    if (type == shipListType) {
      startClientMatch(message);
      return;
    }
  }
}
