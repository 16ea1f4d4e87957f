/*
 * Checks what the editor puts on the 80 x 25 screen, in characters and in attributes. Two tests
 * feed keys to a whole program run and compare its last dump with the expected start screen; the
 * others call drawing functions inside TestMachine's Run and read the cells back. The editor's
 * state, such as CurrentCode, TableMode and WorkGlyph, lives in globals, so it can be set before
 * drawing and read after it.
 */
#include "editor/editor_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "editor/editor_loop.h"
#include "editor/editor_screens.h"
#include "editor/glyph_helpers.h"
#include "editor/work_glyph.h"
#include "font/the_font.h"
#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::ExpectedEditorAttr;
using testing::GlyphOf;
using testing::kEnterEditor;
using testing::TestMachine;

// ASSERT_EQ leaves this helper at the first wrong cell, so one shifted area does not report up to
// 2000 failures, but the calling test carries on.
void ExpectEditorAttributes(const TestMachine& m, bool tableMode, int current) {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      ASSERT_EQ(m.Attr(column, row), ExpectedEditorAttr(column, row, tableMode, current))
          << "column " << column << " row " << row;
    }
  }
}

// If the dump has no line break, find gives npos and substr returns all of it.
std::string DumpHeader(const std::string& dump) {
  return dump.substr(0, dump.find('\n'));
}

TEST(EditorScreenTest, AfterStartInTableMode) {
  TestMachine m(kEnterEditor);
  EXPECT_EQ(m.RunProgram(), 3);
  auto dumps = m.Dumps();
  ASSERT_FALSE(dumps.empty());
  EXPECT_EQ(testing::DumpLines(dumps.back()), testing::StartScreen());
  // The console cursor stays at the end of the command bar.
  EXPECT_EQ(DumpHeader(dumps.back()).substr(0, 33), "screen text 80x25 cursor 78,2 sha");
  ExpectEditorAttributes(m, true, 1);
  EXPECT_TRUE(TableMode);
  EXPECT_EQ(CurrentCode, 1);
}

TEST(EditorScreenTest, AfterTabInGridMode) {
  TestMachine m(kEnterEditor + "<Tab>");
  EXPECT_EQ(m.RunProgram(), 3);
  auto dumps = m.Dumps();
  ASSERT_FALSE(dumps.empty());
  auto expected = testing::StartScreen();
  // The marker of the grid cursor on the top-left cell.
  expected[7] = "  │▒                       │       │0  │   ☺ ☻ ♥ ♦ ♣ ♠ • ◘ ○ ◙ ♂ ♀ ♪ ♫ ☼ │      ";
  EXPECT_EQ(testing::DumpLines(dumps.back()), expected);
  // Only the part up to "sha" is compared: 32 characters here, one fewer than for the longer
  // position 78,2.
  EXPECT_EQ(DumpHeader(dumps.back()).substr(0, 32), "screen text 80x25 cursor 3,7 sha");
  // In grid mode 0x70 moves from the table's title to the character line, and the cell of code 1
  // (column 43, row 7) turns from 0x70 to 0xF0.
  ExpectEditorAttributes(m, false, 1);
}

TEST(EditorScreenTest, StatusLineForEveryCode) {
  TestMachine m;
  m.Run([&] {
    // The line fills columns 3 to 26, so a Z in column 27 is overwritten as soon as the text grows
    // by one character.
    WriteAt("Z", 27, 5);
    for (int code = 0; code < 256; ++code) {
      CurrentCode = static_cast<uint8_t>(code);
      ShowCurrentChar();
      std::string digits = std::to_string(code);
      std::string text = m.Text(3, 5, 24);
      SCOPED_TRACE(code);
      ASSERT_EQ(text.substr(0, 8), " Char [ ");
      // The cast matters where char is signed: code 200 would otherwise compare as a negative
      // number.
      ASSERT_EQ(static_cast<uint8_t>(text[8]), code);
      ASSERT_EQ(text.substr(9, 11), " ] Ascii [ ");
      // The number starts at 20 because 8 + 1 + 11 characters precede it. Code 7 ends after 22
      // characters and leaves two blanks, code 200 fills all 24.
      ASSERT_EQ(text.substr(20, digits.size() + 1), digits + "]");
      // 22, 23 or 24 characters, then blanks to 24.
      ASSERT_EQ(text.substr(21 + digits.size()), std::string(3 - digits.size(), ' '));
      ASSERT_EQ(m.Text(27, 5, 1), "Z");  // nothing written past the line
    }
  });
  CurrentCode = 65;
  m.Run([] { ShowCurrentChar(); });
  EXPECT_EQ(m.Text(3, 5, 24), " Char [ A ] Ascii [ 65] ");
}

