// TCP by polling. Every socket is non-blocking once connected; received
// bytes wait in a per-connection buffer until the game takes them. A
// message the kernel cannot take now is dropped; only the rest of one it
// took in part waits, so the stream never carries a torn message. UDP
// datagram sockets, for finding hosts, live beside them.
#include "platform/network/network.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>

namespace {

constexpr size_t receiveLimit = 64 * 1024;  // beyond this the kernel holds the rest
constexpr int connectTimeoutMs = 5000;

struct Connection {
  int fd = -1;
  bool accepted = false;   // belongs to the listening server
  bool peerClosed = false;
  std::string received;
  std::string queued;      // the rest of a message the kernel took in part
  bool changed = false;    // bytes arrived or were taken since the last report
};

struct Event {
  int kind;
  int connection;
};

int listenFd = -1;
int nextNumber = 1;
std::map<int, Connection> connections;
std::deque<Event> pendingEvents;
int lastEventConnection = 0;
std::map<int, int> datagramSockets;  // number -> descriptor
int nextDatagramNumber = 1;

Connection* find(int number) {
  auto it = connections.find(number);
  return it == connections.end() ? nullptr : &it->second;
}

void tuneSocket(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

int addConnection(int fd, bool accepted) {
  int number = nextNumber++;
  Connection& c = connections[number];
  c.fd = fd;
  c.accepted = accepted;
  return number;
}

// Hand queued bytes to the kernel as far as it takes them.
void flushQueue(Connection& c) {
  while (!c.queued.empty() && !c.peerClosed) {
    ssize_t sent = send(c.fd, c.queued.data(), c.queued.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      c.queued.erase(0, static_cast<size_t>(sent));
    } else {
      if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
      c.peerClosed = true;  // broken pipe or reset: nothing more will go out
      c.queued.clear();
    }
  }
}

// Move what the kernel holds into the receive buffer, up to its limit.
void readAvailable(Connection& c) {
  char chunk[8192];
  while (!c.peerClosed && c.received.size() < receiveLimit) {
    size_t room = receiveLimit - c.received.size();
    ssize_t got = recv(c.fd, chunk, room < sizeof chunk ? room : sizeof chunk, 0);
    if (got > 0) {
      c.received.append(chunk, static_cast<size_t>(got));
      c.changed = true;
    } else if (got < 0 && errno == EINTR) {
      continue;
    } else {
      if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) c.peerClosed = true;
      return;
    }
  }
}

void pumpConnection(Connection& c) {
  flushQueue(c);
  readAvailable(c);
}

// Data is reported while a whole message waits, so a peer that sends part
// of one and stops raises no event. Once the peer has closed, the
// connection counts as gone as soon as nobody takes what is left over.
int stateOf(Connection& c) {
  bool leftOverUntaken = c.peerClosed && !c.changed;
  if (c.received.size() >= static_cast<size_t>(netMessageSize) && !leftOverUntaken) {
    c.changed = false;
    return netData;
  }
  return c.peerClosed ? netGone : netNone;
}

void acceptWaiting() {
  if (listenFd < 0) return;
  for (;;) {
    int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    tuneSocket(fd);
    pendingEvents.push_back({netConnected, addConnection(fd, true)});
  }
}

// One round over the server: every client's state, then new clients, so
// that a client who has just come is the newest event of its round.
void collectServerEvents() {
  for (auto& [number, c] : connections) {
    if (!c.accepted) continue;
    pumpConnection(c);
    int state = stateOf(c);
    if (state != netNone) pendingEvents.push_back({state, number});
  }
  acceptWaiting();
}

void dropServerConnections() {
  for (auto it = connections.begin(); it != connections.end();) {
    if (it->second.accepted) {
      close(it->second.fd);
      it = connections.erase(it);
    } else {
      ++it;
    }
  }
  pendingEvents.clear();
}

// Wait for a non-blocking connect to finish; true when it succeeded.
bool awaitConnect(int fd) {
  pollfd p{fd, POLLOUT, 0};
  int ready;
  do {
    ready = poll(&p, 1, connectTimeoutMs);
  } while (ready < 0 && errno == EINTR);
  if (ready != 1) return false;
  int error = 0;
  socklen_t size = sizeof error;
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return false;
  return error == 0;
}

int connectOne(const addrinfo* a) {
  int fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
  if (fd < 0) return -1;
  if (connect(fd, a->ai_addr, a->ai_addrlen) == 0) return fd;
  if (errno == EINPROGRESS && awaitConnect(fd)) return fd;
  close(fd);
  return -1;
}

int listenOn(int family, int port) {
  int fd = socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int one = 1, zero = 0;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_storage storage{};
  socklen_t size;
  if (family == AF_INET6) {
    setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &zero, sizeof zero);
    auto* address = reinterpret_cast<sockaddr_in6*>(&storage);
    address->sin6_family = AF_INET6;
    address->sin6_addr = in6addr_any;
    address->sin6_port = htons(static_cast<uint16_t>(port));
    size = sizeof *address;
  } else {
    auto* address = reinterpret_cast<sockaddr_in*>(&storage);
    address->sin_family = AF_INET;
    address->sin_addr.s_addr = htonl(INADDR_ANY);
    address->sin_port = htons(static_cast<uint16_t>(port));
    size = sizeof *address;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), size) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

