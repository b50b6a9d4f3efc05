// Preferences store. The file is decoded once into one UTF-8 buffer and
// its lines are kept as offsets into that buffer, so that even huge or
// hostile files cost little more than their own size. Written texts are
// appended to the buffer; the file is rewritten from it by closePrefs.
// All of it works on bytes in memory; only openPrefs and closePrefs (with
// saveFile) touch files.
#include "platform/store/prefs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/util/util.h"

namespace {

enum LineKind : uint8_t { entryLine, commentLine, otherLine };

struct PrefsLine {
  uint32_t start, length;            // key, comment text or the raw line
  uint32_t valueStart, valueLength;  // entries only
  LineKind kind;
};

struct PrefsGroup {
  uint32_t nameStart, nameLength;
  bool named;  // false only for the lines ahead of the first header
  std::vector<PrefsLine> lines;
};

// A data file of this size is not one of ours; refusing it keeps memory
// in bounds (the decoded buffer is at most three times the file).
constexpr size_t maxFileSize = 64u << 20;

bool isOpen = false;
std::string openPath;  // empty when no file is open
std::string text;
std::vector<PrefsGroup> groups;                   // groups[0] is the unnamed leading group
std::unordered_map<std::string, int> groupIndex;  // upper-case name -> first group
bool utf8File = false;
bool written = false;
int current = 0;
bool pendingGroup = false;  // selected a group that does not exist yet
std::string pendingName;
int examined = 0;

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1
// controls of the same number so that every byte survives a round trip.
const uint16_t cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void appendUtf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

std::string decodeCp1252(std::string& bytes) {
  size_t i = 0;
  while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80) ++i;
  if (i == bytes.size()) return std::move(bytes);  // plain ASCII needs no work
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8);
  out.append(bytes, 0, i);
  for (; i < bytes.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x80)
      out += static_cast<char>(c);
    else if (c < 0xA0)
      appendUtf8(out, cp1252High[c - 0x80]);
    else
      appendUtf8(out, c);
  }
  return out;
}

int cp1252Byte(uint32_t code) {
  if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) return static_cast<int>(code);
  for (int i = 0; i < 32; ++i)
    if (cp1252High[i] == code) return 0x80 + i;
  return -1;
}

// Next code point of UTF-8 text at i, or -1 for a malformed sequence.
long nextCodePoint(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + extra > s.size()) return -1;
  long code = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    unsigned char next = static_cast<unsigned char>(s[i]);
    if ((next & 0xC0) != 0x80) return -1;
    code = (code << 6) | (next & 0x3F);
    ++i;
  }
  return code;
}

// False when some character has no Windows-1252 byte.
bool encodeCp1252(const std::string& utf8, std::string& out) {
  out.clear();
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    long code = nextCodePoint(utf8, i);
    int byte = code < 0 ? -1 : cp1252Byte(static_cast<uint32_t>(code));
    if (byte < 0) return false;
    out += static_cast<char>(byte);
  }
  return true;
}

std::string_view view(uint32_t start, uint32_t length) {
  return std::string_view(text).substr(start, length);
}

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

