// The terminal front-end over pipes: bytes typed into its input pipe come out of the machine's
// keyboard, and what it sends to the terminal is captured in a file.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include "host/libraries/curses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "host/codepage/code_page_by_name.h"
#include "host/editor_grid_cells.h"
#include "host/terminal/terminal_front_end.h"
#include "host/terminal_test_support.h"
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

// Replies to the graphics probe that come after it stopped listening. A decoder of the test's
// own reads an input of its own, so each piece of a reply has been read before the next is typed.
class LateReplies : public ::testing::Test {
 protected:
  LateReplies() : terminal_(TerminalSetup{}) {
    if (pipe(input_) != 0) std::abort();
    decoder_.Setup();
  }
  ~LateReplies() override {
    close(input_[0]);
    close(input_[1]);
  }

  // Types bytes and reads everything that has arrived.
  void Arrive(const std::string& bytes) {
    ASSERT_EQ(write(input_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    pollfd p{input_[0], POLLIN, 0};
    while (poll(&p, 1, 0) > 0) ASSERT_TRUE(decoder_.ReadFrom(input_[0], terminal_.machine()));
  }
  std::vector<int> Queued() {
    std::vector<int> reads;
    while (terminal_.machine().KeyWaiting()) reads.push_back(terminal_.machine().ReadKey());
    return reads;
  }

  TerminalUnderTest terminal_;
  int input_[2] = {-1, -1};
  KeyDecoder decoder_;
};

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

TEST(TerminalDisplay, SendsTheColoursAndPicturesOfACell) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  terminal.PutCell(10, 5, 0xB0, 0x1F);  // light shade, bright white on blue
  terminal.front().Present(terminal.machine());
  const std::string out = terminal.NewOutput();
  EXPECT_NE(out.find("\xe2\x96\x91"), std::string::npos);
  EXPECT_NE(out.find("97"), std::string::npos) << "bright white as colour 15";
  EXPECT_NE(out.find("44"), std::string::npos) << "DOS blue as ANSI blue";
  EXPECT_EQ(TerminalUnderTest::ShownAt(5, 10), L'\u2591');
}

TEST(TerminalDisplay, NullAndFfAreBlanks) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.PutCell(0, 0, 0x00, 0x07);
  terminal.PutCell(1, 0, 0xFF, 0x07);
  terminal.PutCell(2, 0, 0x01, 0x07);
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(TerminalUnderTest::ShownAt(0, 0), L' ');
  EXPECT_EQ(TerminalUnderTest::ShownAt(0, 1), L' ');
  EXPECT_EQ(TerminalUnderTest::ShownAt(0, 2), L'\u263A');
}

TEST(TerminalDisplay, OnlyChangedCellsAreSent) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      terminal.PutCell(column, row, static_cast<uint8_t>('A' + (column + row) % 26),
                       static_cast<uint8_t>(0x10 + (column % 15)));
    }
  }
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(terminal.front().CellsDrawnLastPresent(), 2000);
  const size_t full = terminal.NewOutput().size();

  terminal.PutCell(40, 12, 'z', 0x1A);
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(terminal.front().CellsDrawnLastPresent(), 1);
  const size_t one = terminal.NewOutput().size();
  // The cell, its colours, and the cursor put back.
  EXPECT_GT(full, 2000u);
  EXPECT_LT(one, 64u);
  EXPECT_GT(one, 0u);

  // Writing the same value again changes nothing that shows: no bytes.
  terminal.PutCell(40, 12, 'z', 0x1A);
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(terminal.NewOutput().size(), 0u);
  // Nothing written at all: no work.
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(terminal.front().CellsDrawnLastPresent(), 0);
  EXPECT_EQ(terminal.NewOutput().size(), 0u);
}

// A machine whose writes the front-end has not followed (another one, with a display generation
// far behind) is compared row by row, not taken as unchanged.
TEST(TerminalDisplay, AnotherMachineIsComparedWhole) {
  TerminalUnderTest terminal(TerminalSetup{});
  for (int column = 0; column < 80; ++column) terminal.PutCell(column, 0, 'a', 0x07);
  terminal.front().Present(terminal.machine());
  ASSERT_EQ(TerminalUnderTest::ShownAt(0, 79), L'a');
  pc::Machine other(pc::Machine::Options{});
  other.Poke(other.TextSegment(), 2 * (80 * 3 + 5), 'q');
  terminal.front().Present(other);
  EXPECT_EQ(TerminalUnderTest::ShownAt(3, 5), L'q');
  EXPECT_EQ(TerminalUnderTest::ShownAt(0, 79), L' ');
}

