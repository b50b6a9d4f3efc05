// Kaperwind: answer the command line, start the services, then live in the
// menu until the player quits.
#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "game/menu_loop.h"
#include "game/startup.h"

namespace {

const char usage[] =
    "Usage: kaperwind [--help | --version]\n"
    "A top-down naval battle game between sailing ships. Without an option it\n"
    "opens the main menu; see kaperwind(6) for its files and environment.\n"
    "\n"
    "  -h, --help     print this help and exit\n"
    "      --version  print the version and exit\n";

int refuse(const char* what, const char* argument) {
  std::fprintf(stderr, "kaperwind: %s '%s' (kaperwind --help lists the options)\n", what,
               argument);
  return 2;
}

// Nothing here needs a display or the data files: help and version work
// anywhere. Returns the exit code once the command line is answered, or -1
// when the game is to start.
int answerCommandLine(int argc, char** argv) {
  const option options[] = {{"help", no_argument, nullptr, 'h'},
                            {"version", no_argument, nullptr, 'V'},
                            {nullptr, 0, nullptr, 0}};
  opterr = 0;  // one line of our own instead of getopt's
  int found = 0;
  while ((found = getopt_long(argc, argv, "h", options, nullptr)) != -1) {
    if (found == 'h') std::fputs(usage, stdout);
    if (found == 'V') std::puts("Kaperwind " KAPERWIND_VERSION);
    if (found == 'h' || found == 'V') return std::fflush(stdout) == 0 ? 0 : 1;
    const char* given = argv[optind - 1];
    if (std::strncmp(given, "--", 2) == 0) return refuse("unknown option", given);
    const char shortOption[] = {'-', static_cast<char>(optopt), '\0'};
    return refuse("unknown option", shortOption);
  }
  if (optind < argc) return refuse("unexpected argument", argv[optind]);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  int answered = answerCommandLine(argc, argv);
  if (answered >= 0) return answered;
  startGame();
  runMenu();
}