std::string upperName(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = upperAscii(c);
  return out;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

uint32_t appendText(std::string_view piece) {
  uint32_t start = static_cast<uint32_t>(text.size());
  text.append(piece);
  return start;
}

void addGroup(uint32_t nameStart, uint32_t nameLength) {
  groups.push_back(PrefsGroup{nameStart, nameLength, true, {}});
  groupIndex.emplace(upperName(view(nameStart, nameLength)), static_cast<int>(groups.size() - 1));
}

void parseLine(uint32_t begin, uint32_t end) {
  uint32_t p = begin;
  while (p < end && isBlank(text[p])) ++p;
  if (p == end) return;
  if (text[p] == '[') {
    // A header without "]" takes the rest of the line as its name.
    uint32_t close = p + 1;
    while (close < end && text[close] != ']') ++close;
    addGroup(p + 1, close - p - 1);
    return;
  }
  std::vector<PrefsLine>& lines = groups.back().lines;
  if (text[p] == ';') {
    uint32_t q = p + 1;
    if (q < end && text[q] == ' ') ++q;
    lines.push_back(PrefsLine{q, end - q, 0, 0, commentLine});
    return;
  }
  uint32_t equals = p;
  while (equals < end && text[equals] != '=') ++equals;
  if (equals == end) {
    lines.push_back(PrefsLine{begin, end - begin, 0, 0, otherLine});
    return;
  }
  uint32_t keyEnd = equals;
  while (keyEnd > p && isBlank(text[keyEnd - 1])) --keyEnd;
  uint32_t value = equals + 1;
  while (value < end && isBlank(text[value])) ++value;
  lines.push_back(PrefsLine{p, keyEnd - p, value, end - value, entryLine});
}

void parseText() {
  groups.assign(1, PrefsGroup{0, 0, false, {}});
  const char* data = text.data();
  uint32_t size = static_cast<uint32_t>(text.size());
  uint32_t i = 0;
  while (i < size) {
    uint32_t end = i;
    while (end < size && data[end] != '\r' && data[end] != '\n') ++end;
    parseLine(i, end);
    i = end + 1;
    if (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n') ++i;
  }
}

// The whole content of an open regular file, read from its start.
bool readOpenFile(int fd, std::string& bytes) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<size_t>(info.st_size) > maxFileSize)
    return false;
  bytes.resize(static_cast<size_t>(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::pread(fd, &bytes[done], bytes.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  bytes.resize(done);
  return true;
}

bool readWholeFile(const std::string& file, std::string& bytes) {
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = readOpenFile(fd, bytes);
  ::close(fd);
  return ok;
}

std::string renderText() {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (const PrefsGroup& group : groups) {
    if (group.named) {
      out += '[';
      out += view(group.nameStart, group.nameLength);
      out += "]\r\n";
    }
    for (const PrefsLine& line : group.lines) {
      if (line.kind == entryLine) {
        out += view(line.start, line.length);
        out += " = ";
        out += view(line.valueStart, line.valueLength);
      } else {
        if (line.kind == commentLine) out += "; ";
        out += view(line.start, line.length);
      }
      out += "\r\n";
    }
  }
  return out;
}

// All bytes from the start of the file.
bool writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t put =
        ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    done += static_cast<size_t>(put);
  }
  return true;
}

// Write beside the old file and rename over it, so that a crash or a
// full disk leaves the old file as it was. False, with nothing left
// behind, when the folder takes no new file or the disk is full.
bool replaceByRename(const std::string& target, mode_t mode, const std::string& bytes) {
  std::string temporary = target + ".XXXXXX";
  int fd = mkstemp(&temporary[0]);
  if (fd < 0) return false;
  bool ok = writeAll(fd, bytes) && fchmod(fd, mode & 07777) == 0 && fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) unlink(temporary.c_str());
  return ok;
}

// Claims the disk space of the new content before any byte changes. A
// file system that cannot reserve still gets the write, which puts the
// old bytes back when it fails.
bool reserveSpace(int fd, size_t size) {
  if (size == 0) return true;
  int result;
  do {
    result = posix_fallocate(fd, 0, static_cast<off_t>(size));
  } while (result == EINTR);
  return result == 0 || result == EOPNOTSUPP || result == EINVAL || result == ENODEV;
}

void putBack(int fd, const std::string& old) {
  writeAll(fd, old);
  if (ftruncate(fd, static_cast<off_t>(old.size())) == 0) fsync(fd);
}

// A shared install may let the player write its data files but not its
// folder: then the file itself is rewritten, which keeps its inode,
// owner, mode and hard links. On any failure the old content goes back.
void rewriteInPlace(const std::string& target, const std::string& bytes) {
  int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  std::string old;
  if (readOpenFile(fd, old)) {
    if (!reserveSpace(fd, bytes.size())) {
      // A reservation that ran out half way may have lengthened the file.
      struct stat info {};
      if (fstat(fd, &info) == 0 && static_cast<size_t>(info.st_size) != old.size())
        putBack(fd, old);
    } else if (!writeAll(fd, bytes) || ftruncate(fd, static_cast<off_t>(bytes.size())) != 0 ||
               fsync(fd) != 0) {
      putBack(fd, old);
    }
  }
  ::close(fd);
}

// The rename comes first, as it is safe against a crash half way. A file
// without any write permission counts as read-only even for root.
void saveFile(const std::string& path, const std::string& bytes) {
  char* resolved = realpath(path.c_str(), nullptr);
  if (!resolved) return;  // gone meanwhile: the game never creates it
  std::string target = resolved;
  free(resolved);
  struct stat info {};
  if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & 0222) == 0 ||
      access(target.c_str(), W_OK) != 0)
    return;
  if (!replaceByRename(target, info.st_mode, bytes)) rewriteInPlace(target, bytes);
}

PrefsLine* findKey(PrefsGroup& group, std::string_view key) {
  for (PrefsLine& line : group.lines)
    if (line.kind == entryLine && sameIgnoringCase(view(line.start, line.length), key))
      return &line;
  return nullptr;
}

const PrefsLine* entryFor(const std::string& key) {
  if (!isOpen || pendingGroup) return nullptr;
  return findKey(groups[current], key);
}

