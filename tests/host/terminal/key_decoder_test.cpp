// The key decoder: every key the program uses as the terminals send it, keys cut short between
// reads, characters in the code page, bytes that are no UTF-8, and the graphics probe's late
// replies dropped from among the keys.
#include "host/terminal/key_decoder.h"

#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "host/codepage/code_page_by_name.h"
#include "host/terminal/terminal_test_support.h"
#include "pc/machine.h"

namespace host {
namespace {
// The reads a key produces: its character code, or 0 and its scan code.
std::vector<int> Reads(pc::Machine& machine, size_t count) {
  std::vector<int> reads;
  for (size_t i = 0; i < count; ++i) reads.push_back(machine.ReadKey());
  return reads;
}

std::vector<int> Extended(int scan) {
  return {0, scan};
}

struct KeyCase {
  const char* name;
  std::string sequence;
  std::vector<int> reads;
};

// The keys the program uses, as xterm sends them; the terminal's differences follow.
std::vector<KeyCase> XtermKeys() {
  return {
      {"Up", "\033OA", Extended(72)},
      {"Down", "\033OB", Extended(80)},
      {"Right", "\033OC", Extended(77)},
      {"Left", "\033OD", Extended(75)},
      {"Up (normal mode)", "\033[A", Extended(72)},
      {"Left (normal mode)", "\033[D", Extended(75)},
      {"Home", "\033OH", Extended(71)},
      {"End", "\033OF", Extended(79)},
      {"PgUp", "\033[5~", Extended(73)},
      {"PgDn", "\033[6~", Extended(81)},
      {"Ins", "\033[2~", Extended(82)},
      {"Del", "\033[3~", Extended(83)},
      {"F1", "\033OP", Extended(59)},
      {"F2", "\033OQ", Extended(60)},
      {"F3", "\033OR", Extended(61)},
      {"F4", "\033OS", Extended(62)},
      {"F5", "\033[15~", Extended(63)},
      {"F6", "\033[17~", Extended(64)},
      {"F7", "\033[18~", Extended(65)},
      {"F8", "\033[19~", Extended(66)},
      {"F9", "\033[20~", Extended(67)},
      {"F10", "\033[21~", Extended(68)},
      {"F11", "\033[23~", Extended(133)},
      {"F12", "\033[24~", Extended(134)},
      {"Shift-Tab", "\033[Z", Extended(15)},
      {"Ctrl-Left", "\033[1;5D", Extended(115)},
      {"Ctrl-Right", "\033[1;5C", Extended(116)},
      {"Ctrl-End", "\033[1;5F", Extended(117)},
      {"Ctrl-PgUp", "\033[5;5~", Extended(132)},
      {"Ctrl-PgDn", "\033[6;5~", Extended(118)},
      {"Ctrl-Home", "\033[1;5H", Extended(119)},
      {"Enter", "\r", {13}},
      {"Tab", "\t", {9}},
      {"Backspace (DEL)", "\x7f", {8}},
      {"Backspace (BS)", "\b", {8}},
      {"Ctrl-A", "\x01", {1}},
      {"Ctrl-C", "\x03", {3}},
      {"Ctrl-D", "\x04", {4}},
      {"Ctrl-S", "\x13", {19}},
      {"Ctrl-Z", "\x1a", {26}},
      {"letter", "q", {'q'}},
      {"capital", "Q", {'Q'}},
      {"space", " ", {32}},
      {"e acute", "\xc3\xa9", {0x82}},
      {"light shade", "\xe2\x96\x91", {0xB0}},
      {"house", "\xe2\x8c\x82", {0x7F}},
      {"no-break space", "\xc2\xa0", {0xFF}},
      {"Alt-Q", "\033q", Extended(16)},
      {"Alt-M", "\033M", Extended(50)},
      {"Alt-Z", "\033z", Extended(44)},
      {"Esc Esc", "\033\033", {27, 27}},
      {"Esc then digit", "\0331", {27, '1'}},
      // Begin like a terminal's reply, and are not one.
      {"Esc then [", "\033[", {27, '['}},
      {"Esc then _", "\033_", {27, '_'}},
      {"unknown CSI key", "\033[1;9A", {27, '[', '1', ';', '9', 'A'}},
  };
}

std::vector<KeyCase> KeysFor(const std::string& term) {
  std::vector<KeyCase> keys = XtermKeys();
  if (term == "tmux-256color" || term == "screen-256color" || term == "linux") {
    keys.push_back({"Home (VT220)", "\033[1~", Extended(71)});
    keys.push_back({"End (VT220)", "\033[4~", Extended(79)});
  }
  if (term == "linux") {
    keys.push_back({"F1 (console)", "\033[[A", Extended(59)});
    keys.push_back({"F5 (console)", "\033[[E", Extended(63)});
    keys.push_back({"Shift-Tab (console)", "\033\t", Extended(15)});
  }
  return keys;
}

class TerminalKeys : public ::testing::TestWithParam<const char*> {};

TEST_P(TerminalKeys, EveryKeyArrivesAsThePcReadsIt) {
  for (const KeyCase& key : KeysFor(GetParam())) {
    // A marker after each key shows that the key produced exactly the reads expected. The input
    // ends after them, so a key that gives fewer reads ends the reading at once (as a hang-up)
    // instead of waiting for a key that never comes.
    SCOPED_TRACE(key.name);
    TerminalSetup setup;
    setup.term = GetParam();
    TerminalUnderTest terminal(setup);
    terminal.Type(key.sequence + "~");
    terminal.EndInput();
    std::vector<int> expected = key.reads;
    expected.push_back('~');
    std::vector<int> reads;
    bool ended = false;
    try {
      while (reads.size() < expected.size()) reads.push_back(terminal.machine().ReadKey());
    } catch (const pc::ProgramExit&) {
      ended = true;
    }
    EXPECT_EQ(reads, expected) << key.name << (ended ? ": no more reads came" : "");
    EXPECT_FALSE(terminal.machine().KeyWaiting()) << key.name;
  }
}

// vt100 names ^H as its Backspace, so the DEL its users' keyboards often send comes as a plain
// character; the others name DEL.
INSTANTIATE_TEST_SUITE_P(Terminals, TerminalKeys,
                         ::testing::Values("xterm-256color", "tmux-256color", "screen-256color",
                                           "linux", "vt100"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

TEST(TerminalKeysAlone, LoneEscArrivesAfterTheShortDelay) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.Type("\033");
  EXPECT_EQ(terminal.machine().ReadKey(), 27);
}

// A key whose bytes come in two reads (a slow connection): its rest, coming within the short
// delay, completes the same key.
TEST(TerminalKeysAlone, AKeyCutShortBetweenReadsWaitsForItsRest) {
  const std::vector<KeyCase> cases = {
      {"Up",
       "\033O"
       "A",
       Extended(72)},
      {"Ctrl-Left",
       "\033[1;5"
       "D",
       Extended(115)},
      {"Alt-Q",
       "\033"
       "q",
       Extended(16)},
      {"e acute",
       "\xc3"
       "\xa9",
       {0x82}},
      {"light shade",
       "\xe2\x96"
       "\x91",
       {0xB0}},
  };
  for (const KeyCase& key : cases) {
    SCOPED_TRACE(key.name);
    TerminalUnderTest terminal(TerminalSetup{});
    const std::size_t cut = key.sequence.size() - 1;
    terminal.Type(key.sequence.substr(0, cut));
    // The rest as soon as the front-end has read the beginning; the input ends after it.
    std::thread rest([&] {
      while (!terminal.TypedAllRead()) usleep(100);
      terminal.Type(key.sequence.substr(cut) + "~");
      terminal.EndInput();
    });
    std::vector<int> expected = key.reads;
    expected.push_back('~');
    std::vector<int> reads;
    try {
      while (reads.size() < expected.size()) reads.push_back(terminal.machine().ReadKey());
    } catch (const pc::ProgramExit&) {
    }
    rest.join();
    EXPECT_EQ(reads, expected);
  }
}

TEST(TerminalKeysAlone, CharactersOutsideTheCodePageAreDropped) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.Type(
      "\xe2\x82\xac\xe4\xb8\xad\xe2\x98\xba"
      "a");  // euro, a CJK sign, a smiley
  EXPECT_EQ(terminal.machine().ReadKey(), 'a');
}

TEST(TerminalKeysAlone, CharactersAreTypedInTheCodePage) {
  TerminalSetup setup;
  std::string error;
  const std::optional<fenro::CodePage> cp866 = CodePageByName("CP866", error);
  ASSERT_TRUE(cp866) << error;
  setup.options.codePage = *cp866;
  TerminalUnderTest terminal(setup);
  terminal.Type("\xd0\x96\xd1\x8f\xc3\x87z");  // Cyrillic Zhe and ya, C cedilla (not in CP866)
  EXPECT_EQ(Reads(terminal.machine(), 3), (std::vector<int>{0x86, 0xEF, 'z'}));
}

// Byte strings that are no UTF-8: overlong forms (of 1Ch, Ctrl-Break, and of DEL, Backspace),
// surrogates, code points past U+10FFFF, stray continuation bytes and leads cut short.
const std::vector<std::string>& InvalidUtf8() {
  static const std::vector<std::string> cases = {
      "\xc0\x9c",
      "\xe0\x80\x9c",
      "\xf0\x80\x80\x9c",
      "\xc1\xbf",
      "\xc0\x80",
      "\xe0\x9f\xbf",
      "\xed\xa0\x80",
      "\xf4\x90\x80\x80",
      "\xf8\x88\x80\x80",
      "\x9c",
      "\xbf\xbf",
      "\xe2\x96",
      "\xfe",
      "\xff",
  };
  return cases;
}

// The reads queued so far; a Ctrl-Break among them is read as -1 (and ends them).
std::vector<int> QueuedReads(pc::Machine& machine) {
  std::vector<int> reads;
  try {
    while (machine.KeyWaiting()) reads.push_back(machine.ReadKey());
  } catch (const pc::ProgramExit&) {
    reads.push_back(-1);
  }
  return reads;
}

TEST(TerminalKeysAlone, InvalidUtf8GivesNoKey) {
  for (const std::string& bytes : InvalidUtf8()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    TerminalUnderTest terminal(TerminalSetup{});
    terminal.Type(bytes + "\xc3\xa9~");
    std::vector<int> reads;
    try {
      while (reads.empty() || reads.back() != '~') reads.push_back(terminal.machine().ReadKey());
    } catch (const pc::ProgramExit&) {
      reads.push_back(-1);
    }
    EXPECT_EQ(reads, (std::vector<int>{0x82, '~'}));
  }
}

TEST(TerminalKeysAlone, InvalidUtf8AmongTheProbesBytesGivesNoKey) {
  TerminalUnderTest terminal(TerminalSetup{});
  KeyDecoder decoder;
  decoder.Setup();
  for (const std::string& bytes : InvalidUtf8()) {
    SCOPED_TRACE(::testing::PrintToString(bytes));
    decoder.QueueBytes("a" + bytes + "\xc3\xa9~", terminal.machine());
    EXPECT_EQ(QueuedReads(terminal.machine()), (std::vector<int>{'a', 0x82, '~'}));
  }
}

TEST(TerminalKeysAlone, CtrlBackslashIsCtrlBreak) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.Type("\x1c");
  try {
    terminal.machine().ReadKey();
    ADD_FAILURE() << "Ctrl-Break did not end the run";
  } catch (const pc::ProgramExit&) {
  }
}

// Replies to the graphics probe that come after it stopped listening.
class LateReplies : public DecoderOnItsOwnInput {};

struct LateReply {
  const char* name;
  std::vector<std::string> pieces;  // as they come, one read each
};

const std::vector<LateReply>& LateReplyCases() {
  static const std::vector<LateReply> cases = {
      {"device attributes", {"\033[", "?62;4", ";22c"}},
      {"kitty OK", {"\033_G", "i=31;OK\033", "\\"}},
      {"kitty error", {"\033_Gi=31;ENOTSUPPORTED:", "no image\033\\"}},
      {"cell size", {"\033[6", ";16;", "8t"}},
      {"window size", {"\033[8;", "24;80t"}},
  };
  return cases;
}

TEST_F(LateReplies, DroppedFromAmongKeysAcrossReads) {
  for (const LateReply& reply : LateReplyCases()) {
    SCOPED_TRACE(reply.name);
    Arrive("a" + reply.pieces.front());
    for (std::size_t k = 1; k < reply.pieces.size(); ++k) Arrive(reply.pieces[k]);
    Arrive("\033OAb\033");
    const std::vector<int> expected = {'a', 0, 72, 'b', 27};
    EXPECT_EQ(Queued(), expected);
  }
}

TEST_F(LateReplies, ContinuedFromTheProbesBytes) {
  // The probe hands over what it read of a reply when its time is up; the rest comes after.
  for (const LateReply& reply : LateReplyCases()) {
    SCOPED_TRACE(reply.name);
    decoder_.QueueBytes("a" + reply.pieces.front(), terminal_.machine());
    for (std::size_t k = 1; k < reply.pieces.size(); ++k) Arrive(reply.pieces[k]);
    Arrive("b");
    const std::vector<int> expected = {'a', 'b'};
    EXPECT_EQ(Queued(), expected);
  }
}

TEST_F(LateReplies, OneAfterAnotherInOneRead) {
  Arrive("\033[?1;2c\033_Gi=31;OK\033\\\033[6;16;8t\033[?62;4c\033q");
  EXPECT_EQ(Queued(), (std::vector<int>{0, 16}));
}

TEST_F(LateReplies, AKeyCutShortByTheProbeEndsWithItsRest) {
  decoder_.QueueBytes("\033[6", terminal_.machine());
  Arrive("~");
  EXPECT_EQ(Queued(), (std::vector<int>{0, 81}));
  decoder_.QueueBytes("\033[?6", terminal_.machine());
  Arrive("\033[A");  // the beginning was no reply: as before, its bytes are keys
  EXPECT_EQ(Queued(), (std::vector<int>{27, '[', '?', '6', 0, 72}));
}

TEST_F(LateReplies, AReplysBeginningWhoseRestNeverComesIsKeys) {
  for (const char* bytes : {"\033[?6", "\033_Gi=31"}) {
    SCOPED_TRACE(bytes);
    decoder_.QueueBytes(bytes, terminal_.machine());
    for (int wait = 0; wait < 50 && !terminal_.machine().KeyWaiting(); ++wait) {
      poll(nullptr, 0, std::max(decoder_.WaitLimitMs(), 0));
      decoder_.ExpireReply(terminal_.machine());
    }
    std::vector<int> expected(bytes, bytes + std::strlen(bytes));
    EXPECT_EQ(Queued(), expected);
  }
}

TEST(TerminalKeysAlone, LateRepliesNeverReachTheProgram) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.Type("a\033[?62;4c\033_Gi=31;OK\033\\b\033[6;16;8t\033[5~");
  EXPECT_EQ(Reads(terminal.machine(), 4), (std::vector<int>{'a', 'b', 0, 73}));
  EXPECT_FALSE(terminal.machine().KeyWaiting());
}

}  // namespace
}  // namespace host
