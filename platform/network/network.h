// TCP by polling on non-blocking POSIX sockets. Connections are numbered
// from 1; 0 means none. Sending never blocks and never raises SIGPIPE.
#pragma once
#include <cstddef>

int startNetwork();  // 0 on failure
void stopNetwork();  // closes every socket
// Listen on a port (replaces an earlier server). 0 on failure.
int openServer(int port);
void closeServer();
// The port the server listens on (one the system chose after port 0); 0
// without a server.
int listeningPort();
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

// UDP datagrams over IPv4, for finding a LAN host without its address.
// Sockets are numbered from 1; 0 means none. They never block.
// Bind to a port on every IPv4 address (0: any free port), with
// broadcasting allowed. 0 on failure, e.g. when the port is taken.
int openDatagramSocket(int port);
void closeDatagramSocket(int socket);
// One datagram to the broadcast address of every IPv4 interface that has
// one, and to 127.0.0.1 (loopback has none). Returns how many of these
// addresses took it.
int broadcastDatagram(int socket, const void* data, size_t length, int port);
// One datagram to a dotted IPv4 address; true when the kernel took it.
bool sendDatagram(int socket, const void* data, size_t length, const char* address, int port);
// Take one waiting datagram: its full length (more than capacity when it
// was cut short), or -1 when none waits. address gets the dotted IPv4
// address it came from, port its port. Datagrams from no single sender
// (a broadcast or multicast source, port 0) are taken and reported with
// address "" and port 0.
int receiveDatagram(int socket, void* data, size_t capacity, char (&address)[16], int& port);
// This machine's name, at most 64 bytes; "" when it has none.
const char* machineName();
// Bytes from the kernel's random source, for tokens that others must not
// guess.
void randomBytes(void* data, size_t length);
