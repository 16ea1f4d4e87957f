/*
 * Checks the routines that write text and boxes straight into text memory, and the string helpers
 * that prepare such text. The screen tests share one emulated machine per test, often filled with
 * dots first, so that a cell written by mistake shows. Screen writer positions count from 0,
 * unlike the console's, which count from 1. The routines take their settings from globals (the
 * attribute, the video segment, the quick video switch, the cursor shape), which a test sets
 * before the call. The helper tests at the end need no machine.
 */
#include "screen/screen_writer.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/console.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

class ScreenWriterTest : public ::testing::Test {
 protected:
  // Fills every cell with '.' in attribute 1Eh, so that untouched cells are easy to tell apart.
  void FillScreen() {
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        // A row is 160 bytes and a cell two: the character, then its attribute.
        tm.machine().Poke(0xB800, static_cast<uint16_t>(row * 160 + column * 2), '.');
        tm.machine().Poke(0xB800, static_cast<uint16_t>(row * 160 + column * 2 + 1), 0x1E);
      }
    }
  }
  // Needs FillScreen first. It compares the attribute too, so a cell rewritten with the same dot
  // in another colour still counts as touched.
  bool Untouched(int column, int row) {
    return tm.machine().TextChar(column, row) == '.' && tm.Attr(column, row) == 0x1E;
  }

  TestMachine tm;
};

TEST_F(ScreenWriterTest, EightyCharactersAtColumnZeroFillExactlyOneRow) {
  FillScreen();
  SetScreenAttr(0x4F);
  WriteAt(std::string(80, 'A'), 0, 3);
  EXPECT_EQ(tm.Row(3), std::string(80, 'A'));
  // The rows above and below are checked as well, since a write one cell too early or too long
  // would land there.
  for (int column = 0; column < 80; ++column) {
    EXPECT_EQ(tm.Attr(column, 3), 0x4F);
    EXPECT_TRUE(Untouched(column, 2));
    EXPECT_TRUE(Untouched(column, 4));
  }
}

TEST_F(ScreenWriterTest, TextPastColumn79ContinuesAtColumnZeroOfTheNextRow) {
  FillScreen();
  // 10 characters fit in columns 70 to 79; the other five go to columns 0 to 4 of row 3.
  WriteAt("0123456789abcde", 70, 2);
  EXPECT_EQ(tm.Text(70, 2, 10), "0123456789");
  EXPECT_EQ(tm.Text(0, 3, 5), "abcde");
  EXPECT_EQ(tm.Attr(4, 3), 0x07);
  EXPECT_TRUE(Untouched(5, 3));
  EXPECT_TRUE(Untouched(69, 2));
}

TEST_F(ScreenWriterTest, OnlyTheFirst240CharactersAreWritten) {
  FillScreen();
  // Index 239 is 2 * 80 + 79, the end of row 2. The z behind the y would be the first cell of row
  // 3, which must keep its dot.
  WriteAt(std::string(239, 'x') + "yz" + std::string(60, 'w'), 0, 0);
  // Character 240 (index 239) is the last one written: row 2, column 79.
  EXPECT_EQ(tm.machine().TextChar(78, 2), 'x');
  EXPECT_EQ(tm.machine().TextChar(79, 2), 'y');
  EXPECT_TRUE(Untouched(0, 3));
}

TEST_F(ScreenWriterTest, NothingIsWrittenPastTheLastCellOfTheScreen) {
  // Only five cells are left from column 75; F to J would fall on offsets 4000 to 4009, behind the
  // screen.
  WriteAt("ABCDEFGHIJ", 75, 24);
  EXPECT_EQ(tm.Text(75, 24, 5), "ABCDE");
  // The memory after the 2000 cells stays as it was.
  for (uint16_t offset = 4000; offset < 4020; ++offset) {
    EXPECT_EQ(tm.machine().Peek(0xB800, offset), 0) << offset;
  }
}

TEST_F(ScreenWriterTest, EmptyTextChangesNothingAndDoesNotWaitForTheRetrace) {
  // The generation stands for changes to the display: if it is the same after the call, nothing
  // was written.
  uint64_t before = tm.machine().DisplayGeneration();
  WriteAt("", 10, 10);
  EXPECT_EQ(tm.machine().DisplayGeneration(), before);
  // Bit 3 of 3DAh flips on every read, starting clear, so the first read of a fresh machine
  // reports a retrace: no read of the port has happened.
  EXPECT_EQ(ReadPort(0x3DA) & 0x08, 0x08);
}

