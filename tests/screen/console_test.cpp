/*
 * Drives the console calls against an emulated PC and reads the outcome back from its text memory
 * and cursor. The calls take no machine argument, so a test sets up its TestMachine first and both
 * sides work on that one machine. Console positions count from 1 and are relative to the window,
 * while the machine's cursor and the tm.Text and tm.Attr positions count from 0 over the whole
 * screen. Tests that read keys give the machine a script and do their reading inside tm.Run, which
 * also ends a body that asks for more keys than the script holds.
 */
#include "screen/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/machine.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

// A screen full of '.' in 1Eh, so what a console call leaves alone shows.
void FillScreen(pc::Machine& m) {
  // 80 x 25 cells of two bytes make 4000 bytes: the character is at the even offset, its attribute
  // at the odd one after it.
  for (uint16_t offset = 0; offset < 4000; offset += 2) {
    m.Poke(0xB800, offset, '.');
    m.Poke(0xB800, static_cast<uint16_t>(offset + 1), 0x1E);
  }
}

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override { FillScreen(tm.machine()); }
  int CursorColumn() { return tm.machine().CursorColumn(); }
  int CursorRow() { return tm.machine().CursorRow(); }

  TestMachine tm;
};

TEST_F(ConsoleTest, WindowMovesTheCursorToItsTopLeftAndPositionsAreRelative) {
  // The window's corners are inclusive and count from 1: columns 10 to 20 and rows 5 to 8, so 11
  // cells wide and 4 high.
  ConsoleWindow(10, 5, 20, 8);
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(CursorRow(), 4);
  EXPECT_EQ(ConsoleColumn(), 1);
  EXPECT_EQ(ConsoleRow(), 1);
  // Column 10 + 3 - 1 = 12 and row 5 + 2 - 1 = 6 on the screen, which the machine counts from 0 as
  // 11 and 5.
  ConsoleGoto(3, 2);
  EXPECT_EQ(CursorColumn(), 11);
  EXPECT_EQ(CursorRow(), 5);
  EXPECT_EQ(ConsoleColumn(), 3);
  EXPECT_EQ(ConsoleRow(), 2);
}

TEST_F(ConsoleTest, GotoOutsideTheWindowIsIgnored) {
  ConsoleWindow(10, 5, 20, 8);
  ConsoleGoto(11, 4);  // the bottom-right corner of the window
  EXPECT_EQ(CursorColumn(), 19);
  EXPECT_EQ(CursorRow(), 7);
  // 12 is one past the 11 columns and 5 one past the 4 rows; 80,25 would be valid on the whole
  // screen but not here. The cursor has to stay where the last good call put it.
  const std::pair<int, int> outside[] = {{0, 1}, {1, 0}, {12, 1}, {1, 5}, {-1, -1}, {80, 25}};
  for (const auto& [x, y] : outside) {
    ConsoleGoto(x, y);
    EXPECT_EQ(CursorColumn(), 19) << x << "," << y;
    EXPECT_EQ(CursorRow(), 7) << x << "," << y;
  }
}

TEST_F(ConsoleTest, ClearFillsOnlyTheWindowInTheConsoleAttribute) {
  ConsoleWindow(10, 5, 20, 8);
  // Takes the cursor off the top left corner, where ConsoleWindow left it, so that the move back
  // by ConsoleClear shows.
  ConsoleGoto(4, 3);
  ConsoleBright();
  ConsoleClear();
  EXPECT_EQ(CursorColumn(), 9);
  EXPECT_EQ(CursorRow(), 4);
  // 13 cells from column 8 take in one cell on either side of the window, so a clear that is a
  // column too wide loses a dot.
  EXPECT_EQ(tm.Text(8, 4, 13), "." + std::string(11, ' ') + ".");
  EXPECT_EQ(tm.Attr(9, 4), 0x0F);
  EXPECT_EQ(tm.Attr(19, 7), 0x0F);
  EXPECT_EQ(tm.Text(9, 3, 11), std::string(11, '.'));
  EXPECT_EQ(tm.Text(9, 8, 11), std::string(11, '.'));
}

