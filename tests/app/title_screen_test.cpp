/*
 * Compares the title screen, cell by cell, with an expected picture built here from code page 437
 * bytes and attributes. A Screen starts blank, ExpectedTitleScreen() puts the panel and the prompt
 * on it, and ExpectScreen() checks the simulated display against it. Most tests give no keys, so
 * the program stops at the title screen's key wait with exit code 3 and the picture is still there
 * to inspect. The last test calls start-up and the title screen directly to see which key they
 * leave.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup.h"
#include "pc/machine.h"
#include "screen/keys.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

// The title screen as it must look: 25 rows of 80 code page 437 bytes and their attributes.
struct Screen {
  std::vector<std::string> text = std::vector<std::string>(25, std::string(80, ' '));
  std::vector<std::string> attr = std::vector<std::string>(25, std::string(80, '\x07'));

  // Overwrites cells in both grids, which must stay in step. The text has to fit in the row: past
  // column 79, replace() would lengthen the string beyond 80 cells.
  void Put(const std::string& s, int column, int row, char attribute) {
    text[row].replace(column, s.size(), s);
    attr[row].replace(column, s.size(), std::string(s.size(), attribute));
  }
};

Screen ExpectedTitleScreen() {
  // Each framed line is 3 cells of shade, a border, 51 cells inside, a border and 3 cells of edge,
  // 59 in all.
  const std::string shade = "\xB0\xB0 ";
  const std::string edge = " \xB0\xB0";
  const std::string rule(51, '\xC4');
  const std::string blank(51, ' ');
  const std::string lines[] = {
      std::string(59, '\xB0'),
      shade + "\xDA" + rule + "\xBF" + edge,
      shade + "\xB3   FENRO Version 2.0 - Graphics Character Editor   \xB3" + edge,
      shade + "\xB3" + blank + "\xB3" + edge,
      shade + "\xB3" + blank + "\xB3" + edge,
      shade + "\xC3" + rule + "\xB4" + edge,
      shade + "\xB3     This editor is distributed with MORVA  and    \xB3" + edge,
      shade + "\xB3     permits you to design your own font styles... \xB3" + edge,
      shade + "\xC0" + rule + "\xD9" + edge,
      std::string(59, '\xB0'),
  };
  Screen screen;
  for (int k = 0; k < 10; ++k) {
    // A miscounted literal is reported here as a mistake in the expectation, before it shows up as
    // many wrong cells.
    EXPECT_EQ(lines[k].size(), 59u) << "title line " << k + 1;
    screen.Put(lines[k], 10, 5 + k, '\x0F');
  }
  screen.Put("Press Any Key to Continue", 25, 20, '\x07');
  return screen;
}

void ExpectScreen(TestMachine& tm, const Screen& expected) {
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(tm.Row(row), expected.text[row]) << "row " << row;
    for (int column = 0; column < 80; ++column) {
      // The assertion leaves this function at the first wrong attribute, so one shifted line does
      // not print hundreds of failures.
      ASSERT_EQ(tm.Attr(column, row), static_cast<uint8_t>(expected.attr[row][column]))
          << "cell " << column << "," << row;
    }
  }
}

TEST(TitleScreenTest, CellForCellOnAColourDisplay) {
  TestMachine tm;
  // Something on the screen before, which the title screen must clear.
  tm.machine().Poke(0xB800, 0, 'Z');
  EXPECT_EQ(tm.RunProgram(), 3);  // the script ran out at the title screen's key wait
  ExpectScreen(tm, ExpectedTitleScreen());
  // The prompt's 25 characters start at column 25, so the cursor rests just after them, at column
  // 50.
  EXPECT_EQ(tm.machine().CursorColumn(), 50);
  EXPECT_EQ(tm.machine().CursorRow(), 20);
  EXPECT_EQ(tm.machine().CursorShape(), 0x0607);
}

TEST(TitleScreenTest, OnAMonochromeDisplayInMonochromeMemoryWithTheCursorShapeUnchanged) {
  TestMachine tm("", pc::Machine::Options{pc::Adapter::Mono, {}, {}});
  uint16_t shapeBefore = tm.machine().CursorShape();
  EXPECT_EQ(tm.RunProgram(), 3);
  ExpectScreen(tm, ExpectedTitleScreen());  // the machine shows B000h on this adapter
  // A cell takes two bytes, character then attribute, and a row 160. Offset 820 is therefore row
  // 5, column 10, the panel's top left corner.
  EXPECT_EQ(tm.machine().Peek(0xB000, 5 * 160 + 10 * 2), 0xB0);
  EXPECT_EQ(tm.machine().CursorShape(), shapeBefore);
}

TEST(TitleScreenTest, AGraphicsDisplayIsSwitchedToTextFirst) {
  TestMachine tm;
  // Puts the machine in a graphics mode before the program starts.
  tm.machine().SetVideoMode(6);
  EXPECT_EQ(tm.RunProgram(), 3);
  EXPECT_EQ(tm.machine().Form(), pc::DisplayForm::Text);
  ExpectScreen(tm, ExpectedTitleScreen());
}

TEST(TitleScreenTest, TheDumpShowsTheTitleScreen) {
  TestMachine tm("<Dump>");
  EXPECT_EQ(tm.RunProgram(), 3);
  std::vector<std::string> dumps = tm.Dumps();
  ASSERT_EQ(dumps.size(), 2u);  // the <Dump> and the one at the end of the script
  // Equal dumps show that taking one neither uses up a key nor changes the screen.
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_TRUE(dumps[0].starts_with("screen text 80x25 cursor 50,20 shape 0607\nspeaker -\n"))
      << dumps[0];
  std::vector<std::string> lines = testing::DumpLines(dumps[0]);
  ASSERT_EQ(lines.size(), 25u);
  // Dumps are UTF-8: the shade byte B0h appears as U+2591, three bytes long, so the line is built
  // by repetition instead of a character count.
  EXPECT_EQ(
      lines[5], std::string(10, ' ') + [] {
        std::string shade;
        for (int i = 0; i < 59; ++i) shade += "\u2591";
        return shade;
      }() + std::string(11, ' '));
  EXPECT_EQ(lines[7], std::string(10, ' ') +
                          "\u2591\u2591 \u2502   FENRO Version 2.0 - Graphics Character Editor   "
                          "\u2502 \u2591\u2591" +
                          std::string(11, ' '));
  EXPECT_EQ(lines[20], std::string(25, ' ') + "Press Any Key to Continue" + std::string(30, ' '));
}

TEST(TitleScreenTest, LeavesTheTranslatedKeyInLastKey) {
  const std::pair<const char*, uint8_t> cases[] = {{"a", 'a'}, {"<F1>", KeyF1}, {"<C-Left>", 2}};
  for (const auto& [script, key] : cases) {
    TestMachine tm(script);
    // A result of -1 means the function returned by itself; running out of keys would give 3.
    EXPECT_EQ(tm.Run([] {
      StartUp();
      TitleScreen();
    }),
              -1)
        << script;
    EXPECT_EQ(LastKey, key) << script;
  }
}

}  // namespace
}  // namespace fenro