TEST_F(ScreenWriterTest, WaitsForTheRetraceWithoutQuickVideo) {
  WriteAt("x", 0, 0);  // one read of 3DAh ends the wait
  // The wait used up the first read, which reports a retrace, so this one is the second and finds
  // the bit clear.
  EXPECT_EQ(ReadPort(0x3DA) & 0x08, 0x00);
}

TEST_F(ScreenWriterTest, QuickVideoSkipsTheRetraceWait) {
  QuickVideo = true;
  WriteAt("x", 0, 0);
  // This is the first read of the port, so the bit is set: the write did not look at it.
  EXPECT_EQ(ReadPort(0x3DA) & 0x08, 0x08);
}

TEST_F(ScreenWriterTest, WritesInTheLowByteOfScreenAttrWithoutMovingTheCursor) {
  ConsoleGoto(33, 12);
  // Only 34h can go into a cell's attribute byte; the 12h above it must not turn up on the screen.
  SetScreenAttr(0x1234);
  WriteAt("hello", 0, 0);
  EXPECT_EQ(tm.Attr(0, 0), 0x34);
  // Still where ConsoleGoto(33, 12) put it, counted from 0.
  EXPECT_EQ(tm.machine().CursorColumn(), 32);
  EXPECT_EQ(tm.machine().CursorRow(), 11);
  UseInverseAttr();
  WriteAt("i", 0, 1);
  EXPECT_EQ(tm.Attr(0, 1), 0x70);
  UseNormalAttr();
  WriteAt("n", 0, 1);
  EXPECT_EQ(tm.Attr(0, 1), 0x07);
}

TEST_F(ScreenWriterTest, WritesIntoVideoSegment) {
  VideoSegment = 0xB000;
  WriteAt("m", 2, 1);
  // Row 1, column 2: 160 + 2 * 2 = 164.
  EXPECT_EQ(tm.machine().Peek(0xB000, 164), 'm');
  EXPECT_EQ(tm.machine().TextChar(2, 1), ' ');  // the colour screen at B800h is left alone
}

TEST_F(ScreenWriterTest, FullWidthBox) {
  FillScreen();
  SetScreenAttr(BoxAttr);
  // Both corners belong to the box: columns 0 to 79 leave 78 cells between the corner characters,
  // and rows 1 to 4 leave two rows with sides.
  DrawBox(0, 1, 79, 4);
  const std::string rule(78, kBoxHorizontal);
  EXPECT_EQ(tm.Row(1), kBoxTopLeft + rule + kBoxTopRight);
  // The dots inside are gone: the box blanks its interior and does not just draw a frame.
  EXPECT_EQ(tm.Row(2), kBoxVertical + std::string(78, ' ') + kBoxVertical);
  EXPECT_EQ(tm.Row(3), kBoxVertical + std::string(78, ' ') + kBoxVertical);
  EXPECT_EQ(tm.Row(4), kBoxBottomLeft + rule + kBoxBottomRight);
  for (int column = 0; column < 80; ++column) {
    EXPECT_TRUE(Untouched(column, 0));
    EXPECT_TRUE(Untouched(column, 5));
    for (int row = 1; row <= 4; ++row) EXPECT_EQ(tm.Attr(column, row), BoxAttr);
  }
}

TEST_F(ScreenWriterTest, BoxOfTwoRowsHasOnlyItsTopAndBottomLines) {
  FillScreen();
  // Columns 5 to 9 are five cells, two corners and three of rule. No row lies between top and
  // bottom, so no sides are drawn.
  DrawBox(5, 10, 9, 11);
  const std::string rule(3, kBoxHorizontal);
  EXPECT_EQ(tm.Text(5, 10, 5), kBoxTopLeft + rule + kBoxTopRight);
  EXPECT_EQ(tm.Text(5, 11, 5), kBoxBottomLeft + rule + kBoxBottomRight);
  EXPECT_TRUE(Untouched(5, 12));
  EXPECT_TRUE(Untouched(4, 10));
  EXPECT_TRUE(Untouched(10, 11));
}