TEST_F(ConsoleTest, WriteWrapsAtTheWindowsRightEdge) {
  ConsoleWindow(10, 5, 20, 8);
  // 15 letters in a window 11 wide: a to k fill the first row, and l to o go to the second,
  // leaving the cursor in column 5.
  ConsoleWrite("abcdefghijklmno");
  EXPECT_EQ(tm.Text(8, 4, 13), ".abcdefghijk.");
  // The last dot is column 13, still inside the window: wrapping does not blank the rest of the
  // new row.
  EXPECT_EQ(tm.Text(8, 5, 6), ".lmno.");
  EXPECT_EQ(tm.Attr(9, 4), 0x07);
  EXPECT_EQ(ConsoleColumn(), 5);
  EXPECT_EQ(ConsoleRow(), 2);
}

TEST_F(ConsoleTest, WriteScrollsTheWindowAtItsBottom) {
  // Three rows (4 to 6 counted from 0) for four lines, so the line break before D scrolls once and
  // A is lost.
  ConsoleWindow(10, 5, 20, 7);
  ConsoleWrite("A\r\nB\r\nC\r\nD");
  EXPECT_EQ(tm.Text(8, 3, 13), std::string(13, '.'));
  // The rows moved up, with what was beside the letters; the columns outside stay.
  EXPECT_EQ(tm.Text(8, 4, 13), ".B...........");
  EXPECT_EQ(tm.Text(8, 5, 13), ".C...........");
  EXPECT_EQ(tm.Text(8, 6, 13), ".D          .");
  EXPECT_EQ(tm.Text(8, 7, 13), std::string(13, '.'));
  EXPECT_EQ(tm.Attr(15, 6), 0x07);  // the new bottom row is blanked in the console attribute
  EXPECT_EQ(ConsoleColumn(), 2);
  EXPECT_EQ(ConsoleRow(), 3);
}

TEST_F(ConsoleTest, WritingTheLastCellOfTheWindowScrolls) {
  ConsoleWindow(1, 1, 3, 2);
  // The scroll comes as soon as f fills the last cell, not with the next character: abc is gone,
  // def is in the top row, and the cursor waits in the blank bottom row.
  ConsoleWrite("abcdef");
  EXPECT_EQ(tm.Text(0, 0, 4), "def.");
  EXPECT_EQ(tm.Text(0, 1, 4), "   .");
  EXPECT_EQ(ConsoleColumn(), 1);
  EXPECT_EQ(ConsoleRow(), 2);
}

TEST_F(ConsoleTest, WriteUsesTheConsoleAttributeNotScreenAttr) {
  ConsoleBright();
  ConsoleWrite("x");
  ConsoleDim();
  ConsoleWrite("y");
  EXPECT_EQ(tm.Attr(0, 0), 0x0F);
  EXPECT_EQ(tm.Attr(1, 0), 0x07);
}

TEST(ConsoleInitTest, TakesTheAttributeUnderTheCursorWithoutBlink) {
  TestMachine tm;
  tm.machine().SetCursorPosition(3, 2);
  // Row 2 at 160 bytes a row, column 3 at 2 bytes a cell, plus 1 for the attribute byte. 9Eh has
  // the blink bit (80h) set; without it 1Eh is left.
  tm.machine().Poke(0xB800, 2 * 160 + 3 * 2 + 1, 0x9E);
  ConsoleInit();
  EXPECT_EQ(ConsoleAttribute(), 0x1E);
  // Changes the attribute first, or the restoring by ConsoleTextMode could not be seen.
  ConsoleDim();
  ConsoleTextMode(3);
  EXPECT_EQ(ConsoleAttribute(), 0x1E);  // the text mode restores the start attribute
}

TEST(ConsoleInitTest, SwitchesAGraphicsDisplayToText) {
  TestMachine tm;
  tm.machine().SetVideoMode(6);
  ConsoleInit();
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text);
}

TEST(ConsoleTextModeTest, ClearsTheScreenAndMakesTheWindowTheWholeScreen) {
  TestMachine tm;
  FillScreen(tm.machine());
  ConsoleWindow(10, 5, 20, 8);
  ConsoleTextMode(3);
  EXPECT_EQ(tm.Row(0), std::string(80, ' '));
  // A position outside the window is ignored, so the cursor reaches the last cell only if the old
  // window is gone.
  ConsoleGoto(80, 25);
  EXPECT_EQ(tm.machine().CursorColumn(), 79);
  EXPECT_EQ(tm.machine().CursorRow(), 24);
}

// --- ConsoleReadNumber ---

struct NumberRead {
  int value;
  int ioResult;
};