int startNetwork() { return 1; }

void stopNetwork() {
  closeServer();
  for (auto& entry : datagramSockets) close(entry.second);
  datagramSockets.clear();
  for (auto& entry : connections) close(entry.second.fd);
  connections.clear();
  pendingEvents.clear();
}

int openServer(int port) {
  closeServer();
  listenFd = listenOn(AF_INET6, port);  // also takes IPv4 clients
  if (listenFd < 0) listenFd = listenOn(AF_INET, port);
  return listenFd >= 0;
}

int listeningPort() {
  sockaddr_storage storage{};
  socklen_t size = sizeof storage;
  if (listenFd < 0 || getsockname(listenFd, reinterpret_cast<sockaddr*>(&storage), &size) != 0) return 0;
  if (storage.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&storage)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&storage)->sin_port);
}

// The listening socket and every client it accepted.
void closeServer() {
  if (listenFd >= 0) close(listenFd);
  listenFd = -1;
  dropServerConnections();
}

int connectTo(const char* host, int port) {
  if (host == nullptr || *host == '\0') return 0;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (getaddrinfo(host, service.c_str(), &hints, &found) != 0) return 0;
  int fd = -1;
  for (addrinfo* a = found; a != nullptr && fd < 0; a = a->ai_next) fd = connectOne(a);
  freeaddrinfo(found);
  if (fd < 0) return 0;
  tuneSocket(fd);
  return addConnection(fd, false);
}

void closeConnection(int connection) {
  Connection* c = find(connection);
  if (c == nullptr) return;
  close(c->fd);
  connections.erase(connection);
  for (auto it = pendingEvents.begin(); it != pendingEvents.end();) {
    it = it->connection == connection ? pendingEvents.erase(it) : it + 1;
  }
}

int connectionOpen(int connection) {
  Connection* c = find(connection);
  return c != nullptr && !c->peerClosed;
}

int serverEvent() {
  if (pendingEvents.empty()) collectServerEvents();
  if (pendingEvents.empty()) return netNone;
  Event e = pendingEvents.front();
  pendingEvents.pop_front();
  lastEventConnection = e.connection;
  return e.kind;
}

int eventConnection() { return lastEventConnection; }

int clientEvent(int connection) {
  Connection* c = find(connection);
  if (c == nullptr) return netNone;
  pumpConnection(*c);
  return stateOf(*c);
}

int bufferedBytes(int connection) {
  Connection* c = find(connection);
  if (c == nullptr) return 0;
  readAvailable(*c);
  return static_cast<int>(c->received.size());
}

int sendBytes(int connection, const void* data, size_t length) {
  Connection* c = find(connection);
  if (c == nullptr || c->peerClosed || length == 0) return 0;
  flushQueue(*c);
  if (c->peerClosed || !c->queued.empty()) return 0;
  ssize_t sent = send(c->fd, data, length, MSG_NOSIGNAL);
  if (sent < 0) {
    if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) c->peerClosed = true;
    return 0;
  }
  size_t taken = static_cast<size_t>(sent);
  if (taken < length) c->queued.assign(static_cast<const char*>(data) + taken, length - taken);
  return static_cast<int>(length);
}

int receiveBytes(int connection, void* data, size_t length) {
  Connection* c = find(connection);
  if (c == nullptr) return 0;
  if (c->received.size() < length) readAvailable(*c);
  size_t taken = length < c->received.size() ? length : c->received.size();
  std::memcpy(data, c->received.data(), taken);
  c->received.erase(0, taken);
  if (taken > 0) c->changed = true;
  return static_cast<int>(taken);
}