TEST_F(ScreenWriterTest, BoxOfOneRowIsItsBottomLine) {
  // Top and bottom share a row here, and the bottom line is the one that shows.
  DrawBox(0, 7, 3, 7);
  EXPECT_EQ(tm.Text(0, 7, 4), kBoxBottomLeft + std::string(2, kBoxHorizontal) + kBoxBottomRight);
}

TEST_F(ScreenWriterTest, ClearWorkAreaBlanksColumns0To78OfRows5To22Only) {
  FillScreen();
  // Puts the cursor away from the top left, so that its return there shows.
  ConsoleGoto(40, 20);
  ClearWorkArea();
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      bool inside = row >= 5 && row <= 22 && column <= 78;
      if (inside) {
        EXPECT_EQ(tm.machine().TextChar(column, row), ' ') << column << "," << row;
        // The blanks take the console's attribute, not the one set for the screen writer.
        EXPECT_EQ(tm.Attr(column, row), ConsoleAttribute()) << column << "," << row;
      } else {
        EXPECT_TRUE(Untouched(column, row)) << column << "," << row;
      }
    }
  }
  // The window is the whole screen again and the cursor at its top left.
  EXPECT_EQ(tm.machine().CursorColumn(), 0);
  EXPECT_EQ(tm.machine().CursorRow(), 0);
  // ConsoleGoto ignores positions outside the window, so this lands in the last cell only if no
  // smaller window was left behind.
  ConsoleGoto(80, 25);
  EXPECT_EQ(tm.machine().CursorColumn(), 79);
  EXPECT_EQ(tm.machine().CursorRow(), 24);
}

TEST_F(ScreenWriterTest, CursorShapes) {
  // ShowNormalCursor uses whatever shape this variable holds at the time of the call.
  NormalCursor = 0x0A0B;
  ShowNormalCursor();
  EXPECT_EQ(tm.machine().CursorShape(), 0x0A0B);
  HideCursor();
  // Bit 2000h in a cursor shape hides the cursor.
  EXPECT_EQ(tm.machine().CursorShape(), 0x2000);
}

struct FitCase {
  std::string text;
  // The size is the width of the result and the sign the side of the padding: 5 puts blanks behind
  // the text, -5 in front. Text that is too long keeps its first characters for either sign, so
  // abcdef in -4 gives abcd.
  int16_t width;
  std::string expected;
};

TEST(FitTextTest, PadsOrCutsToTheWidth) {
  const FitCase cases[] = {
      {"abc", 5, "abc  "},   {"abc", -5, "  abc"},
      {"abc", 3, "abc"},     {"abc", -3, "abc"},
      {"abcdef", 4, "abcd"}, {"abcdef", -4, "abcd"},
      {"abcdef", 0, ""},     {"", 0, ""},
      {"", -2, "  "},        {"", 240, std::string(240, ' ')},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(FitText(c.text, c.width), c.expected) << '"' << c.text << "\" " << c.width;
  }
}

TEST(FitTextTest, NeverReturnsMoreThan240Characters) {
  EXPECT_EQ(FitText("x", 32767), "x" + std::string(239, ' '));
  // -32768 has no positive counterpart in 16 bits, so the width must not be negated as an int16_t;
  // the result still stops at 240.
  EXPECT_EQ(FitText("x", -32768).size(), 240u);
  // Both the text and the width are over the limit, and the limit wins over the width of 260.
  EXPECT_EQ(FitText(std::string(300, 'y'), 260), std::string(240, 'y'));
}

TEST(RepeatCharTest, CountsAreCutTo240) {
  EXPECT_EQ(RepeatChar('*', 0), "");
  EXPECT_EQ(RepeatChar('*', 3), "***");
  EXPECT_EQ(RepeatChar('\xC4', 255), std::string(240, '\xC4'));
}

TEST(NumberTextTest, ShortestDecimalForm) {
  // Includes both ends of the 16-bit range; -32768 again has no positive form to convert from.
  const std::pair<int16_t, const char*> cases[] = {
      {0, "0"}, {7, "7"}, {-1, "-1"}, {100, "100"}, {32767, "32767"}, {-32768, "-32768"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(NumberText(value), text) << value;
}

}  // namespace
}  // namespace fenro
