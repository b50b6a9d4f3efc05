// TCP by polling on non-blocking POSIX sockets. Connections are numbered
// from 1; 0 means none. Sending never blocks and never raises SIGPIPE.
#pragma once
#include <cstddef>

int startNetwork();  // 0 on failure
void stopNetwork();  // closes every socket
// Listen on a port (replaces an earlier server). 0 on failure.
int openServer(int port);
void closeServer();
// Blocking connect by host name or dotted address; 0 on failure.
int connectTo(const char* host, int port);
void closeConnection(int connection);
int connectionOpen(int connection);

// Server events, one per call, oldest first (netData as for clientEvent).
constexpr int netNone = 0;
constexpr int netConnected = 1;
constexpr int netData = 2;
constexpr int netGone = 3;
int serverEvent();
int eventConnection();  // the connection of the last server event
// The game's messages are blocks of this many bytes: a connection reports
// data only once a whole one can be taken.
constexpr int netMessageSize = 100;
// netData when a whole message waits on a connection, netGone once it has
// closed, netNone otherwise.
int clientEvent(int connection);
// Bytes received and not yet taken.
int bufferedBytes(int connection);
// Send a message without waiting: when the socket cannot take it now it
// is dropped whole (never in part). Returns the bytes accepted.
int sendBytes(int connection, const void* data, size_t length);
// Take up to length buffered bytes; returns how many were taken.
int receiveBytes(int connection, void* data, size_t length);
