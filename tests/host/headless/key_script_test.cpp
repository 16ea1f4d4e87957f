#include "host/headless/key_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "host/codepage/code_page_by_name.h"

namespace host {
namespace {

using Kind = ScriptEvent::Kind;

std::vector<ScriptEvent> Parse(const std::string& text) {
  KeyScript script;
  std::string error;
  EXPECT_TRUE(ParseKeyScript(text, script, error)) << text << ": " << error;
  return script.events;
}

std::string ErrorOf(const std::string& text) {
  KeyScript script;
  std::string error;
  EXPECT_FALSE(ParseKeyScript(text, script, error)) << text;
  return error;
}

ScriptEvent Key(int code) {
  return {Kind::Key, static_cast<uint8_t>(code)};
}
ScriptEvent Ext(int scan) {
  return {Kind::Extended, static_cast<uint8_t>(scan)};
}

TEST(KeyScriptTest, EveryName) {
  const std::pair<const char*, ScriptEvent> cases[] = {
      {"<Enter>", Key(13)},        {"<Esc>", Key(27)},
      {"<Tab>", Key(9)},           {"<BS>", Key(8)},
      {"<Space>", Key(32)},        {"<lt>", Key('<')},
      {"<C-A>", Key(1)},           {"<C-M>", Key(13)},
      {"<C-Z>", Key(26)},          {"<Char 0>", Key(0)},
      {"<Char 255>", Key(255)},    {"<Char 65>", Key(65)},
      {"<Up>", Ext(72)},           {"<Down>", Ext(80)},
      {"<Left>", Ext(75)},         {"<Right>", Ext(77)},
      {"<Home>", Ext(71)},         {"<End>", Ext(79)},
      {"<PgUp>", Ext(73)},         {"<PgDn>", Ext(81)},
      {"<Ins>", Ext(82)},          {"<Del>", Ext(83)},
      {"<F1>", Ext(59)},           {"<F2>", Ext(60)},
      {"<F3>", Ext(61)},           {"<F4>", Ext(62)},
      {"<F5>", Ext(63)},           {"<F6>", Ext(64)},
      {"<F7>", Ext(65)},           {"<F8>", Ext(66)},
      {"<F9>", Ext(67)},           {"<F10>", Ext(68)},
      {"<S-Tab>", Ext(15)},        {"<C-Left>", Ext(115)},
      {"<C-Right>", Ext(116)},     {"<C-End>", Ext(117)},
      {"<C-PgUp>", Ext(132)},      {"<C-PgDn>", Ext(118)},
      {"<Scan 0>", Ext(0)},        {"<Scan 30>", Ext(30)},
      {"<Scan 255>", Ext(255)},    {"<Break>", {Kind::Break, 0}},
      {"<Dump>", {Kind::Dump, 0}},
  };
  for (const auto& [text, event] : cases) {
    EXPECT_EQ(Parse(text), std::vector<ScriptEvent>{event}) << text;
  }
}

TEST(KeyScriptTest, ControlNamesRunFromAToZ) {
  std::string text;
  std::vector<ScriptEvent> expected;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    text += std::string("<C-") + letter + ">";
    expected.push_back(Key(letter - 'A' + 1));
  }
  EXPECT_EQ(Parse(text), expected);
}

TEST(KeyScriptTest, PlainCharactersAndLineEnds) {
  // Line feeds and carriage returns are no keys; a blank is the space bar; ">" is itself.
  EXPECT_EQ(Parse("a B\r\n~>\n\n9"),
            (std::vector<ScriptEvent>{Key('a'), Key(' '), Key('B'), Key('~'), Key('>'), Key('9')}));
  EXPECT_EQ(Parse(""), std::vector<ScriptEvent>{});
  EXPECT_EQ(Parse("x<lt>y"), (std::vector<ScriptEvent>{Key('x'), Key('<'), Key('y')}));
}

TEST(KeyScriptTest, CodePage437CharactersAbove7FhByTheirUnicodeForm) {
  const std::pair<const char*, int> cases[] = {
      {"\u00C7", 0x80}, {"\u00E9", 0x82}, {"\u2591", 0xB0}, {"\u2500", 0xC4},
      {"\u03B1", 0xE0}, {"\u00A0", 0xFF}, {"\u25A0", 0xFE},
  };
  for (const auto& [text, code] : cases) {
    EXPECT_EQ(Parse(text), std::vector<ScriptEvent>{Key(code)}) << code;
  }
}

// Under another code page the script's characters are that page's keys.
TEST(KeyScriptTest, CharactersAreKeysOfTheCodePage) {
  std::string error;
  const std::optional<fenro::CodePage> cp866 = CodePageByName("CP866", error);
  const std::optional<fenro::CodePage> koi8 = CodePageByName("KOI8-R", error);
  ASSERT_TRUE(cp866 && koi8) << error;
  KeyScript script;
  ASSERT_TRUE(ParseKeyScript("\u0416a\u2591", script, error, *cp866)) << error;
  EXPECT_EQ(script.events, (std::vector<ScriptEvent>{Key(0x86), Key('a'), Key(0xB0)}));
  script = {};
  ASSERT_TRUE(ParseKeyScript("\u0416", script, error, *koi8)) << error;
  EXPECT_EQ(script.events, std::vector<ScriptEvent>{Key(0xF6)});
  EXPECT_FALSE(ParseKeyScript("\u00C7", script, error, *koi8));
  EXPECT_EQ(error, "line 1: character U+00C7 is not a key of KOI8-R");
  EXPECT_EQ(ErrorOf("\u0416"), "line 1: character U+0416 is not a key of code page 437");
  EXPECT_FALSE(ParseKeyScript("\u0416", script, error, fenro::NoCodePage()));
  EXPECT_EQ(error,
            "line 1: character U+0416 is not a key of code page 437, the screen's under "
            "--codepage none");
}

TEST(KeyScriptTest, CharactersThatAreNoKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"\t", "U+0009"},      // a control character is typed by its name
      {"\u263A", "U+263A"},  // the picture of 01h
      {"\u2302", "U+2302"},  // the picture of 7Fh
      {"\u20AC", "U+20AC"},  // not in code page 437
      {"\U0001F600", "U+1F600"},
  };
  for (const auto& [text, named] : cases) {
    std::string error = ErrorOf(text);
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_NE(error.find(named), std::string::npos) << error;
  }
}