TEST(EditorScreenTest, HighlightFollowsTheCurrentCodeAndMode) {
  TestMachine m;
  m.Run([&] {
    DrawCharTable();
    // Before the first highlight there is none to take away: no cell is repainted.
    SetScreenAttr(0x4E);
    // Code 255 sits at column 41 + 2 * 15 = 71, row 7 + 15 = 22. Painted in the odd attribute
    // 0x4E, it would betray any repaint by the first highlight.
    DrawTableCell(255);
    UseNormalAttr();
    CurrentCode = 5;
    ShowCurrentChar();
    EXPECT_EQ(m.Attr(71, 22), 0x4E);
    EXPECT_EQ(m.Attr(51, 7), 0x70);
    EXPECT_EQ(HighlightedCode, 5);
    EXPECT_EQ(ScreenAttr, NormalAttr);
    // The console cursor stands on the highlighted cell.
    EXPECT_EQ(m.machine().CursorColumn(), 51);
    EXPECT_EQ(m.machine().CursorRow(), 7);

    CurrentCode = 200;
    ShowCurrentChar();
    // Moving the highlight must give the cell of code 5 its normal attribute back.
    EXPECT_EQ(m.Attr(51, 7), 0x07);
    // 200 is 12 * 16 + 8, hence row 7 + 12 = 19 and column 41 + 16 = 57.
    EXPECT_EQ(m.Attr(41 + 2 * 8, 7 + 12), 0x70);

    TableMode = false;
    ShowCurrentChar();  // the same cell: repainted, then highlighted again
    EXPECT_EQ(m.Attr(57, 19), 0xF0);
    EXPECT_EQ(m.Attr(3, 5), 0x70);
  });
}

TEST(EditorScreenTest, GridShowsWorkGlyphDotForDot) {
  TestMachine m;
  m.Run([] {
    // The dots take two opposite corners, plus rows 5 and 6 of one column, which the glyph keeps
    // in different bytes.
    WorkGlyph = GlyphOf({{1, 1}, {5, 10}, {6, 10}, {16, 24}});
    DrawGrid();
  });
  for (int row = 1; row <= 16; ++row) {
    for (int column = 1; column <= 24; ++column) {
      bool set = (row == 1 && column == 1) || (column == 10 && (row == 5 || row == 6)) ||
                 (row == 16 && column == 24);
      // Dot (1, 1) is drawn at column 3, row 7 and dot (16, 24) at column 26, row 22, just inside
      // the frame.
      EXPECT_EQ(m.Text(column + 2, row + 6, 1), set ? "\xDB" : " ") << row << "," << column;
    }
  }
}

TEST(EditorScreenTest, RedrawDropsWhatWasNotStoredAndHomesTheCursor) {
  TestMachine m;
  m.Run([] {
    TheFont[1] = GlyphOf({{1, 1}});
    CurrentCode = 1;
    // The full work glyph and the cursor values below differ from what a redraw must leave, so
    // none of the checks can pass on old state.
    WorkGlyph.fill(0xFF);
    CursorX = 20;
    CursorY = 15;
    PrevCursorX = 21;
    PrevCursorY = 16;
    DrawEditorScreen();
  });
  EXPECT_EQ(WorkGlyph, TheFont[1]);
  // The 26 characters are the left border, the one set dot, 23 blanks and the right border.
  EXPECT_EQ(m.Text(2, 7, 26), "\xB3\xDB" + std::string(23, ' ') + "\xB3");
  // These positions count from one: 4, 8 is the top-left dot, which the screen calls column 3, row
  // 7.
  EXPECT_EQ(CursorX, 4);
  EXPECT_EQ(CursorY, 8);
  EXPECT_EQ(PrevCursorX, 4);
  EXPECT_EQ(PrevCursorY, 8);
  EXPECT_EQ(ScreenAttr, NormalAttr);
}