// What a key in the editing grid sends to xterm-256color: a grid cursor move is two cells in the
// normal colours, 5 bytes; Reverse turns all 384 cells of a checkerboard, 525 bytes. Twice that
// means the colours are being set and reset around every cell again.
TEST(TerminalDisplay, EditorKeysCostFewBytes) {
  using Grid = EditorGridCells;
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.machine().SetCursorShape(0x2000);  // hidden while the grid is edited
  Grid::DrawGrid(terminal.machine(), false);
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  Grid::MoveRight(terminal.machine(), 0, 3, false);  // the first comes from elsewhere
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  for (int column = 1; column < 6; ++column) {
    Grid::MoveRight(terminal.machine(), column, 3, false);
    terminal.front().Present(terminal.machine());
    EXPECT_LT(terminal.NewOutput().size(), 10u) << "move " << column;
  }
  for (const bool reversed : {true, false}) {
    Grid::DrawGrid(terminal.machine(), reversed);
    terminal.front().Present(terminal.machine());
    EXPECT_EQ(terminal.front().CellsDrawnLastPresent(), Grid::kColumns * Grid::kRows);
    EXPECT_LT(terminal.NewOutput().size(), 1050u);
  }
  // The grid's light grey on black still reaches the terminal as such.
  attr_t attrs = 0;
  short pair = -1;
  cchar_t cell;
  mvin_wch(Grid::kRow, Grid::kColumn, &cell);
  wchar_t text[CCHARW_MAX + 1] = {};
  getcchar(&cell, text, &attrs, &pair, nullptr);
  short foreground = -1;
  short background = -1;
  pair_content(pair, &foreground, &background);
  EXPECT_EQ(foreground, COLOR_WHITE);
  EXPECT_EQ(background, COLOR_BLACK);
}

TEST(TerminalDisplay, CursorShapes) {
  TerminalUnderTest terminal(TerminalSetup{});
  struct ShapeCase {
    uint16_t shape;
    const char* expected;  // xterm's sequence for the look
  };
  const ShapeCase cases[] = {
      {0x2000, "\033[?25l"},  // start line bit 5: hidden
      {0x0607, "\033[3 q"},   // lines 6-7: underline
      {0x0007, "\033[1 q"},   // from the top: block
      {0x2607, "\033[?25l"}, {0x0107, "\033[1 q"},
  };
  for (const ShapeCase& c : cases) {
    terminal.machine().SetCursorShape(c.shape);
    terminal.front().Present(terminal.machine());
    EXPECT_NE(terminal.NewOutput().find(c.expected), std::string::npos) << std::hex << c.shape;
  }
  terminal.machine().SetCursorShape(0x0607);
  terminal.machine().SetCursorPosition(50, 20);
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(getcury(stdscr), 20);
  EXPECT_EQ(getcurx(stdscr), 50);
}

TEST(TerminalDisplay, MonoCursorShapeFollowsTheTallerCell) {
  TerminalSetup setup;
  setup.adapter = pc::Adapter::Mono;
  TerminalUnderTest terminal(setup);
  terminal.machine().SetCursorShape(0x0A0B);
  terminal.front().Present(terminal.machine());
  EXPECT_NE(terminal.NewOutput().find("\033[3 q"), std::string::npos);
  terminal.machine().SetCursorShape(0x010C);
  terminal.front().Present(terminal.machine());
  EXPECT_NE(terminal.NewOutput().find("\033[1 q"), std::string::npos);
}

TEST(TerminalDisplay, CentredInALargerTerminal) {
  TerminalSetup setup;
  setup.columns = 100;
  setup.rows = 31;
  TerminalUnderTest terminal(setup);
  terminal.PutCell(0, 0, 'T', 0x07);
  terminal.PutCell(79, 24, 'B', 0x07);
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(TerminalUnderTest::ShownAt(3, 10), L'T');
  EXPECT_EQ(TerminalUnderTest::ShownAt(27, 89), L'B');
}

TEST(TerminalDisplay, EightyByTwentyFourLeavesOutTheBottomRow) {
  TerminalSetup setup;
  setup.rows = 24;
  TerminalUnderTest terminal(setup);
  terminal.PutCell(0, 0, 'T', 0x07);
  terminal.PutCell(0, 23, 'L', 0x07);
  terminal.PutCell(0, 24, 'X', 0x07);
  terminal.front().Present(terminal.machine());
  EXPECT_EQ(TerminalUnderTest::ShownAt(0, 0), L'T');
  EXPECT_EQ(TerminalUnderTest::ShownAt(23, 0), L'L');
}

TEST(TerminalDisplay, ASmallerTerminalShowsANotice) {
  TerminalSetup setup;
  setup.columns = 70;
  setup.rows = 20;
  TerminalUnderTest terminal(setup);
  terminal.PutCell(0, 0, 'T', 0x07);
  terminal.front().Present(terminal.machine());
  std::string shown;
  for (int row = 0; row < 20; ++row) {
    for (int column = 0; column < 70; ++column) {
      shown += static_cast<char>(TerminalUnderTest::ShownAt(row, column));
    }
  }
  EXPECT_NE(shown.find("80 x 24"), std::string::npos);
  EXPECT_EQ(shown.find('T'), std::string::npos);
}

