// Finding a LAN host without its address, over UDP on the LAN port: a
// waiting host answers requests, the join window asks for hosts.
#pragma once
#include <string>

// Host side, while the waiting screen runs: listen, answer what has
// arrived (a bounded number of datagrams per call), stop listening.
void openHostAnswers();
void answerHostSearches();
void closeHostAnswers();

// Client side: start sends the first request at once; every further call
// of continueHostSearch is one tick of hostSearchTickMs: it takes the
// answers that have arrived, forgets hosts silent for hostSilenceMs and
// sends a new request every hostRequestMs.
constexpr int hostSearchTickMs = 250;
constexpr int hostRequestMs = 1000;
constexpr int hostSilenceMs = 3000;
void startHostSearch();
void continueHostSearch();
void stopHostSearch();
// The address of the first host found that still answers, "" when none.
std::string foundHostAddress();
// Hosts that still answer, each counted once however many ways it answers.
int foundHostCount();
