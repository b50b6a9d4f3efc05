/*
 * Tests the preferences store, which holds one open session at a time in shared state: openPrefs
 * or openPrefsBytes loads the text, selectGroup picks the current group, readInt, readFloat,
 * writeInt and writeFloat act on that group, and closePrefs or closePrefsBytes ends the session.
 * Only a session with writes is saved back, normalised to "key = value" lines with CRLF ends, in
 * Windows-1252 or marked UTF-8. Group and key names match without regard to case. The last tests
 * save in a child process under a dropped user, to check saves into folders the player cannot
 * write.
 */
#include "platform/store/prefs.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/ship_data.h"
#include "state/state.h"
#include "tests/support.h"

namespace {

// A relative name, so it resolves against the current directory of the process.
const char* const fileName = "test.ini";

// Runs one session on a real file: the input is written, opened (1 means loaded), changed by the
// operations and closed, and the file's bytes after the close are the result.
std::string rewritten(const std::string& input, const std::function<void()>& operations) {
  TempDir dir;
  writeFile(fileName, input);
  EXPECT_EQ(openPrefs(fileName), 1);
  operations();
  closePrefs();
  return readFile(fileName);
}

// The same operations on the bytes in memory, below the file layer.
std::string rewrittenInMemory(const std::string& input, const std::function<void()>& operations) {
  // The sentinel "unchanged" stays visible if closePrefsBytes hands back nothing; every case below
  // writes, so true is expected.
  EXPECT_EQ(openPrefsBytes(input), 1);
  operations();
  std::string bytes = "unchanged";
  EXPECT_TRUE(closePrefsBytes(bytes));
  return bytes;
}

// One rewrite example: a label for failure messages, the input bytes, the calls made between open
// and close, and the exact bytes expected afterwards.
struct RewriteCase {
  const char* what;
  std::string input;
  std::function<void()> operations;
  std::string output;
};

TEST(Prefs, RewritesFilesInTheWrittenForm) {
  const std::vector<RewriteCase> cases = {
      {"layout normalised, unknown lines kept",
       "  [Schiff]  ignored\n\n\t key\t=\t 1\n;comment\n;  two\n   foo bar\n;\n",
       [] {
         // Blanks around the header and the key are dropped, text after "]" is lost, and lines
         // that are neither header nor entry are kept with their own spacing.
         selectGroup("Schiff");
         writeInt("key", 2);
       },
       "[Schiff]\r\nkey = 2\r\n; comment\r\n;  two\r\n   foo bar\r\n; \r\n"},
      {"a new key follows the last entry of its group", "[A]\nx=1\n;c\n[B]\ny=2\n",
       [] {
         // "a" finds "[A]"; the new key goes after x, the group's last entry, not after the
         // comment that follows it.
         selectGroup("a");
         writeInt("z", 3);
       },
       "[A]\r\nx = 1\r\nz = 3\r\n; c\r\n[B]\r\ny = 2\r\n"},
      {"a new group goes to the end with its keys in write order", "lead=1\n[A]\nx=1\n",
       [] {
         selectGroup("Neu");
         writeInt("b", 2);
         // Floats are written with six decimals, so 0.15f becomes "0.150000" and 12.0f
         // "12.000000".
         writeFloat("a", 0.15f);
         writeFloat("c", 12.0f);
       },
       "lead = 1\r\n[A]\r\nx = 1\r\n[Neu]\r\nb = 2\r\na = 0.150000\r\nc = 12.000000\r\n"},
      {"the first of two groups differing in case takes the write", "[foo]\nv=1\n[FOO]\nv=2\n",
       [] {
         // Both the group and the key V match case-blind; only the first of the two groups in file
         // order is changed.
         selectGroup("Foo");
         writeInt("V", 9);
       },
       "[foo]\r\nv = 9\r\n[FOO]\r\nv = 2\r\n"},
      {"CR-only line ends", "[A]\rx=1\r\ry=2",
       [] {
         selectGroup("A");
         writeInt("y", 5);
       },
       "[A]\r\nx = 1\r\ny = 5\r\n"},
      {"Windows-1252 umlaut keys keep their bytes", "[Einstellungen]\r\nLautst\xE4rke=7\r\n",
       [] {
         selectGroup("Einstellungen");
         // The key is given as UTF-8 yet finds the Windows-1252 byte in the file, so names are
         // compared after decoding.
         EXPECT_EQ(readInt("Lautstärke", 0), 7);
         writeFloat("Manövrierbarkeit", 1.5f);
       },
       "[Einstellungen]\r\nLautst\xE4rke = 7\r\nMan\xF6vrierbarkeit = 1.500000\r\n"},
      {"UTF-8 with the mark stays UTF-8 with the mark",
       "\xEF\xBB\xBF[Einstellungen]\nLautstärke=7\n",
       [] {
         selectGroup("Einstellungen");
         EXPECT_EQ(readInt("Lautstärke", 0), 7);
         writeInt("Lautstärke", 8);
       },
       "\xEF\xBB\xBF[Einstellungen]\r\nLautstärke = 8\r\n"},
      {"a character without a Windows-1252 byte turns the file into UTF-8", "[A]\nx=\xE4\n",
       [] {
         // This name has no Windows-1252 byte, so the whole file is written as UTF-8 with the
         // mark, and the old value byte is recoded as well.
         selectGroup("Łukasz");
         writeInt("n", 1);
       },
       "\xEF\xBB\xBF[A]\r\nx = ä\r\n[Łukasz]\r\nn = 1\r\n"},
      {"a header without ] and a last line without line end", "[Offen\nk=1\n[Zu]\nk=2",
       [] {
         selectGroup("Zu");
         writeInt("k", 3);
       },
       "[Offen]\r\nk = 1\r\n[Zu]\r\nk = 3\r\n"},
      {"NUL bytes are kept like any other character", std::string("[A]\nk\0ey=1\n", 11),
       [] {
         selectGroup("A");
         EXPECT_EQ(readInt(std::string("k\0ey", 4), 0), 1);
         writeInt("n", 2);
       },
       std::string("[A]\r\nk\0ey = 1\r\nn = 2\r\n", 22)},
      {"a file ending in [", "[A]\nk=1\n[",
       [] {
         // A trailing "[" makes a group with an empty name; nextGroup yields A, then "", then 0,
         // and the rewrite closes that header as "[]".
         EXPECT_EQ(examineGroups(), 1);
         EXPECT_EQ(nextGroup(), 1);
         EXPECT_EQ(nextGroup(), 1);
         EXPECT_EQ(groupName(), "");
         EXPECT_EQ(nextGroup(), 0);
         selectGroup("A");
         writeInt("k", 4);
       },
       "[A]\r\nk = 4\r\n[]\r\n"},
      // Found by the fuzzer: without its leading blank the line would begin
      // with the bytes of the mark and read back as UTF-8.
      {"a Windows-1252 line that would start with the mark", " \xEF\xBB\xBF= 1e\nb\x84li",
       [] {
         // The blank keeps the mark bytes from starting the line; read as Windows-1252 they become
         // a six-byte UTF-8 key. With no group selected, x joins the leading entries. Written as
         // they are, those bytes would begin the file as a mark, so the file is saved as marked
         // UTF-8 and the last line is recoded too.
         EXPECT_EQ(groupKeys(), std::vector<std::string>{"\xC3\xAF\xC2\xBB\xC2\xBF"});
         writeInt("x", 1);
       },
       "\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF = 1e\r\nx = 1\r\nb\xE2\x80\x9Eli\r\n"},
  };
  // Each case must give the same bytes through the file and through memory.
  for (const RewriteCase& c : cases) {
    EXPECT_EQ(rewritten(c.input, c.operations), c.output) << c.what;
    EXPECT_EQ(rewrittenInMemory(c.input, c.operations), c.output) << c.what << " (in memory)";
  }
}

TEST(Prefs, BytesInMemoryGiveBytesOnlyWhenWrittenAndTouchNoFile) {
  TempDir dir;
  ASSERT_EQ(openPrefsBytes("[A]\r\nx=5\r\n"), 1);
  selectGroup("a");
  EXPECT_EQ(readInt("x", 0), 5);
  std::string bytes = "unchanged";
  // Nothing was written, so nothing is handed back and the sentinel survives.
  EXPECT_FALSE(closePrefsBytes(bytes));
  EXPECT_EQ(bytes, "unchanged");
  // The session has ended, so every read gives its fallback.
  EXPECT_EQ(readInt("x", 7), 7);  // closed
  // Closed the way the game closes files: there is no file to save to.
  ASSERT_EQ(openPrefsBytes("[A]\r\nx=5\r\n"), 1);
  selectGroup("A");
  writeInt("x", 6);
  // A bytes session closed with closePrefs has no file, so the write is dropped; afterwards no
  // session is left for closePrefsBytes.
  closePrefs();
  EXPECT_TRUE(std::filesystem::is_empty(dir.path));
  EXPECT_FALSE(closePrefsBytes(bytes));
  // No bytes of ours are this large; the file reader refuses them too.
  EXPECT_EQ(openPrefsBytes(std::string((64u << 20) + 1, 'a')), 0);
  EXPECT_EQ(examineGroups(), 0);
}

TEST(Prefs, ReadsTheNumberAtTheStartOfTheValue) {
  struct IntCase {
    const char* value;
    int expected;
  };
  // Ints take the leading decimal digits after blanks and a sign: "12.7" gives 12, "1e999" gives
  // 1, and values past the range clamp to INT_MAX or INT_MIN. A value with no digits gives 0, not
  // the fallback.
  const std::vector<IntCase> ints = {{"12.7", 12},
                                     {"  +5x", 5},
                                     {"-0", 0},
                                     {"abc", 0},
                                     {"$ff", 0},
                                     {"", 0},
                                     {"2147483647", INT_MAX},
                                     {"2147483648", INT_MAX},
                                     {"-2147483648", INT_MIN},
                                     {"-99999999999999999999", INT_MIN},
                                     {"1e999", 1},
                                     {"- 4", 0}};
  struct FloatCase {
    const char* value;
    float expected;
  };
  // Floats take a decimal number with an exponent; overflow clamps to ±FLT_MAX and underflow gives
  // 0. "inf", "nan" and hex read as 0, and "12,5" stops at the comma.
  const std::vector<FloatCase> floats = {
      {"0.15", 0.15f}, {" -2.25abc", -2.25f}, {"1.5e2", 150.0f},    {".5", 0.5f},     {"7.", 7.0f},
      {"1e", 1.0f},    {"1e999", FLT_MAX},    {"-1e999", -FLT_MAX}, {"1e-999", 0.0f}, {"inf", 0.0f},
      {"nan", 0.0f},   {"0x10", 0.0f},        {"12,5", 12.0f},      {"", 0.0f}};
  TempDir dir;
  std::string file = "[I]\n";
  for (size_t i = 0; i < ints.size(); ++i)
    file += "k" + std::to_string(i) + "=" + ints[i].value + "\n";
  file += "[F]\n";
  for (size_t i = 0; i < floats.size(); ++i)
    file += "k" + std::to_string(i) + "=" + floats[i].value + "\n";
  writeFile(fileName, file);
  ASSERT_EQ(openPrefs(fileName), 1);
  selectGroup("I");
  for (size_t i = 0; i < ints.size(); ++i)
    EXPECT_EQ(readInt("K" + std::to_string(i), -7), ints[i].expected) << ints[i].value;
  EXPECT_EQ(readInt("missing", -7), -7);
  selectGroup("f");
  for (size_t i = 0; i < floats.size(); ++i)
    EXPECT_EQ(readFloat("k" + std::to_string(i), -7.0f), floats[i].expected) << floats[i].value;
  EXPECT_EQ(readFloat("missing", 0.15f), 0.15f);
  // An unknown group reads as empty, so the fallback comes back.
  selectGroup("NoSuchGroup");
  EXPECT_EQ(readInt("k0", 42), 42);
  closePrefs();
  // Reads alone save nothing: the LF endings and the layout stay byte for byte.
  EXPECT_EQ(readFile(fileName), file) << "nothing written, nothing rewritten";
}

TEST(Prefs, LeadingEntriesAreReadBeforeAnyGroupIsSelected) {
  TempDir dir;
  writeFile(fileName, "x=1\n[A]\nx=2\n");
  ASSERT_EQ(openPrefs(fileName), 1);
  // Entries before the first header form the group that is current right after opening.
  EXPECT_EQ(readInt("x", 0), 1);
  selectGroup("A");
  EXPECT_EQ(readInt("x", 0), 2);
  closePrefs();
}

TEST(Prefs, ExaminesNamedGroupsInFileOrderAndReadsEachOne) {
  TempDir dir;
  writeFile(fileName, "lead=0\n[Brigg]\nv=1\n[brigg]\nv=2\n[Fregatte]\nv=3\n");
  ASSERT_EQ(openPrefs(fileName), 1);
  ASSERT_EQ(examineGroups(), 1);
  std::vector<std::string> names;
  std::vector<int> values;
  // Each nextGroup makes the next named group current, so readInt reads from it; the leading
  // entries are skipped and groups differing only in case are listed apart.
  while (nextGroup()) {
    names.push_back(groupName());
    values.push_back(readInt("v", -1));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Brigg", "brigg", "Fregatte"}));
  EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
  closePrefs();
}

TEST(Prefs, MissingFileReadsFallbacksAndCreatesNothing) {
  TempDir dir;
  // 0 means no file was loaded; the session still takes calls, but reads fall back, writes are
  // dropped and no file is made.
  EXPECT_EQ(openPrefs("missing.ini"), 0);
  selectGroup("A");
  EXPECT_EQ(readInt("x", 5), 5);
  EXPECT_EQ(readFloat("y", 0.5f), 0.5f);
  writeInt("x", 1);
  EXPECT_EQ(examineGroups(), 0);
  closePrefs();
  struct stat info {};
  EXPECT_NE(stat("missing.ini", &info), 0);
  EXPECT_EQ(openPrefs("."), 0) << "a folder is not a preferences file";
}

TEST(Prefs, SelectingAMissingGroupCreatesItOnlyWhenWritten) {
  TempDir dir;
  const std::string original = "[A]\r\nx = 1\r\n";
  writeFile(fileName, original);
  ASSERT_EQ(openPrefs(fileName), 1);
  selectGroup("B");
  // The missing group becomes current by name, yet reading alone does not add it to the file.
  EXPECT_EQ(readInt("x", 3), 3);
  EXPECT_EQ(groupName(), "B");
  closePrefs();
  EXPECT_EQ(readFile(fileName), original);
}

TEST(Prefs, OpeningAnotherFileClosesTheFirstAsClosePrefsWould) {
  TempDir dir;
  writeFile("one.ini", "[A]\nx=1\n");
  writeFile("two.ini", "[B]\ny=2\n");
  ASSERT_EQ(openPrefs("one.ini"), 1);
  selectGroup("A");
  writeInt("x", 5);
  // Opening a second file saves the first one's write, as a close would, and the write is not
  // carried over.
  ASSERT_EQ(openPrefs("two.ini"), 1);
  selectGroup("A");
  EXPECT_EQ(readInt("x", -1), -1);
  selectGroup("B");
  EXPECT_EQ(readInt("y", -1), 2);
  closePrefs();
  EXPECT_EQ(readFile("one.ini"), "[A]\r\nx = 5\r\n");
  EXPECT_EQ(readFile("two.ini"), "[B]\ny=2\n");
}

TEST(Prefs, ReadOnlyFileKeepsItsContent) {
  TempDir dir;
  const std::string original = "[A]\nx=1\n";
  writeFile(fileName, original);
  chmod(fileName, 0444);
  ASSERT_EQ(openPrefs(fileName), 1);
  selectGroup("A");
  // The write cannot be saved; the close leaves content and mode as they were.
  writeInt("x", 2);
  closePrefs();
  EXPECT_EQ(readFile(fileName), original);
  struct stat info {};
  ASSERT_EQ(stat(fileName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0444u);
}

TEST(Prefs, RewriteKeepsPermissionsAndLeavesNoTemporaryFile) {
  TempDir dir;
  writeFile(fileName, "[A]\nx=1\n");
  chmod(fileName, 0640);
  ASSERT_EQ(openPrefs(fileName), 1);
  selectGroup("A");
  writeInt("x", 2);
  closePrefs();
  struct stat info {};
  ASSERT_EQ(stat(fileName, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  int entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    entries += entry.is_regular_file();
  // Exactly one regular file remains, so no helper file outlives the save.
  EXPECT_EQ(entries, 1);
}

// A shared install: the player may write the data file but not the folder
// it lies in. The ship editor's "Speichern" runs in a child process as an
// unprivileged user ("nobody" when we are root).
struct InstallCase {
  // folderMode and fileMode are set before the save; saved tells whether the file then holds the
  // new content, and sameInode whether it is still the same file.
  const char* what;
  mode_t folderMode, fileMode;
  // A limit equal to the original's size stands for a full disk: the save must fail and leave the
  // original as it was.
  rlim_t fileSizeLimit;  // RLIM_INFINITY, or the bytes a full disk leaves
  bool saved;            // the file holds the new classes afterwards
  bool sameInode;        // rewritten in place rather than replaced
};

// The child's exit code when it stays root; the test then skips.
const int childCannotDrop = 77;

// Only root drops rights, to "nobody" or to 65534 if no such user exists. Groups and gid go first,
// since after setuid the process may no longer change them, and the final check confirms root is
// gone.
void dropRootRights() {
  if (geteuid() != 0) return;
  const passwd* nobody = getpwnam("nobody");
  uid_t uid = nobody ? nobody->pw_uid : 65534;
  gid_t gid = nobody ? nobody->pw_gid : 65534;
  if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0 || geteuid() == 0)
    _exit(childCannotDrop);
}

// Saves the classes as the player would; the exit code of the child.
int saveAsPlayer(const std::string& folder, rlim_t fileSizeLimit) {
  // The child does the save with lowered rights and a file size limit, so the parent's rights and
  // limits stay as they were. It returns -1 if the fork or the wait fails or if the child died by
  // a signal.
  pid_t child = fork();
  if (child == 0) {
    dropRootRights();
    // Without this the signal for a write past RLIMIT_FSIZE would end the child instead of failing
    // the write.
    signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
    rlimit limit{fileSizeLimit, fileSizeLimit};
    // chdir puts dataFileName inside the case's folder; exit code 2 reports a failed setup.
    if (chdir(folder.c_str()) != 0 || setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(2);
    writeShipClasses();
    _exit(0);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  // Sorted, so the listing compares the same on any file system.
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Prefs, SavesReachTheDataFileOfAFolderThePlayerCannotWrite) {
  TempDir dir;
  chmod(dir.path.c_str(), 0755);  // the unprivileged child must get in
  const std::string original = "[Fregatte]\r\nTopspeed = 3.000000\r\n";
  // The expected bytes come from the same save in a folder with no limits; ASSERT_NE makes sure
  // the change is visible in the file.
  shipClasses = {frigateClass()};
  shipClasses[0].Topspeed = 4;
  // What the same save writes where nothing stands in its way.
  writeFile(dataFileName, original);
  writeShipClasses();
  const std::string expected = readFile(dataFileName);
  ASSERT_NE(expected, original);

  const InstallCase cases[] = {
      {"writable file, read-only folder", 0555, 0666, RLIM_INFINITY, true, true},
      {"read-only file, read-only folder", 0555, 0444, RLIM_INFINITY, false, true},
      {"full disk, read-only folder", 0555, 0666, original.size(), false, true},
      {"full disk, writable folder", 0777, 0666, original.size(), false, true},
      {"writable folder: replaced as before", 0777, 0666, RLIM_INFINITY, true, false},
  };
  for (const InstallCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own folder, named by its index 0 to 4.
    const std::string folder = dir.file(std::to_string(&c - cases));
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string file = folder + "/" + dataFileName, link = folder + "/zweiter-name.ini";
    writeFile(file, original);
    ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
    // A second hard link shows an in-place rewrite through both names, while a replaced file would
    // leave the link on the old content.
    ASSERT_EQ(::link(file.c_str(), link.c_str()), 0);
    // The folder mode comes last, after the file and the link have been made in it.
    ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
    struct stat before {}, after {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);

    int result = saveAsPlayer(folder, c.fileSizeLimit);
    chmod(folder.c_str(), 0755);  // so that the folder can be removed again
    if (result == childCannotDrop) GTEST_SKIP() << "cannot drop to an unprivileged user here";
    ASSERT_EQ(result, 0);

    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(readFile(file), c.saved ? expected : original);
    // A writable folder with room gets a new file; every other case keeps the old one, even when a
    // save fails.
    EXPECT_EQ(after.st_ino == before.st_ino, c.sameInode);
    EXPECT_EQ(after.st_mode, before.st_mode);
    if (c.sameInode) {
      EXPECT_EQ(after.st_uid, before.st_uid);
      EXPECT_EQ(after.st_gid, before.st_gid);
      // Only the data file and its link name the file, so its count is 2.
      EXPECT_EQ(after.st_nlink, 2u);
      EXPECT_EQ(readFile(link), readFile(file)) << "both names are one file";
    }
    EXPECT_EQ(folderEntries(folder),
              (std::vector<std::string>{dataFileName, "zweiter-name.ini"}))
        << "no temporary file is left";
  }
}

// Each group is found by a lower-case name and its value goes from i to i+1.
TEST(Prefs, HundredThousandGroupsAreIndexed) {
  TempDir dir;
  const int count = 100000;
  std::string file;
  for (int i = 0; i < count; ++i)
    file += "[G" + std::to_string(i) + "]\nv=" + std::to_string(i) + "\n";
  writeFile(fileName, file);
  ASSERT_EQ(openPrefs(fileName), 1);
  for (int i = 0; i < count; ++i) {
    selectGroup("g" + std::to_string(i));
    writeInt("v", readInt("v", -1) + 1);
  }
  closePrefs();
  ASSERT_EQ(openPrefs(fileName), 1);
  long long sum = 0;
  int groupsSeen = 0;
  examineGroups();
  while (nextGroup()) {
    sum += readInt("v", 0);
    ++groupsSeen;
  }
  closePrefs();
  EXPECT_EQ(groupsSeen, count);
  // The values 1…100000 add up to 5,000,050,000, past int range, hence long long.
  EXPECT_EQ(sum, static_cast<long long>(count) * (count + 1) / 2);
}

TEST(Prefs, HugeAndLongLineFilesLoad) {
  TempDir dir;
  // One 20 MB line ahead of a real group, then 30 MB of short entries.
  std::string file = "[Lang]\nk=" + std::string(20u << 20, '7') + "\n[Kurz]\n";
  while (file.size() < (50u << 20)) file += "a=b\n";
  file += "[Ende]\nx=3";
  writeFile(fileName, file);
  ASSERT_EQ(openPrefs(fileName), 1);
  selectGroup("Lang");
  // Twenty million sevens clamp to INT_MAX and FLT_MAX.
  EXPECT_EQ(readInt("k", 0), INT_MAX);
  EXPECT_EQ(readFloat("k", 0.0f), FLT_MAX);
  selectGroup("Ende");
  EXPECT_EQ(readInt("x", 0), 3);
  closePrefs();
}

TEST(Prefs, FileOfNulBytesHasNoGroups) {
  TempDir dir;
  // With no "[" there is no named group, and x is not found, so its fallback comes back.
  writeFile(fileName, std::string(4096, '\0'));
  ASSERT_EQ(openPrefs(fileName), 1);
  ASSERT_EQ(examineGroups(), 1);
  EXPECT_EQ(nextGroup(), 0);
  EXPECT_EQ(readInt("x", 6), 6);
  closePrefs();
}

// Random files of the characters that matter to the syntax: loading never
// fails, and a rewritten file comes back unchanged from a second rewrite.
TEST(Prefs, RandomFilesRewriteStably) {
  // Twelve bytes from the literal plus a NUL added after, thirteen symbols in all, since a NUL
  // inside the literal would need its length given.
  const std::string alphabet = std::string("[]=;\r\n \tab\xE4\x81", 12) + std::string(1, '\0');
  uint32_t seed = 12345;
  // A fixed seed makes every round the same on each run; the shift keeps the higher bits.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  auto writeOne = [] {
    selectGroup("a");
    writeInt("b", 1);
  };
  for (int round = 0; round < 100; ++round) {
    std::string file;
    size_t length = next() % 200;
    for (size_t i = 0; i < length; ++i) file += alphabet[next() % alphabet.size()];
    std::string once = rewritten(file, writeOne);
    // Whatever the input held, the write must show in the output.
    EXPECT_NE(once.find("b = 1\r\n"), std::string::npos) << round;
    // A second rewrite of the output must give it back byte for byte.
    EXPECT_EQ(rewritten(once, writeOne), once) << round;
  }
}

}  // namespace