TEST(EditorScreenTest, HelpPanelCoversTheMiddleAndSwallowsItsKey) {
  TestMachine m("Q");
  // Starting from 'z' makes the final 0 meaningful: ShowHelp must clear the key, or the Q that
  // closed the panel could go on to act as the Quit command.
  LastKey = 'z';
  m.Run([] {
    CurrentCode = 1;
    DrawEditorScreen();
    ShowHelp();
  });
  EXPECT_EQ(LastKey, 0);
  const std::pair<int, std::string> lines[] = {
      {7, "Commands are activate by pressing first letter, i.e. C for COPY: "},
      {9, "COPY  - Transfer specified character bit pattern into new location"},
      {10, "ERASE - Reset all the bits in the character to blank"},
      {11, "DEL   - Delete spot  at cursor and Shift right bits, LEFT "},
      {12, "INS   - Insert blank at cursor and Shift right bits, RIGHT"},
      {13, "REVERS- Reverse state of all bits, Set to blank, blank to Set"},
      {14, "VIEW  - Enter graphics mode, Characters typed get displayed as pixels"},
      {15, "MIRROR- Reflect character along vertical axis"},
      {16, "SAVE  - Save the font under a new filename"},
      {17, "GET   - Load a New font for editing"},
      {18, "UNDO  - Restore the character to its former unedited shape"},
      {19, "QUIT  - Exit the font editor"},
      {21, "Press Any key to continue ...."},
  };
  for (const auto& [row, text] : lines) {
    std::string expected = "\xB3  " + text;
    // Padding to 79 leaves exactly one column for the right border, so the comparison covers the
    // full row and finds leftovers of the editor screen.
    expected += std::string(79 - expected.size(), ' ') + "\xB3";
    EXPECT_EQ(m.Row(row), expected) << "row " << row;
  }
  for (int row : {6, 8, 20, 22}) {
    EXPECT_EQ(m.Row(row), "\xB3" + std::string(78, ' ') + "\xB3") << "row " << row;
  }
  // The H ends the hex escape before it; a letter from A to F there would be read as part of the
  // number.
  std::string top = "\xDA\xC4\xC4HELP! Graphic Character Editor (FENRO) ";
  top += std::string(79 - top.size(), '\xC4') + "\xBF";
  EXPECT_EQ(m.Row(5), top);
  EXPECT_EQ(m.Row(23), "\xC0" + std::string(78, '\xC4') + "\xD9");
  // Banner, command bar and key-help line stay.
  EXPECT_EQ(m.Text(0, 0, 6), " FENRO");
  EXPECT_EQ(m.Text(1, 2, 6), "  Copy");
  EXPECT_EQ(m.Text(0, 24, 7), " Press:");
  // The heading in row 5 and the highlighted cell of code 1 had 0x70 before, so this also proves
  // that the panel resets attributes and not just characters.
  for (int row = 5; row <= 23; ++row) {
    for (int column = 0; column < 80; ++column) ASSERT_EQ(m.Attr(column, row), 0x07);
  }
}

TEST(EditorScreenTest, CommandBarCapitalsAreBright) {
  TestMachine m;
  m.Run([] { DrawCommandBar(); });
  for (int column : {3, 9, 16, 23, 28, 33, 42, 50, 56, 62, 67, 73}) {
    EXPECT_EQ(m.Attr(column, 2), 0x0F) << column;
    EXPECT_GE(m.Text(column, 2, 1)[0], 'A');
    EXPECT_LE(m.Text(column, 2, 1)[0], 'Z');
  }
  EXPECT_EQ(m.Attr(4, 2), 0x07);  // the "o" of Copy
  // The bar's 77 characters start in column 1, so the cursor comes to rest in column 78, as in the
  // dump after start.
  EXPECT_EQ(m.machine().CursorColumn(), 78);
  EXPECT_EQ(m.machine().CursorRow(), 2);
}

}  // namespace
}  // namespace fenro
