/*
 * Runs start-up on simulated machines and checks the globals it leaves: display choice, command
 * line, start directory and font directory. The adapter, arguments and environment go in through
 * the machine's options, StartUp() is called, and the results are then read from globals and from
 * the machine. The TestMachine therefore has to exist before StartUp() runs. The font directory
 * rules are also tested directly, by passing hand-built environment blocks to
 * FontDirFromEnvironment without a machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "pc/machine.h"
#include "screen/screen_writer.h"
#include "settings/settings.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

// What start-up decides for one command line on one adapter.
struct StartUpCase {
  // Printed through SCOPED_TRACE or a message, so a failing row of the table can be told from the
  // others.
  const char* name;
  pc::Adapter adapter;
  std::vector<std::string> arguments;
  bool mono;
  bool hercules;
  bool quick;
  int graphicsKind;
  uint8_t port3bf;  // 0: never written
};

constexpr auto kColour = pc::Adapter::Colour;
constexpr auto kMono = pc::Adapter::Mono;
constexpr auto kHercules = pc::Adapter::Hercules;

// Options are expected to match anywhere in the joined arguments, so "/q/h" sets both. The blank
// after each argument matters: "/H" and "2" join as "/H 2 ", which does not contain "/H2", and the
// port gets 03h instead of 01h. Mono and Hercules rows expect quick output whatever the arguments,
// and the Hercules row with /V5 still expects kind 2.
const StartUpCase kCases[] = {
    {"no arguments on colour", kColour, {}, false, false, false, 1, 0},
    {"/q lower case", kColour, {"/q"}, false, false, true, 1, 0},
    {"/E inside a word", kColour, {"abc/Edef"}, false, false, true, 1, 0},
    {"/Q in the second argument", kColour, {"font", "/Q"}, false, false, true, 1, 0},
    {"glued /q/h", kColour, {"/q/h"}, false, true, true, 2, 0x03},
    {"/H on colour", kColour, {"/H"}, false, true, true, 2, 0x03},
    {"/H2 alone", kColour, {"/H2"}, false, true, true, 2, 0x01},
    {"/h2 lower case", kHercules, {"/h2"}, true, true, true, 2, 0x01},
    {"/H and 2 apart", kHercules, {"/H", "2"}, true, true, true, 2, 0x03},
    {"mono without options", kMono, {}, true, false, true, 0, 0},
    {"mono ignores /Q and /ATT", kMono, {"/Q", "/ATT"}, true, false, true, 0, 0},
    {"Hercules found by the probe", kHercules, {}, true, true, true, 2, 0x03},
    {"/ATT", kColour, {"/att"}, false, false, false, 4, 0},
    {"/V7", kColour, {"/V7"}, false, false, false, 7, 0},
    {"/v3 lower case", kColour, {"/v3"}, false, false, false, 3, 0},
    {"/V alone", kColour, {"/V"}, false, false, false, 0, 0},
    {"/V with a letter", kColour, {"/VX"}, false, false, false, 0, 0},
    {"/MONO selects nothing", kColour, {"/MONO"}, false, false, false, 1, 0},
    {"/V on Hercules", kHercules, {"/V5"}, true, true, true, 2, 0x03},
};

TEST(StartUpTest, AdapterAndOptionTable) {
  for (const StartUpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each row gets its own machine, so a port value written in one row cannot be read back in the
    // next.
    TestMachine tm("", pc::Machine::Options{c.adapter, c.arguments, {}});
    StartUp();
    EXPECT_EQ(MonoAdapter, c.mono);
    EXPECT_EQ(HerculesCard, c.hercules);
    EXPECT_EQ(QuickVideo, c.quick);
    // Either flag is enough for monochrome memory and its cursor shape: "/H on colour" expects
    // B000h although MonoAdapter stays false.
    bool monoScreen = c.mono || c.hercules;
    EXPECT_EQ(VideoSegment, monoScreen ? 0xB000 : 0xB800);
    EXPECT_EQ(NormalCursor, monoScreen ? 0x0A0B : 0x0607);
    EXPECT_EQ(GraphicsKind, c.graphicsKind);
    EXPECT_EQ(tm.machine().HerculesConfig(), c.port3bf);
  }
}

TEST(StartUpTest, CommandLineIsTheArgumentsEachFollowedByABlankUpperCased) {
  TestMachine tm("", pc::Machine::Options{kColour, {"roman.kdf", "/q", "x\xE9y"}, {}});
  StartUp();
  // Only a..z change case; the byte E9h stays.
  EXPECT_EQ(CommandLine, "ROMAN.KDF /Q X\xE9Y ");
  // "ROMAN.KDF" and its blank take 10 characters, so "/Q" starts at position 11, counted from 1.
  EXPECT_EQ(OptionPos("/Q"), 11u);
  EXPECT_EQ(OptionPos("/H"), 0u);
  EXPECT_EQ(OptionPos("ROMAN"), 1u);
}

TEST(StartUpTest, CommandLineIsCutAfter80Characters) {
  struct Cut {
    std::size_t filler;  // length of the first argument
    bool quickSeen;
  };
  // The first argument and its blank take filler + 1 characters; "/Q" follows.
  const Cut cases[] = {{77, true}, {78, false}, {79, false}, {120, false}};
  for (const Cut& c : cases) {
    SCOPED_TRACE(c.filler);
    TestMachine tm("", pc::Machine::Options{kColour, {std::string(c.filler, 'A'), "/Q"}, {}});
    StartUp();
    // Filler, its blank, "/Q" and the last blank make filler + 4 characters. With 77 that is 81,
    // cut to 80: the final blank is lost but "/Q" survives in places 79 and 80. With 78 just the
    // slash fits.
    EXPECT_EQ(CommandLine.size(), std::min<std::size_t>(80, c.filler + 4));
    EXPECT_EQ(QuickVideo, c.quickSeen);
  }
}

TEST(StartUpTest, VAtTheVeryEndOfTheCutCommandLineGivesKindZero) {
  TestMachine tm("", pc::Machine::Options{kColour, {std::string(77, 'A'), "/V5"}, {}});
  StartUp();
  // 77 letters and a blank fill indexes 0 to 77, so "/V" takes the last two places and the digit 5
  // is cut off. Kind 0 below is thus the result for a /V with nothing after it.
  ASSERT_EQ(CommandLine.substr(78), "/V");
  EXPECT_EQ(GraphicsKind, 0);
}

TEST(StartUpTest, SettingsWithoutArguments) {
  TestMachine tm;
  StartUp();
  EXPECT_EQ(CommandLine, "");
  EXPECT_EQ(StartDir, "C:\\");
  EXPECT_EQ(FontDir, "C:\\");
  EXPECT_FALSE(IoFailed);
  EXPECT_EQ(Blanks, std::string(240, ' '));
}

TEST(StartUpTest, FontDirComesFromTheEnvironment) {
  TestMachine tm("", pc::Machine::Options{kColour, {}, {"PATH=C:\\DOS", "MORVA=D:\\FONTS"}});
  StartUp();
  // The value has no trailing backslash in the environment; the expected one is added by start-up.
  EXPECT_EQ(FontDir, "D:\\FONTS\\");
}

// --- FontDirFromEnvironment ---

std::vector<uint8_t> Block(const std::vector<std::string>& entries) {
  // Builds a block in the DOS layout: each entry ends in a NUL, and one more NUL closes the list.
  // With no entries the block is a single NUL.
  std::vector<uint8_t> block;
  for (const std::string& entry : entries) {
    block.insert(block.end(), entry.begin(), entry.end());
    block.push_back(0);
  }
  block.push_back(0);
  return block;
}

struct EnvCase {
  const char* name;
  std::vector<std::string> entries;
  std::string startDir;
  std::string expected;
};

TEST(FontDirTest, EnvironmentTable) {
  // Longer than the 240 characters the result may have, so the cut leaves no room for a backslash.
  const std::string longValue(300, 'L');
  const EnvCase cases[] = {
      {"no MORVA", {"PATH=C:\\"}, "C:\\FONTS", "C:\\FONTS\\"},
      {"no MORVA at a root", {}, "C:\\", "C:\\"},
      {"plain value", {"MORVA=D:\\F"}, "C:\\", "D:\\F\\"},
      {"trailing backslash kept", {"MORVA=D:\\F\\"}, "C:\\", "D:\\F\\"},
      {"semicolon ends the value", {"MORVA=E:\\X;F:\\Y"}, "C:\\", "E:\\X\\"},
      {"inside another entry", {"PATH=C:\\BIN;MORVA=E:\\X;F"}, "C:\\", "E:\\X\\"},
      {"suffix of a longer name", {"XMORVA=abc"}, "C:\\", "abc\\"},
      {"first occurrence wins", {"MORVA=one", "MORVA=two"}, "C:\\", "one\\"},
      {"case-sensitive", {"morva=abc"}, "C:\\S", "C:\\S\\"},
      {"empty value", {"MORVA="}, "C:\\S", "C:\\S\\"},
      {"value empty before semicolon", {"MORVA=;X"}, "C:\\S", "C:\\S\\"},
      {"249 bytes before: inside the first 255",
       {"A=" + std::string(246, 'x'), "MORVA=Q"},
       "C:\\",
       "Q\\"},
      {"250 bytes before: runs past the first 255",
       {"A=" + std::string(247, 'x'), "MORVA=Q"},
       "C:\\",
       "C:\\"},
      {"far beyond 255", {"A=" + std::string(400, 'x'), "MORVA=Q"}, "C:\\", "C:\\"},
      {"value read past byte 255",
       {"A=" + std::string(240, 'x'), "MORVA=" + std::string(20, 'v')},
       "C:\\",
       std::string(20, 'v') + "\\"},
      {"value cut to 240, no backslash added",
       {"MORVA=" + longValue},
       "C:\\",
       std::string(240, 'L')},
      {"239 characters and the backslash",
       {"MORVA=" + std::string(239, 'M')},
       "C:\\",
       std::string(239, 'M') + "\\"},
  };
  for (const EnvCase& c : cases) {
    // The limit applies to where "MORVA=" ends, not to its value. With 249 bytes before it, the
    // six characters take bytes 250 to 255 and are found; one byte more and the match is missed,
    // so the start directory is used.
    EXPECT_EQ(FontDirFromEnvironment(Block(c.entries), c.startDir), c.expected) << c.name;
  }
}

TEST(FontDirTest, NulBytesAreSearchedToo) {
  // "MORVA=" split by the NUL between two entries is not an occurrence, but the search runs
  // through the NULs to later entries.
  EXPECT_EQ(FontDirFromEnvironment(Block({"A=MOR", "VA=x", "B=1", "MORVA=y"}), "C:\\"), "y\\");
}

}  // namespace
}  // namespace fenro