TEST(TerminalDisplay, KeysTypedWhileTheNoticeShowsAreDroppedButCtrlBreak) {
  TerminalSetup setup;
  setup.columns = 40;
  setup.rows = 10;
  TerminalUnderTest terminal(setup);
  terminal.Type("e\033OA\033q\r\x1c");
  try {
    const int key = terminal.machine().ReadKey();
    ADD_FAILURE() << "a key reached the program unseen: " << key;
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, pc::kBreakExitCode);
  }
}

TEST(TerminalDisplay, NoColorUsesAttributesOnly) {
  TerminalSetup setup;
  setup.noColor = true;
  TerminalUnderTest terminal(setup);
  EXPECT_EQ(terminal.front().Colours(), ColourDepth::None);
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  terminal.PutCell(3, 3, 'I', 0x70);
  terminal.front().Present(terminal.machine());
  const std::string out = terminal.NewOutput();
  const std::regex colour(R"(\x1b\[([0-9]*;)*(3[0-7]|4[0-7]|9[0-7]|10[0-7]|38|48)(;[0-9]*)*m)");
  EXPECT_FALSE(std::regex_search(out, colour)) << "no colours";
  EXPECT_TRUE(std::regex_search(out, std::regex(R"(\x1b\[([0-9]*;)*7m)"))) << "reverse";
}

TEST(TerminalDisplay, BellOncePerSound) {
  TerminalUnderTest terminal(TerminalSetup{});
  terminal.front().Present(terminal.machine());
  terminal.NewOutput();
  terminal.front().ToneChanged(terminal.machine(), 800);
  terminal.front().ToneChanged(terminal.machine(), 1200);  // second tone of the same alert
  terminal.front().ToneChanged(terminal.machine(), 0);
  std::string out = terminal.NewOutput();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
  terminal.front().ToneChanged(terminal.machine(), 800);
  out = terminal.NewOutput();
  EXPECT_EQ(std::count(out.begin(), out.end(), '\a'), 1);
}

// The terminal went away (the session orphaned, the line hung up): ncurses' reads end at once,
// as a time-out does. The run must end as a hang-up ends it instead of waiting for ever; a child
// process with an alarm keeps a wait that never ends from holding up the tests.
TEST(TerminalGone, InputThatEndsEndsTheRunAsAHangUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        TerminalUnderTest terminal(TerminalSetup{});
        terminal.Type("a");
        terminal.EndInput();
        alarm(5);
        int status = 0;
        try {
          if (terminal.machine().ReadKey() != 'a') _exit(1);  // what came before still counts
          terminal.machine().ReadKey();
        } catch (const pc::ProgramExit& exit) {
          status = exit.code;
        }
        _exit(status);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "");
}

// Output that cannot be written (a pipe nobody reads: EPIPE, SIGPIPE ignored) ends the run as
// well, instead of drawing into nothing for ever.
TEST(TerminalGone, OutputThatFailsEndsTheRunAsAHangUp) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::setlocale(LC_ALL, "C.UTF-8");
        setenv("TERM", "xterm-256color", 1);
        int input[2];
        int output[2];
        if (pipe(input) != 0 || pipe(output) != 0) _exit(1);
        close(output[0]);
        std::FILE* in = fdopen(input[0], "r");
        std::FILE* out = fdopen(output[1], "w");
        std::string error;
        auto front = TerminalFrontEnd::Open(in, out, TerminalOptions{}, error);
        if (!front) _exit(2);
        pc::Machine machine(pc::Machine::Options{});
        machine.SetFrontEnd(front.get());
        alarm(5);
        int status = 0;
        try {
          machine.ReadKey();
        } catch (const pc::ProgramExit& exit) {
          status = exit.code;
        }
        _exit(status);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "");
}

TEST(TerminalStart, ATerminalWithoutCursorAddressingIsRefused) {
  std::setlocale(LC_ALL, "C.UTF-8");
  for (const char* type : {"dumb"}) {
    SCOPED_TRACE(type);
    setenv("TERM", type, 1);
    std::FILE* in = std::fopen("/dev/null", "r");
    std::FILE* out = std::tmpfile();
    std::string error;
    EXPECT_EQ(TerminalFrontEnd::Open(in, out, TerminalOptions{}, error), nullptr);
    EXPECT_EQ(error, "the terminal type \"" + std::string(type) + "\" cannot place the cursor");
    std::fclose(in);
    std::fclose(out);
  }
}

TEST(TerminalSignalsInLoop, TerminationRestoresAndEndsWith128PlusSignal) {
  TerminalUnderTest terminal(TerminalSetup{});
  raise(SIGTERM);
  try {
    terminal.front().WaitForKey(terminal.machine());
    ADD_FAILURE() << "SIGTERM did not end the run";
  } catch (const pc::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 128 + SIGTERM);
  }
  // The alternate screen was left before the exit.
  EXPECT_NE(terminal.NewOutput().find("\033[?1049l"), std::string::npos);
  terminal.front().Restore();  // a second restore does nothing
  EXPECT_EQ(terminal.NewOutput().size(), 0u);
}

}  // namespace
}  // namespace host
