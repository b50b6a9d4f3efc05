// The player's own pad mappings (gamecontrollerdb.txt in the game folder),
// filtered before SDL sees them: SDL's mapping parser reads past its
// buffers on tokens of 20 characters and writes before the axis table on
// numbers that overflow to negative ones. Shared by the platform's pad
// code, its tests and the fuzz target; no SDL here.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

constexpr size_t padMappingFileLimit = 4u << 20;  // bytes read of the file
constexpr size_t padMappingCountLimit = 5000;     // lines taken at most
constexpr size_t padMappingLineLimit = 1024;      // longer lines are skipped

// The Linux lines of the community format that bind only known controls
// to raw buttons, hats and axes with small numbers, as SDL is to get them;
// everything else is left out. Of a line with the hint that tells reading
// by label from reading by position, only the one for buttonLabels is
// taken, without its hint. At most padMappingCountLimit lines.
std::vector<std::string> padMappingLines(const std::string& text, bool buttonLabels);

// The file's text, at most padMappingFileLimit bytes of it (cut after its
// last whole line). False when it is missing or not a regular file; a
// named pipe or a device never blocks the caller.
bool readPadMappingFile(const std::string& path, std::string& text);