// --- Datagrams ------------------------------------------------------------

namespace {

int datagramFd(int socket) {
  auto it = datagramSockets.find(socket);
  return it == datagramSockets.end() ? -1 : it->second;
}

bool sendTo(int fd, const void* data, size_t length, in_addr address, int port) {
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr = address;
  to.sin_port = htons(static_cast<uint16_t>(port));
  ssize_t sent;
  do {
    sent = sendto(fd, data, length, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&to), sizeof to);
  } while (sent < 0 && errno == EINTR);
  return sent == static_cast<ssize_t>(length);
}

// The broadcast address of every IPv4 interface that is up and has one,
// each once (two interfaces may share a network).
std::set<uint32_t> broadcastAddresses() {
  std::set<uint32_t> found;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return found;
  for (ifaddrs* a = list; a != nullptr; a = a->ifa_next) {
    if (a->ifa_addr == nullptr || a->ifa_addr->sa_family != AF_INET) continue;
    if (!(a->ifa_flags & IFF_UP) || !(a->ifa_flags & IFF_BROADCAST)) continue;
    if (a->ifa_broadaddr == nullptr || a->ifa_broadaddr->sa_family != AF_INET) continue;
    uint32_t address = reinterpret_cast<sockaddr_in*>(a->ifa_broadaddr)->sin_addr.s_addr;
    if (address != htonl(INADDR_ANY)) found.insert(address);
  }
  freeifaddrs(list);
  return found;
}

// A sender one can answer: a single host's address and a real port.
bool singleSender(const sockaddr_in& from) {
  uint32_t address = ntohl(from.sin_addr.s_addr);
  if (from.sin_port == 0 || address == INADDR_ANY || address == INADDR_BROADCAST) return false;
  return !IN_MULTICAST(address) && !IN_EXPERIMENTAL(address);
}

}  // namespace

int openDatagramSocket(int port) {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return 0;
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  address.sin_port = htons(static_cast<uint16_t>(port));
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return 0;
  }
  int number = nextDatagramNumber++;
  datagramSockets[number] = fd;
  return number;
}

void closeDatagramSocket(int socket) {
  int fd = datagramFd(socket);
  if (fd < 0) return;
  close(fd);
  datagramSockets.erase(socket);
}

int broadcastDatagram(int socket, const void* data, size_t length, int port) {
  int fd = datagramFd(socket);
  if (fd < 0) return 0;
  std::set<uint32_t> targets = broadcastAddresses();
  targets.insert(htonl(INADDR_LOOPBACK));
  int reached = 0;
  for (uint32_t target : targets) {
    in_addr address{};
    address.s_addr = target;
    reached += sendTo(fd, data, length, address, port);
  }
  return reached;
}

bool sendDatagram(int socket, const void* data, size_t length, const char* address, int port) {
  int fd = datagramFd(socket);
  in_addr to{};
  if (fd < 0 || address == nullptr || inet_pton(AF_INET, address, &to) != 1) return false;
  return sendTo(fd, data, length, to, port);
}

int receiveDatagram(int socket, void* data, size_t capacity, char (&address)[16], int& port) {
  address[0] = '\0';
  port = 0;
  int fd = datagramFd(socket);
  if (fd < 0) return -1;
  sockaddr_in from{};
  socklen_t size = sizeof from;
  ssize_t got;
  do {
    // MSG_TRUNC: the full length, so that an oversized datagram shows as one.
    got = recvfrom(fd, data, capacity, MSG_TRUNC, reinterpret_cast<sockaddr*>(&from), &size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) return -1;
  if (from.sin_family == AF_INET && singleSender(from)) {
    inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
    port = ntohs(from.sin_port);
  }
  return static_cast<int>(got);
}

const char* machineName() {
  static char name[65];
  if (gethostname(name, sizeof name - 1) != 0) name[0] = '\0';
  name[sizeof name - 1] = '\0';
  return name;
}

void randomBytes(void* data, size_t length) {
  auto* out = static_cast<uint8_t*>(data);
  size_t filled = 0;
  while (filled < length) {
    ssize_t got = getrandom(out + filled, length - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      // No kernel source: a weak token still beats none.
      for (; filled < length; filled++) out[filled] = static_cast<uint8_t>(std::rand());
    }
  }
}
