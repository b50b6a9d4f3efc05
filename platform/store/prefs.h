// Preferences store: INI-style text files of groups and keys (our own
// code). The whole file is loaded by openPrefs and rewritten by
// closePrefs only when something was written. Texts in memory are UTF-8;
// the file keeps its encoding (Windows-1252, or UTF-8 with the BOM).
#pragma once
#include <string>
#include <vector>

int openPrefs(const std::string& file);  // 0 when the file cannot be read
void closePrefs();
// The same store over a file's whole content in memory; the two above
// only read and save around these.
int openPrefsBytes(std::string bytes);  // 0 when too large to be a file of ours
// Ends the store as closePrefs does, saving nothing; true, with the bytes
// a save would write, when something was written.
bool closePrefsBytes(std::string& bytes);
void selectGroup(const std::string& name);
int readInt(const std::string& key, int fallback);
float readFloat(const std::string& key, float fallback);
// The value text as it stands in the file, blanks around "=" left out.
std::string readText(const std::string& key, const std::string& fallback);
// Keys of the selected group in file order (for checks of the store).
std::vector<std::string> groupKeys();
void writeInt(const std::string& key, int value);
void writeFloat(const std::string& key, float value);
int examineGroups();  // 0 when no file is open
int nextGroup();      // 0 when there are no more groups
std::string groupName();