void writeValue(const std::string& key, const std::string& value) {
  if (!isOpen) return;
  if (pendingGroup) {
    addGroup(appendText(pendingName), static_cast<uint32_t>(pendingName.size()));
    current = static_cast<int>(groups.size() - 1);
    pendingGroup = false;
  }
  PrefsGroup& group = groups[current];
  uint32_t valueStart = appendText(value);
  uint32_t valueLength = static_cast<uint32_t>(value.size());
  if (PrefsLine* line = findKey(group, key)) {
    line->valueStart = valueStart;
    line->valueLength = valueLength;
  } else {
    size_t after = 0;
    for (size_t i = 0; i < group.lines.size(); ++i)
      if (group.lines[i].kind == entryLine) after = i + 1;
    PrefsLine added{appendText(key), static_cast<uint32_t>(key.size()), valueStart, valueLength,
                    entryLine};
    group.lines.insert(group.lines.begin() + static_cast<long>(after), added);
  }
  written = true;
}

}  // namespace

int openPrefs(const std::string& file) {
  closePrefs();
  std::string bytes;
  if (file.empty() || !readWholeFile(file, bytes)) return 0;
  openPrefsBytes(std::move(bytes));
  openPath = file;
  return 1;
}

void closePrefs() {
  std::string path = openPath;
  std::string bytes;
  if (closePrefsBytes(bytes) && !path.empty()) saveFile(path, bytes);
}

int openPrefsBytes(std::string bytes) {
  closePrefs();
  if (bytes.size() > maxFileSize) return 0;
  utf8File = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
  text = utf8File ? bytes.substr(3) : decodeCp1252(bytes);
  bytes = std::string();
  parseText();
  isOpen = true;
  return 1;
}

bool closePrefsBytes(std::string& bytes) {
  bool changed = isOpen && written;
  if (changed) {
    std::string content = renderText();
    // A character without a Windows-1252 byte (a typed player name, say)
    // would be lost, so such a file turns into UTF-8 with the mark; so
    // does one whose bytes would begin with the mark ("ï»¿" at the start
    // once the leading blanks are gone), which would read back as UTF-8.
    if (utf8File || !encodeCp1252(content, bytes) || bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
      bytes = "\xEF\xBB\xBF" + content;
  }
  isOpen = false;
  openPath.clear();
  text = std::string();
  groups = std::vector<PrefsGroup>();
  groupIndex = std::unordered_map<std::string, int>();
  utf8File = written = pendingGroup = false;
  pendingName.clear();
  current = examined = 0;
  return changed;
}

// Every name, the empty one included, means a group with a header; the
// unnamed lines ahead of the first header are only read before any
// selectGroup.
void selectGroup(const std::string& name) {
  auto found = groupIndex.find(upperName(name));
  pendingGroup = found == groupIndex.end();
  if (pendingGroup)
    pendingName = name;
  else
    current = found->second;
}

// The number at the start of the value; saturates at the int range.
int readInt(const std::string& key, int fallback) {
  const PrefsLine* line = entryFor(key);
  if (!line) return fallback;
  std::string_view value = view(line->valueStart, line->valueLength);
  size_t i = 0;
  while (i < value.size() && isBlank(value[i])) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '+' || value[i] == '-')) negative = value[i++] == '-';
  long long magnitude = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
    magnitude = std::min(magnitude * 10 + (value[i] - '0'), 1LL << 31);
  return saturatedInt(negative ? -magnitude : magnitude);
}

// "inf" and "nan" texts read as 0 (they start with no digit); numbers
// beyond the float range read as the largest float of their sign.
float readFloat(const std::string& key, float fallback) {
  const PrefsLine* line = entryFor(key);
  if (!line) return fallback;
  return saturatedFloat(parseFloat(std::string(view(line->valueStart, line->valueLength))));
}

std::string readText(const std::string& key, const std::string& fallback) {
  const PrefsLine* line = entryFor(key);
  return line ? std::string(view(line->valueStart, line->valueLength)) : fallback;
}

std::vector<std::string> groupKeys() {
  std::vector<std::string> keys;
  if (!isOpen || pendingGroup) return keys;
  for (const PrefsLine& line : groups[current].lines)
    if (line.kind == entryLine) keys.emplace_back(view(line.start, line.length));
  return keys;
}

void writeInt(const std::string& key, int value) { writeValue(key, std::to_string(value)); }

// Values that are not finite are written as 0.000000 (see formatFloat).
void writeFloat(const std::string& key, float value) { writeValue(key, formatFloat(value, 6)); }

int examineGroups() {
  if (!isOpen) return 0;
  examined = 0;
  return 1;
}

int nextGroup() {
  if (!isOpen || examined + 1 >= static_cast<int>(groups.size())) return 0;
  current = ++examined;
  pendingGroup = false;
  return 1;
}

std::string groupName() {
  if (!isOpen) return std::string();
  if (pendingGroup) return pendingName;
  return std::string(view(groups[current].nameStart, groups[current].nameLength));
}