TEST(KeyScriptTest, UnknownNamesAreNamedWithTheirLine) {
  const std::pair<const char*, const char*> cases[] = {
      {"<Foo>", "<Foo>"},
      {"<enter>", "<enter>"},
      {"<F11>", "<F11>"},
      {"<C-a>", "<C-a>"},
      {"<Char 256>", "<Char 256>"},
      {"<Char -1>", "<Char -1>"},
      {"<Char 1x>", "<Char 1x>"},
      {"<Char>", "<Char>"},
      {"<Char  5>", "<Char  5>"},
      {"<Scan 999>", "<Scan 999>"},
      {"<>", "<>"},
      {"< Enter>", "< Enter>"},
  };
  for (const auto& [text, token] : cases) {
    std::string error = ErrorOf(text);
    EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    EXPECT_NE(error.find(token), std::string::npos) << error;
  }
}

TEST(KeyScriptTest, LineNumbersCountLineFeeds) {
  EXPECT_EQ(ErrorOf("ab\n<Enter>\r\nxy <Bogus> z\n").substr(0, 7), "line 3:");
  EXPECT_NE(ErrorOf("ab\n<Enter>\r\nxy <Bogus> z\n").find("<Bogus>"), std::string::npos);
  EXPECT_EQ(ErrorOf("\n\n\n\n<Nope>").substr(0, 7), "line 5:");
}

TEST(KeyScriptTest, UnterminatedNames) {
  std::string atEnd = ErrorOf("ok\n<Enter");
  EXPECT_EQ(atEnd.substr(0, 7), "line 2:");
  EXPECT_NE(atEnd.find("<Enter"), std::string::npos) << atEnd;
  // A name does not run over a line end, even when a ">" follows later.
  std::string acrossLines = ErrorOf("<Ent\ner>");
  EXPECT_EQ(acrossLines.substr(0, 7), "line 1:");
  EXPECT_NE(acrossLines.find("<Ent"), std::string::npos) << acrossLines;
}

