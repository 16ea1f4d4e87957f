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
#include <regex>
#include <string>
#include <vector>

#include "host/terminal/editor_grid_cells.h"
#include "host/terminal/terminal_front_end.h"
#include "host/terminal/terminal_test_support.h"
#include "pc/machine.h"

namespace host {
namespace {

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
