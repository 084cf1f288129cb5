/*
 * Checks the INI parser from both ends: exact bytes are written to disk and parsed into a list of
 * entries, and lists built by setters are written out and compared as text. The parser keeps one
 * flat list in order, so many checks index items directly and depend on the order of the lines or
 * Set calls before them. Files use relative names, and every test creates a ScratchFolder before
 * touching one. Later tests cover cut fields, arbitrary bytes, failed writes and very long lists.
 * The last one compares the parser with a small sscanf model of the reading rules.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ScratchFolder.h"
#include "config/Ini.h"

namespace {

// Goes through a real file, so the constructor's own line splitting is under test. Each call
// overwrites the previous test.ini.
IniParser ReadBytes(const std::string& bytes) {
  WriteTestFile("test.ini", bytes);
  return IniParser("test.ini");
}

// Returns the exact bytes written, so blank lines and section order are compared too.
std::string WriteToText(IniParser& ini) {
  ini.Write("out.ini");
  return ReadTestFile("out.ini");
}

// The file is a std::string because some cases hold NUL bytes. With found false, value is ignored
// and the caller's buffer must stay unchanged.
struct ReadCase {
  const char* name;
  std::string file;
  const char* section;
  const char* key;
  bool found;
  const char* value;  // expected when found
  size_t entries;     // every entry the file gives, duplicates included
};

}  // namespace

TEST(IniRead, HandEditedLinesParseByTheLineRules) {
  ScratchFolder folder;
  // The cases with NUL bytes pass an explicit length, since building a string from a bare literal
  // would stop at the first NUL. For "k=ab\0cd\nz=1\n" that is 12 bytes: the value ends at "ab",
  // yet the next line is still read, giving two entries.
  const ReadCase cases[] = {
      {"key in a section", "[Window]\nFullScreen=true\n", "Window", "FullScreen", true, "true", 1},
      {"key before any header", "FullScreen=true\n[Window]\n", "", "FullScreen", true, "true", 1},
      {"header does not reach back", "FullScreen=true\n[Window]\n", "Window", "FullScreen", false, "", 1},
      {"spaces around = stay in the key", "[Window]\nFullScreen = true\n", "Window", "FullScreen", false, "", 1},
      {"key with its trailing space", "[Window]\nFullScreen = true\n", "Window", "FullScreen ", true, "true", 1},
      {"empty value", "[W]\nFullScreen=\n", "W", "FullScreen", false, "", 0},
      {"empty value at end of file", "[W]\nFullScreen=", "W", "FullScreen", false, "", 0},
      {"value holds ; and =", "Name=a;b=c\n", "", "Name", true, "a;b=c", 1},
      {"; before = rejects the line", "Full;Screen=1\n", "", "Full", false, "", 0},
      {"tab ends the value", "VSync=true\t# note\n", "", "VSync", true, "true", 1},
      {"CR LF stays out of the value", "[W]\r\nVSync=true\r\n", "W", "VSync", true, "true", 1},
      // The second pattern takes what the first refused: blanks that reach the line's end.
      {"only spaces after =", "K=  \n", "", "K", true, "  ", 1},
      {"only a tab after =", "K=\t\n", "", "K", false, "", 0},
      {"leading blanks skipped, trailing kept", "K=  two words  \n", "", "K", true, "two words  ", 1},
      {"header with trailing text", "[Window] trailing text\nA=1\n", "Window", "A", true, "1", 1},
      {"unterminated header takes the newline", "[Window\nA=1\n", "Window\n", "A", true, "1", 1},
      {"header stops at [", "[Win[dow]\nA=1\n", "Win", "A", true, "1", 1},
      {"indented header is no header", " [Window]\nA=1\n", "", "A", true, "1", 1},
      {"empty header is no header", "[W]\n[]\nA=1\n", "W", "A", true, "1", 1},
      {"# and ; lines are comments", "# A=1\n; A=2\nA=3\n", "", "A", true, "3", 1},
      {"first match wins, duplicates kept", "[A]\nk=1\n[B]\nk=2\n[A]\nk=3\n", "A", "k", true, "1", 3},
      {"no final newline", "[W]\nk=v", "W", "k", true, "v", 1},
      {"NUL ends what a line says", std::string("k=ab\0cd\nz=1\n", 12), "", "k", true, "ab", 2},
      {"line of only NUL", std::string("\0\0\0\nz=1\n", 8), "", "z", true, "1", 1},
      {"lookups are case-sensitive", "[Window]\nvsync=true\n", "Window", "VSync", false, "", 1},
  };
  for (const ReadCase& c : cases) {
    IniParser ini = ReadBytes(c.file);
    // The marker text shows whether a failed lookup wrote to the buffer.
    char value[256] = "untouched";
    bool found = ini.GetString(c.section, c.key, value);
    EXPECT_EQ(found, c.found) << c.name;
    EXPECT_STREQ(value, c.found ? c.value : "untouched") << c.name;
    EXPECT_EQ(ini.items.size(), c.entries) << c.name;
    // Reading does not infer types: even "true" or "1" is stored as a string, and the typed
    // getters convert it on request.
    for (const IniParser::ConfigItem& item : ini.items) EXPECT_EQ(item.itemType, INI_STRING) << c.name;
  }
}

TEST(IniRead, MissingFileGivesEmptyList) {
  ScratchFolder folder;
  IniParser ini("nothing-here.ini");
  // A value other than 0 reveals a getter that clears its output when the key is missing.
  int out = 7;
  EXPECT_TRUE(ini.items.empty());
  EXPECT_FALSE(ini.GetInteger("", "A", &out));
  EXPECT_EQ(out, 7);
}

TEST(IniGet, ConversionsFollowStrtolStrtodAndTheBoolTruths) {
  ScratchFolder folder;
  struct BoolCase {
    const char* text;
    bool expected;
  };
  const BoolCase bools[] = {{"true", true}, {"TRUE", true},   {"True", true},  {"tRuE", true},
                            {"1", true},    {"yes", false},   {"on", false},   {"0", false},
                            {"1.0", false}, {"true ", false}, {"false", false}};
  for (const BoolCase& b : bools) {
    IniParser ini = ReadBytes(std::string("B=") + b.text + "\n");
    // Starts as the opposite of the expected answer, so a getter that returns true without storing
    // anything fails the next check.
    bool out = !b.expected;
    EXPECT_TRUE(ini.GetBool("", "B", &out)) << b.text;
    EXPECT_EQ(out, b.expected) << "\"" << b.text << "\"";
  }

  // Numbers are taken from the front of the text and the rest is ignored: "42abc" gives 42 and
  // "1.5x" gives 1.5.
  IniParser ini = ReadBytes("I=42abc\nN=abc\nF=1.5x\nG=nope\nM=-7\n");
  int i = 99;
  float f = 9.0f;
  EXPECT_TRUE(ini.GetInteger("", "I", &i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(ini.GetInteger("", "M", &i));
  EXPECT_EQ(i, -7);
  EXPECT_TRUE(ini.GetInteger("", "N", &i));  // found but not a number: 0
  EXPECT_EQ(i, 0);
  EXPECT_TRUE(ini.GetFloat("", "F", &f));
  EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_TRUE(ini.GetFloat("", "G", &f));
  EXPECT_EQ(f, 0.0f);
  // A missing key differs from an unreadable number: the call returns false and the 5 stays, where
  // "abc" returned true and stored 0.
  i = 5;
  EXPECT_FALSE(ini.GetInteger("", "Missing", &i));
  EXPECT_EQ(i, 5);
}

TEST(IniSet, SetKeepsPositionOrAppendsAndFormatsByType) {
  ScratchFolder folder;
  IniParser ini = ReadBytes("[S]\nA=1\nB=2\nC=3\n");
  EXPECT_TRUE(ini.SetBool("S", "B", true));
  ASSERT_EQ(ini.items.size(), 3u);
  // B is still at index 1, between A and C, and its type has changed from string to bool along
  // with its value.
  EXPECT_STREQ(ini.items[1].key, "B");
  EXPECT_STREQ(ini.items[1].value, "true");
  EXPECT_EQ(ini.items[1].itemType, INI_BOOL);

  EXPECT_TRUE(ini.SetBool("S", "D", false));
  EXPECT_TRUE(ini.SetInteger("S", "E", -12));
  EXPECT_TRUE(ini.SetFloat("S", "F", 1.5f));
  EXPECT_TRUE(ini.SetComment("S", "G", "a note"));
  // Key A already exists in S, but section and key together identify an entry, so this appends an
  // eighth one.
  EXPECT_TRUE(ini.SetString("T", "A", "other section"));
  ASSERT_EQ(ini.items.size(), 8u);
  EXPECT_STREQ(ini.items[3].value, "false");
  EXPECT_STREQ(ini.items[4].value, "-12");
  EXPECT_EQ(ini.items[4].itemType, INI_INTEGER);
  EXPECT_STREQ(ini.items[5].value, "1.500000");
  EXPECT_EQ(ini.items[5].itemType, INI_FLOAT);
  EXPECT_EQ(ini.items[6].itemType, INI_COMMENT);
  EXPECT_STREQ(ini.items[7].section, "T");
  // A comment is written as "; " and its value; its key G only names it in the list and does not
  // reach the file.
  EXPECT_EQ(WriteToText(ini),
            "\n[S]\nA=1\nB=true\nC=3\nD=false\nE=-12\nF=1.500000\n; a note\n\n[T]\nA=other section\n");
}

// Entries outside any section are written first, although One was set before them. Placed after a
// header, they would read back as part of that section.
TEST(IniWrite, GroupsSectionsInFirstAppearanceOrder) {
  ScratchFolder folder;
  IniParser ini;
  ini.SetString("One", "a", "1");
  ini.SetString("", "top", "x");
  ini.SetString("Two", "b", "2");
  ini.SetString("One", "c", "3");
  ini.SetComment("", "note", "outside");
  ini.SetString("Two", "d", "4");
  EXPECT_EQ(WriteToText(ini), "top=x\n; outside\n\n[One]\na=1\nc=3\n\n[Two]\nb=2\nd=4\n");

  // Even an empty list writes one newline, so the file exists and is not empty.
  IniParser empty;
  EXPECT_EQ(WriteToText(empty), "\n");
}

TEST(IniWrite, EveryOneOfManySectionsIsWrittenAndReadsBack) {
  ScratchFolder folder;
  IniParser ini;
  for (int s = 0; s < 25; ++s) {
    std::string section = "Section" + std::to_string(s);
    ini.SetInteger(section.c_str(), "n", s);
  }
  ini.Write("many.ini");
  IniParser back("many.ini");
  ASSERT_EQ(back.items.size(), 25u);
  for (int s = 0; s < 25; ++s) {
    std::string section = "Section" + std::to_string(s);
    // No section stores -1, so a lookup that leaves n alone cannot pass by chance.
    int n = -1;
    EXPECT_TRUE(back.GetInteger(section.c_str(), "n", &n)) << section;
    EXPECT_EQ(n, s);
  }
}

TEST(IniLimits, OverlongFieldsAreCutToTheirWidths) {
  ScratchFolder folder;
  const std::string longSection(40, 's');
  const std::string longKey(100, 'k');
  const std::string longValue(400, 'v');

  IniParser set;
  set.SetString(longSection.c_str(), longKey.c_str(), longValue.c_str());
  // The lookup has to cut the section and key the same way as the stored ones. Comparing the full
  // 100-character key with its 63 stored characters would never match and would append a second
  // entry.
  set.SetString(longSection.c_str(), longKey.c_str(), "again");  // same cut key: replaced
  ASSERT_EQ(set.items.size(), 1u);
  EXPECT_TRUE(set.items[0].cut);
  EXPECT_EQ(std::string(set.items[0].section), longSection.substr(0, 31));
  EXPECT_EQ(std::string(set.items[0].key), longKey.substr(0, 63));
  char out[256] = "";
  EXPECT_TRUE(set.GetString(longSection.c_str(), longKey.c_str(), out));
  EXPECT_STREQ(out, "again");

  // Lines far longer than any field, as read from a hand-made file.
  IniParser read = ReadBytes("[" + longSection + "]\n" + longKey + "=" + longValue + "\n" + std::string(5000, 'x') +
                             "=" + std::string(9000, 'y') + "\n");
  ASSERT_EQ(read.items.size(), 2u);
  EXPECT_EQ(std::string(read.items[0].section), longSection.substr(0, 31));
  EXPECT_EQ(std::string(read.items[0].key), longKey.substr(0, 63));
  EXPECT_EQ(std::string(read.items[0].value), longValue.substr(0, 255));
  EXPECT_EQ(std::string(read.items[1].value), std::string(255, 'y'));
  EXPECT_TRUE(read.items[0].cut);
  EXPECT_TRUE(read.items[1].cut);
  // A key of 63 and a value of 255 characters fit exactly, so cut must stay false; it marks lost
  // text, not a full field.
  EXPECT_FALSE(ReadBytes("[S]\n" + std::string(63, 'k') + "=" + std::string(255, 'v') + "\n").items.at(0).cut);
  // A shortened section header marks the entries under it as cut, even when their own key and
  // value are short.
  EXPECT_TRUE(ReadBytes("[" + longSection + "]\nk=v\n").items.at(0).cut);
  EXPECT_EQ(WriteToText(read), "\n[" + longSection.substr(0, 31) + "]\n" + longKey.substr(0, 63) + "=" +
                                   longValue.substr(0, 255) + "\n" + std::string(63, 'x') + "=" +
                                   std::string(255, 'y') + "\n");
}

TEST(IniLimits, ArbitraryBytesReadWithoutOverrun) {
  ScratchFolder folder;
  // A fixed pseudo-random stream, biased towards the bytes the rules react to.
  uint32_t seed = 12345;
  // Unsigned arithmetic wraps by definition, so the same bytes come out on every run and a failing
  // round can be repeated. The shift drops the low bits, which vary least in this kind of
  // generator.
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  const char special[] = {'[', ']', '=', ';', '#', '\n', '\r', '\t', ' ', '\0'};
  for (int round = 0; round < 60; ++round) {
    std::string bytes;
    // The first 50 rounds stay below 2,000 bytes; the last ten may reach 199,999.
    size_t length = next() % (round < 50 ? 2000 : 200000);
    for (size_t i = 0; i < length; ++i) {
      uint32_t r = next();
      // About a third of the bytes come from the special list, so headers, keys and line ends turn
      // up often enough to matter.
      bytes.push_back(r % 3 == 0 ? special[r % sizeof(special)] : static_cast<char>(r >> 4));
    }
    IniParser ini = ReadBytes(bytes);
    for (const IniParser::ConfigItem& item : ini.items) {
      // strnlen stops at the array's size, so a field without its terminator fails the check
      // instead of being read past its end.
      EXPECT_LE(strnlen(item.section, sizeof(item.section)), 31u);
      EXPECT_LE(strnlen(item.key, sizeof(item.key)), 63u);
      EXPECT_LE(strnlen(item.value, sizeof(item.value)), 255u);
      EXPECT_GT(strlen(item.key), 0u);
    }
    ini.Write("garbage-out.ini");
  }
  // One endless line without a newline, and a file of only NUL bytes.
  EXPECT_EQ(ReadBytes(std::string(1 << 20, 'a')).items.size(), 0u);
  // With no newline this is a single line, and it ends at its first byte, so it holds no entry.
  EXPECT_EQ(ReadBytes(std::string(1 << 16, '\0')).items.size(), 0u);
}

TEST(IniWrite, FailedWriteLeavesTheOldFile) {
  ScratchFolder folder;
  const std::string old = "\n[Keep]\nthis=file\n";
  IniParser ini;
  ini.SetString("New", "k", "v");

  // Whatever sits at the old temporary name is left alone; the write still
  // goes through (the file cannot be made at all: see SettingsWriteTest).
  WriteTestFile("blocked.ini", old);
  // A directory at that name cannot be opened as a file for writing, so a writer relying on this
  // fixed name would fail here.
  ASSERT_EQ(mkdir("blocked.ini.tmp", 0755), 0);
  ini.Write("blocked.ini");
  EXPECT_EQ(ReadTestFile("blocked.ini"), "\n[New]\nk=v\n");
  struct stat info;
  ASSERT_EQ(stat("blocked.ini.tmp", &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));

  // The disk fills in the middle of writing: the old file stays, no temporary is left.
  WriteTestFile("full.ini", old);
  // 400 entries come to more than 4,000 bytes, far over the 64-byte limit set below, so the write
  // must fail partway.
  IniParser big;
  for (int i = 0; i < 400; ++i) big.SetInteger("Big", ("key" + std::to_string(i)).c_str(), i);
  // By default this signal ends the process when a file grows past the limit. Ignored, the write
  // returns an error that the parser can handle.
  signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit tiny = saved;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one again afterwards.
  tiny.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
  big.Write("full.ini");
  // Restored before anything else is written, as the limit applies to the whole process and would
  // break later tests.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(ReadTestFile("full.ini"), old);
  EXPECT_EQ(ReadTestFile("full.ini.tmp"), "<missing>");

  // A folder that does not exist: nothing is written, nothing is left.
  ini.Write("no-such-folder/x.ini");
  EXPECT_EQ(ReadTestFile("no-such-folder/x.ini"), "<missing>");

  // A write that succeeds replaces the file and leaves no temporary.
  ini.Write("full.ini");
  EXPECT_EQ(ReadTestFile("full.ini"), "\n[New]\nk=v\n");
  EXPECT_EQ(ReadTestFile("full.ini.tmp"), "<missing>");
}

// A file of 100,000 keys, each also given again later under the same section:
// every lookup finds the first, Set changes the first, and writing keeps
// every entry in its place.
TEST(IniRead, ManyKeysKeepFirstMatch) {
  ScratchFolder folder;
  const int count = 100000;
  std::string text = "[mods]\n";
  for (int i = 0; i < count; ++i) text += "Mod" + std::to_string(i) + "=first" + std::to_string(i) + "\n";
  text += "[other]\nMod7=elsewhere\n[mods]\n";
  // Only even-numbered keys are repeated, adding 50,000 entries. With the one in [other] the list
  // holds 100,000 + 1 + 50,000 = 150,001.
  for (int i = 0; i < count; i += 2) text += "Mod" + std::to_string(i) + "=second\n";
  IniParser ini = ReadBytes(text);
  ASSERT_EQ(ini.items.size(), size_t(count + 1 + count / 2));
  // Looks up every key, so the cost of one search counts: scanning from the start would pass about
  // 50,000 entries on average.
  for (int i = 0; i < count; ++i) {
    char value[256] = "";
    ASSERT_TRUE(ini.GetString("mods", ("Mod" + std::to_string(i)).c_str(), value)) << i;
    ASSERT_EQ(std::string(value), "first" + std::to_string(i));
  }
  char value[256] = "";
  EXPECT_TRUE(ini.GetString("other", "Mod7", value));
  EXPECT_STREQ(value, "elsewhere");
  EXPECT_FALSE(ini.GetString("mods", ("Mod" + std::to_string(count)).c_str(), value));

  ini.SetBool("mods", "Mod4", true);  // the first Mod4, in place
  ini.SetBool("mods", "New", false);  // appended, then found
  EXPECT_STREQ(ini.items[4].value, "true");
  // One more than before: setting Mod4 replaced an entry, and only New was added.
  EXPECT_EQ(ini.items.size(), size_t(count + 2 + count / 2));
  bool flag = true;
  EXPECT_TRUE(ini.GetBool("mods", "New", &flag));
  EXPECT_FALSE(flag);

  // Written grouped by section: [mods] with every entry in list order, then [other].
  ini.Write("out.ini");
  IniParser back("out.ini");
  ASSERT_EQ(back.items.size(), ini.items.size());
  EXPECT_STREQ(back.items[4].value, "true");
  // In the original list this index held Mod7 of [other]. Grouping moves that entry to the end, so
  // the first repeated key, Mod0, takes its place.
  EXPECT_STREQ(back.items[count].key, "Mod0");
  EXPECT_STREQ(back.items[count].value, "second");
  EXPECT_STREQ(back.items.back().section, "other");
}

namespace {

// The reading rules as sscanf patterns: the reader matches lines by hand and
// must give exactly what these give, line for line.
std::vector<IniParser::ConfigItem> ReadWithPatterns(const std::string& bytes) {
  // A plain model of the reader, used only for comparison. It fills section, key and value, and
  // leaves the other fields zero.
  std::vector<IniParser::ConfigItem> items;
  std::string section;
  size_t at = 0;
  while (true) {
    size_t end = bytes.find('\n', at);
    // The newline stays in the line because the patterns react to it: an unterminated header takes
    // it into its name.
    std::string line = bytes.substr(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    const char* text = line.c_str();
    // The patterns set no width, but no match can be longer than the text itself, so buffers of
    // its length plus one always suffice.
    std::vector<char> first(strlen(text) + 1), second(strlen(text) + 1);
    if (text[0] != '#') {
      // sscanf counts stored fields, so this gives 1 even when the closing bracket is missing. For
      // "[]" nothing is stored, and the line goes on to the key patterns.
      if (sscanf(text, "[%[^][]]", first.data()) == 1) {
        section = std::string(first.data()).substr(0, INI_SECTION_MAX);
      } else {
        // Order matters. For "K=  two" the first pattern skips the blanks and reads "two"; the
        // second would keep them. For "K=  " the first finds nothing left after skipping, and the
        // second then reads the two spaces.
        for (const char* pattern :
             {"%[^;=]= %[^\t\r\n]", "%[^;=]=%[^\t\r\n]", "%[^;=] = %[^\t\r\n]", "%[^;=] =%[^\t\r\n]"}) {
          if (sscanf(text, pattern, first.data(), second.data()) == 2) {
            IniParser::ConfigItem item = {};
            snprintf(item.section, sizeof(item.section), "%s", section.c_str());
            snprintf(item.key, sizeof(item.key), "%s", first.data());
            snprintf(item.value, sizeof(item.value), "%s", second.data());
            items.push_back(item);
            // One line gives at most one entry; without this, a line matching several patterns
            // would be added once for each.
            break;
          }
        }
      }
    }
    // Tested after the line is handled, so a last line without a newline still counts. After a
    // final newline one empty line is processed, which matches nothing.
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return items;
}

}  // namespace

TEST(IniRead, LinesMatchExactlyAsTheSscanfPatternsMatchThem) {
  ScratchFolder folder;
  uint32_t seed = 777;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Short lines from the bytes the rules react to, and a few others.
  const char alphabet[] = {'[', ']', '=', ';', '#', '\r', '\t', ' ', '\v', '\f', '\0', 'a', 'B', '1', '\x80', '\xff'};
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    for (int line = 0; line < 200; ++line) {
      size_t length = next() % 12;
      for (size_t i = 0; i < length; ++i) bytes.push_back(alphabet[next() % sizeof(alphabet)]);
      // About one line in eight gets no newline and runs into the next, so longer lines and files
      // without a final newline occur too.
      if (next() % 8 != 0) bytes.push_back('\n');
    }
    IniParser ini = ReadBytes(bytes);
    std::vector<IniParser::ConfigItem> expected = ReadWithPatterns(bytes);
    // Stops the test on a mismatch, since the loop below indexes both lists by the expected size.
    ASSERT_EQ(ini.items.size(), expected.size()) << "round " << round;
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_STREQ(ini.items[i].section, expected[i].section) << "round " << round << " entry " << i;
      ASSERT_STREQ(ini.items[i].key, expected[i].key) << "round " << round << " entry " << i;
      ASSERT_STREQ(ini.items[i].value, expected[i].value) << "round " << round << " entry " << i;
    }
  }
}
