// A host waiting for its player answers requests for hosts; the join
// window asks every interface's broadcast address and 127.0.0.1. Only
// well-formed requests get an answer, never larger than the request, and
// only answers that echo our token count. Time is counted in ticks of the
// join window's timer, so a loop that sleeps longer changes nothing.
#include "lan/discovery.h"

#include <cstring>
#include <vector>

#include "lan/discovery_messages.h"
#include "lan/messages.h"
#include "platform/network/network.h"

namespace {

// A flood costs a waiting-screen frame at most this many datagrams; the
// kernel drops what does not fit its buffer.
constexpr int requestsPerFrame = 32;
constexpr int answersPerTick = 64;
constexpr int ticksPerRequest = hostRequestMs / hostSearchTickMs;
constexpr int ticksUntilSilent = hostSilenceMs / hostSearchTickMs;
// Answers with our token can come only from someone who saw a request;
// still, no one fills the list without bound.
constexpr size_t hostLimit = 32;

int answerSocket = 0;
uint64_t hostId = 0;
std::string hostName;

struct FoundHost {
  uint64_t id;
  std::string address;  // where its first answer came from
  int heardAt;          // tick
};

int askSocket = 0;
uint8_t token[discoveryTokenSize];
int tick = 0;
std::vector<FoundHost> foundHosts;  // in the order they were found

void sendRequest() {
  DiscoveryRequest request;
  std::memcpy(request.token, token, discoveryTokenSize);
  DiscoveryDatagram out;
  encodeDiscoveryRequest(request, out);
  broadcastDatagram(askSocket, out, discoverySize, lanPort);
}

// One host answering through two interfaces is found once, at the address
// of its first answer.
void noteHost(uint64_t id, const char* address) {
  for (FoundHost& host : foundHosts) {
    if (host.id != id) continue;
    host.heardAt = tick;
    return;
  }
  if (foundHosts.size() < hostLimit) foundHosts.push_back({id, address, tick});
}

void takeAnswers() {
  for (int n = 0; n < answersPerTick; n++) {
    DiscoveryDatagram in;
    char address[16];
    int port;
    int size = receiveDatagram(askSocket, in, sizeof in, address, port);
    if (size < 0) return;
    DiscoveryAnswer reply;
    if (port != 0 && answerCounts(in, static_cast<size_t>(size), token, reply))
      noteHost(reply.hostId, address);
  }
}

void forgetSilentHosts() {
  std::vector<FoundHost> kept;
  for (const FoundHost& host : foundHosts)
    if (tick - host.heardAt < ticksUntilSilent) kept.push_back(host);
  foundHosts.swap(kept);
}

}  // namespace

// A new id for each wait: a host that waits again is a new host.
void openHostAnswers() {
  closeHostAnswers();
  answerSocket = openDatagramSocket(lanPort);
  randomBytes(&hostId, sizeof hostId);
  hostName = machineName();
}

void answerHostSearches() {
  for (int n = 0; n < requestsPerFrame && answerSocket != 0; n++) {
    DiscoveryDatagram in;
    char address[16];
    int port;
    int size = receiveDatagram(answerSocket, in, sizeof in, address, port);
    if (size < 0) return;
    DiscoveryDatagram out;
    if (port != 0 && answerRequest(in, static_cast<size_t>(size), hostId, hostName, out))
      sendDatagram(answerSocket, out, discoverySize, address, port);
  }
}

void closeHostAnswers() {
  closeDatagramSocket(answerSocket);
  answerSocket = 0;
}

void startHostSearch() {
  stopHostSearch();
  askSocket = openDatagramSocket(0);
  if (askSocket == 0) return;
  randomBytes(token, sizeof token);
  sendRequest();
}

void continueHostSearch() {
  if (askSocket == 0) return;
  tick++;
  takeAnswers();
  forgetSilentHosts();
  if (tick % ticksPerRequest == 0) sendRequest();
}

void stopHostSearch() {
  closeDatagramSocket(askSocket);
  askSocket = 0;
  tick = 0;
  foundHosts.clear();
}

std::string foundHostAddress() { return foundHosts.empty() ? "" : foundHosts.front().address; }

int foundHostCount() { return static_cast<int>(foundHosts.size()); }
