// A line of the community format: GUID,name,control:binding,...,platform:Linux,
// A line is taken as it stands or left out; only a hint field is weighed
// here and left out of it.
#include "platform/input/pad_mappings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

const char* const buttonControls[] = {
    "a",         "b",          "x",      "y",        "back",    "guide",        "start",
    "leftstick", "rightstick", "leftshoulder", "rightshoulder", "dpup",    "dpdown",
    "dpleft",    "dpright",    "misc1",  "paddle1",  "paddle2", "paddle3",      "paddle4",
    "touchpad",  "lefttrigger", "righttrigger"};
const char* const axisControls[] = {"leftx", "lefty", "rightx", "righty"};

bool isHex(char c) { return std::strchr("0123456789abcdefABCDEF", c) != nullptr && c != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool inList(const std::string& word, const char* const* list, size_t count) {
  for (size_t i = 0; i < count; i++)
    if (word == list[i]) return true;
  return false;
}

// A known control; only a stick's axis may be split into its halves.
bool knownControl(const std::string& key) {
  bool half = !key.empty() && (key[0] == '+' || key[0] == '-');
  std::string name = half ? key.substr(1) : key;
  if (inList(name, axisControls, sizeof axisControls / sizeof *axisControls)) return true;
  return !half && inList(name, buttonControls, sizeof buttonControls / sizeof *buttonControls);
}

// One to three digits from at; where they end.
bool smallNumber(const std::string& text, size_t& at) {
  size_t start = at;
  while (at < text.size() && isDigit(text[at]) && at - start < 4) at++;
  return at > start && at - start <= 3;
}

// b12, h0.4, a3, +a2, -a0, a5~
bool knownBinding(const std::string& value) {
  size_t at = 0;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) at++;
  if (at >= value.size()) return false;
  char kind = value[at++];
  bool halfAxis = at > 1;
  if (kind == 'b' && !halfAxis) return smallNumber(value, at) && at == value.size();
  if (kind == 'h' && !halfAxis) {
    if (!smallNumber(value, at) || at >= value.size() || value[at++] != '.') return false;
    return smallNumber(value, at) && at == value.size();
  }
  if (kind != 'a' || !smallNumber(value, at)) return false;
  if (at < value.size() && value[at] == '~') at++;
  return at == value.size();
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t i = 0; i <= text.size(); i++) {
    if (i < text.size() && text[i] != separator) continue;
    parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

// A name may be UTF-8; no control characters.
bool printable(const std::string& text) {
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool knownGuid(const std::string& field) {
  if (field.size() != 32) return false;
  for (char c : field)
    if (!isHex(c)) return false;
  return true;
}

const std::string labelsHint = "SDL_GAMECONTROLLER_USE_BUTTON_LABELS:=1";

// A pair of lines for one pad, one for reading by label and one by
// position, says which is which in a hint field. SDL would weigh it
// itself, but reads its long value past the end of a 20-byte buffer: the
// field is weighed here and left out of the line.
bool weighHint(const std::string& value, bool buttonLabels, bool& taken) {
  bool negated = !value.empty() && value[0] == '!';
  if (value.substr(negated ? 1 : 0) != labelsHint) return false;
  taken = buttonLabels != negated;
  return true;
}

// The line as SDL gets it, empty when it is not taken: a binding per
// field, a checksum, and its platform, which must be ours.
std::string takenLine(const std::string& line, bool buttonLabels) {
  if (line.empty() || line[0] == '#' || line.size() > padMappingLineLimit) return "";
  std::vector<std::string> fields = split(line, ',');
  if (fields.size() < 3 || !knownGuid(fields[0]) || !printable(fields[1])) return "";
  if (fields[1].empty() || fields[1].size() > 128) return "";
  std::string taken = fields[0] + "," + fields[1] + ",";
  bool ours = false, bindings = false, hintHolds = true;
  for (size_t i = 2; i < fields.size(); i++) {
    const std::string& field = fields[i];
    if (field.empty() && i + 1 == fields.size()) break;  // the usual trailing comma
    if (field.compare(0, 5, "hint:") == 0) {
      if (!weighHint(field.substr(5), buttonLabels, hintHolds)) return "";
      continue;
    }
    std::vector<std::string> parts = split(field, ':');
    if (parts.size() != 2) return "";
    const std::string &key = parts[0], &value = parts[1];
    if (key == "platform") {
      if (value != "Linux") return "";
      ours = true;
    } else if (key == "crc") {
      if (value.size() != 4 || !isHex(value[0]) || !isHex(value[1]) || !isHex(value[2]) || !isHex(value[3]))
        return "";
    } else if (knownControl(key) && knownBinding(value)) {
      bindings = true;
    } else {
      return "";
    }
    taken += field + ",";
  }
  return ours && bindings && hintHolds ? taken : "";
}

std::string trimmed(const std::string& line) {
  size_t start = 0, end = line.size();
  while (start < end && (line[start] == ' ' || line[start] == '\t')) start++;
  while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) end--;
  return line.substr(start, end - start);
}

}  // namespace

std::vector<std::string> padMappingLines(const std::string& text, bool buttonLabels) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size() && lines.size() < padMappingCountLimit) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // A line far too long is not copied only to be dropped.
    if (end - start <= padMappingLineLimit + 1) {
      std::string line = takenLine(trimmed(text.substr(start, end - start)), buttonLabels);
      if (!line.empty()) lines.push_back(line);
    }
    start = end + 1;
  }
  return lines;
}

bool readPadMappingFile(const std::string& path, std::string& text) {
  text.clear();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return false;
  }
  text.resize(padMappingFileLimit);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t got = ::read(fd, &text[done], text.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<size_t>(got);
  }
  ::close(fd);
  text.resize(done);
  // A file cut at the limit ends with its last whole line.
  if (done == padMappingFileLimit) text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  return true;
}