// Many keys on one line read as the same keys one a line, and a faulty name at the end of a
// long line is still found on its own line. (A line end is looked for only inside a name: a
// search to the end of the line at every name made such a line cost its length squared.)
TEST(KeyScriptTest, LongLinesOfNames) {
  std::string oneLine;
  std::string oneALine;
  constexpr int kKeys = 100000;
  for (int i = 1; i <= kKeys; ++i) {
    const char* token = i % 3 == 0 ? "x" : i % 3 == 1 ? "<Up>" : "<Dump>";
    oneLine += token;
    oneALine += token;
    oneALine += '\n';
  }
  const std::vector<ScriptEvent> events = Parse(oneLine);
  ASSERT_EQ(events.size(), static_cast<std::size_t>(kKeys));
  EXPECT_EQ(events[kKeys - 2], Key('x'));
  EXPECT_EQ(events[kKeys - 1], Ext(72));
  EXPECT_EQ(events, Parse(oneALine));
  EXPECT_EQ(ErrorOf(oneLine + "<Enter").substr(0, 7), "line 1:");
  EXPECT_EQ(ErrorOf(oneLine + "\n" + oneLine + "<Ent\ner>").substr(0, 7), "line 2:");
  EXPECT_EQ(ErrorOf(oneLine + "<Ent\n" + oneLine + ">").substr(0, 7), "line 1:");
}

TEST(KeyScriptTest, MalformedUtf8) {
  const char* cases[] = {
      "\xFF",              // never valid
      "\xC3",              // cut short
      "\xC3(",             // a lead byte without its continuation
      "\x80",              // a lone continuation byte
      "\xC1\x81",          // "A" in two bytes (overlong)
      "\xE0\x80\xB0",      // overlong "0"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // beyond U+10FFFF
  };
  for (const char* text : cases) {
    std::string error = ErrorOf(std::string("a\n") + text);
    EXPECT_EQ(error.substr(0, 7), "line 2:") << error;
    EXPECT_NE(error.find("UTF-8"), std::string::npos) << error;
  }
}

TEST(KeyScriptTest, LoadNamesTheFile) {
  KeyScript script;
  std::string error;
  EXPECT_FALSE(LoadKeyScript("/nonexistent/keys.txt", script, error));
  EXPECT_NE(error.find("/nonexistent/keys.txt"), std::string::npos) << error;

  char path[] = "/tmp/fenro_keys_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::FILE* file = fdopen(fd, "w");
  std::fputs("a<Enter>\n<Oops>", file);
  std::fclose(file);
  EXPECT_FALSE(LoadKeyScript(path, script, error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("line 2"), std::string::npos) << error;
  EXPECT_NE(error.find("<Oops>"), std::string::npos) << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  std::remove(path);
}

// A script is read no further than its cap: a script of exactly that size runs, one byte more
// or a device without end is refused by a message naming the cap.
TEST(KeyScriptTest, LoadStopsAtTheCap) {
  char path[] = "/tmp/fenro_keys_XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  std::FILE* file = fdopen(fd, "w");
  const std::string mebibyte(1 << 20, 'a');
  for (std::size_t i = 0; i < (kLargestKeyScript >> 20); ++i) std::fputs(mebibyte.c_str(), file);
  std::fclose(file);
  KeyScript script;
  std::string error;
  EXPECT_TRUE(LoadKeyScript(path, script, error)) << error;
  EXPECT_EQ(script.events.size(), kLargestKeyScript);
  file = std::fopen(path, "a");
  std::fputs("a", file);
  std::fclose(file);
  EXPECT_FALSE(LoadKeyScript(path, script, error));
  EXPECT_EQ(error, "the key script " + std::string(path) +
                       " is larger than 16 MiB, the most a key script may be");
  std::remove(path);
  EXPECT_FALSE(LoadKeyScript("/dev/zero", script, error));
  EXPECT_EQ(error, "the key script /dev/zero is larger than 16 MiB, the most a key script may be");
}

}  // namespace
}  // namespace host