// Makes `count` reads in a single run, so they share one script. If the keys run out early the run
// ends and fewer entries come back, which is why callers check the size before they index.
std::vector<NumberRead> ReadNumbers(TestMachine& tm, int count) {
  std::vector<NumberRead> reads;
  tm.Run([&] {
    for (int i = 0; i < count; ++i) {
      int value = ConsoleReadNumber();
      // Fetched right after its read, because fetching the result also clears it.
      reads.push_back({value, IoResult()});
    }
  });
  return reads;
}

TEST(ConsoleReadNumberTest, ReadsSignedIntegers) {
  const std::pair<const char*, int> cases[] = {
      {"14<Enter>", 14},       {"-3<Enter>", -3},         {"0<Enter>", 0},
      {"32767<Enter>", 32767}, {"-32768<Enter>", -32768}, {"  7  <Enter>", 7},
  };
  for (const auto& [script, value] : cases) {
    TestMachine tm(script);
    std::vector<NumberRead> reads = ReadNumbers(tm, 1);
    ASSERT_EQ(reads.size(), 1u) << script;
    EXPECT_EQ(reads[0].value, value) << script;
    EXPECT_EQ(reads[0].ioResult, 0) << script;
  }
}

TEST(ConsoleReadNumberTest, AWordThatIsNoIntegerGivesZeroAndAnIoResult) {
  // 40000 and -32769 are well-formed but outside the 16-bit range of -32768 to 32767.
  for (const char* script :
       {"ab<Enter>", "1x<Enter>", "-<Enter>", "3.5<Enter>", "40000<Enter>", "-32769<Enter>"}) {
    TestMachine tm(script);
    std::vector<NumberRead> reads = ReadNumbers(tm, 1);
    ASSERT_EQ(reads.size(), 1u) << script;
    EXPECT_EQ(reads[0].value, 0) << script;
    EXPECT_NE(reads[0].ioResult, 0) << script;
    EXPECT_EQ(IoResult(), 0) << script;  // reading the result cleared it
  }
}

TEST(ConsoleReadNumberTest, SkipsBlankLinesAndReadsWordsOfALineInTurn) {
  TestMachine tm("<Enter>   <Enter>5 -6<Enter>");
  // The second read takes -6 from what is left of the line and needs no further Enter.
  std::vector<NumberRead> reads = ReadNumbers(tm, 2);
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(reads[0].value, 5);
  EXPECT_EQ(reads[1].value, -6);
}

TEST(ConsoleReadNumberTest, EchoesAtTheCursorAndBackspaceEdits) {
  // Nothing to delete, then 1 typed and deleted, 27 typed, 7 deleted and 3 typed: 23.
  TestMachine tm("<BS>1<BS>27<BS>3<Enter>");
  std::vector<NumberRead> reads;
  tm.Run([&] {
    ConsoleGoto(10, 4);
    ConsoleWrite("N? ");
    // The braces fix the order, left to right, so the number is read before its result is fetched.
    reads.push_back({ConsoleReadNumber(), IoResult()});
  });
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].value, 23);
  // Backspace at the start of the line leaves the prompt alone.
  EXPECT_EQ(tm.Text(9, 3, 7), "N? 23  ");
  // Enter ends the line: the cursor is at the start of the next one.
  EXPECT_EQ(tm.machine().CursorColumn(), 0);
  EXPECT_EQ(tm.machine().CursorRow(), 4);
}

TEST(ConsoleReadNumberTest, ExtendedKeysAreNotPartOfTheLine) {
  // Each extended key arrives as 0 and a scan code; both must be dropped for 4 and 2 to join as
  // 42.
  TestMachine tm("4<Left><F1>2<Enter>");
  std::vector<NumberRead> reads = ReadNumbers(tm, 1);
  ASSERT_EQ(reads.size(), 1u);
  EXPECT_EQ(reads[0].value, 42);
  EXPECT_EQ(reads[0].ioResult, 0);
}

// --- ConsoleReadKey ---

TEST(ConsoleReadKeyTest, ExtendedKeyIsZeroThenItsScanCode) {
  TestMachine tm("<F1>x");
  std::vector<int> reads;
  EXPECT_EQ(tm.Run([&] {
    // The loop has no exit of its own: the read after x finds the script empty, and Run ends the
    // body and returns 3.
    for (;;) reads.push_back(ConsoleReadKey());
  }),
            3);
  EXPECT_EQ(reads, (std::vector<int>{0, 59, 'x'}));
}

}  // namespace
}  // namespace fenro
