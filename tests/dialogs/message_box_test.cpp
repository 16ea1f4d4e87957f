#include "dialogs/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "screen/keys.h"
#include "screen/screen_writer.h"
#include "support/test_machine.h"

namespace fenro {
namespace {

using testing::TestMachine;

const std::string kShade(1, '\xB0');

std::string Repeat(char ch, int n) {
  return std::string(static_cast<std::size_t>(n), ch);
}

// Fills the screen with a mark, so that cells the box must leave alone can be told apart.
void FillScreen(char mark) {
  SetScreenAttr(0x4E);
  for (int row = 0; row < 25; ++row) WriteAt(Repeat(mark, 80), 0, row);
  UseNormalAttr();
}

TEST(MessageBoxTest, PanelLayoutAndAttributes) {
  TestMachine tm("<Esc>");
  const std::string text = "Unable to read C:\\X.KD";  // 22 characters: starts at column 29
  ASSERT_EQ(tm.Run([&] {
    FillScreen('x');
    MessageBox(text);
  }),
            -1);

  // Row 7: column 19 untouched, the bright top bar over 20..59, column 60 untouched.
  EXPECT_EQ(tm.Text(19, 7, 1), "x");
  EXPECT_EQ(tm.Text(20, 7, 40), Repeat('\xDF', 40));
  EXPECT_EQ(tm.Text(60, 7, 1), "x");
  for (int col = 20; col < 60; ++col) EXPECT_EQ(tm.Attr(col, 7), 0x1F) << col;

  // Row 8: shade, body blanks and the message centred on the screen.
  std::string row8 = kShade + Repeat(' ', 40);
  row8.replace(1 + 29 - 20, text.size(), text);
  EXPECT_EQ(tm.Text(19, 8, 41), row8);
  // Row 9: the rule; row 10: the hint in inverse; row 11: blank body; row 12: shading.
  EXPECT_EQ(tm.Text(19, 9, 41), kShade + Repeat('\xC4', 40));
  std::string row10 = kShade + Repeat(' ', 40);
  row10.replace(1 + 29 - 20, 23, "Press [ESC] to Continue");
  EXPECT_EQ(tm.Text(19, 10, 41), row10);
  EXPECT_EQ(tm.Text(19, 11, 41), kShade + Repeat(' ', 40));
  EXPECT_EQ(tm.Text(19, 12, 40), Repeat('\xB0', 40));
  EXPECT_EQ(tm.Text(59, 12, 1), "x");

  for (int row = 8; row <= 12; ++row) {
    for (int col = 19; col < (row == 12 ? 59 : 60); ++col) {
      const bool hint = row == 10 && col >= 29 && col <= 51;
      EXPECT_EQ(tm.Attr(col, row), hint ? 0x70 : 0x17) << col << "," << row;
    }
    EXPECT_EQ(tm.Text(18, row, 1), "x") << row;
    EXPECT_EQ(tm.Text(60, row, 1), "x") << row;
  }
  EXPECT_EQ(tm.Row(6), Repeat('x', 80));
  EXPECT_EQ(tm.Row(13), Repeat('x', 80));

  // The banner is drawn anew; the cursor stands on the message's first cell.
  EXPECT_EQ(tm.Text(0, 0, 6), " FENRO");
  EXPECT_EQ(tm.Attr(0, 0), 0x70);
  EXPECT_EQ(tm.machine().CursorColumn(), 29);
  EXPECT_EQ(tm.machine().CursorRow(), 8);
  EXPECT_EQ(ScreenAttr, NormalAttr);
}

TEST(MessageBoxTest, TwoToneAlertSoundsAndEndsBeforeTheWait) {
  // The dump taken at the first key wait shows the tones and the panel already drawn.
  TestMachine tm("<Dump><Esc>");
  ASSERT_EQ(tm.Run([] { MessageBox("m"); }), -1);
  ASSERT_EQ(tm.Dumps().size(), 1u);
  const std::string dump = tm.Dumps()[0];
  EXPECT_NE(dump.find("\nspeaker 440:50 660:150\n"), std::string::npos) << dump;
  const std::vector<std::string> lines = testing::DumpLines(dump);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_NE(lines[10].find("Press [ESC] to Continue"), std::string::npos);
  EXPECT_FALSE(tm.machine().ToneSounding());
  EXPECT_TRUE(tm.machine().TakeTones().empty());  // one alert, not another after the wait
}

TEST(MessageBoxTest, ToneLogWithoutADump) {
  TestMachine tm("<Esc>");
  ASSERT_EQ(tm.Run([] { AlertTone(); }), -1);
  const std::vector<pc::Tone> expected = {{440, 50}, {660, 150}};
  EXPECT_EQ(tm.machine().TakeTones(), expected);
  EXPECT_FALSE(tm.machine().ToneSounding());
  EXPECT_EQ(tm.machine().NowMs(), 200);
}

TEST(MessageBoxTest, OnlyEscEndsTheWaitAndLastKeyIsZeroAfter) {
  // Enter, space, a letter and extended keys (0 and a scan code each) are read and dropped; the
  // key after Esc is left for the caller.
  TestMachine tm("<Enter> q<F1><Right><Esc>z");
  uint8_t lastKeyAfter = 99;
  uint8_t next = 0;
  EXPECT_EQ(tm.Run([&] {
    MessageBox("m");
    lastKeyAfter = LastKey;
    GetRawKey(next);
  }),
            -1);
  EXPECT_EQ(lastKeyAfter, 0);
  EXPECT_EQ(next, 'z');
}

TEST(MessageBoxTest, WithoutEscItNeverReturns) {
  TestMachine tm("<Enter> abc<F1><Up>");
  EXPECT_EQ(tm.Run([] { MessageBox("m"); }), 3);
}

TEST(MessageBoxTest, MessageLengthsPlaceTheText) {
  struct Case {
    int length;
    int column;  // first column of the text on row 8
  };
  const Case cases[] = {{0, 40}, {1, 40}, {23, 29}, {40, 20}, {41, 20},
                        {79, 1}, {80, 0}, {81, 0},  {200, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string text;
    for (int i = 0; i < c.length; ++i) text.push_back(static_cast<char>('A' + i % 26));
    TestMachine tm("<Esc>");
    ASSERT_EQ(tm.Run([&] {
      FillScreen('x');
      MessageBox(text);
    }),
              -1);
    const int shown = std::min(c.length, 80);
    EXPECT_EQ(tm.Text(c.column, 8, shown), text.substr(0, shown));
    // Around the text: body blanks inside the panel, untouched cells outside it.
    if (c.column > 0) {
      const int before = c.column - 1;
      EXPECT_EQ(tm.Text(before, 8, 1), before >= 20 ? " " : before == 19 ? kShade : "x");
    }
    const int after = c.column + shown;
    if (after < 80) {
      EXPECT_EQ(tm.Text(after, 8, 1), after <= 59 ? " " : "x");
    }
    if (shown > 0) {
      EXPECT_EQ(tm.Attr(c.column, 8), 0x17);
      EXPECT_EQ(tm.Attr(c.column + shown - 1, 8), 0x17);
    }
    EXPECT_EQ(tm.machine().CursorColumn(), c.column);
    EXPECT_EQ(tm.machine().CursorRow(), 8);
    // A long message does not spill onto the next row.
    EXPECT_EQ(tm.Text(0, 9, 19), Repeat('x', 19));
  }
}

TEST(DrawMessageTest, PlainModeWritesOnRowModePlusEightWithoutMovingTheCursor) {
  TestMachine tm;
  tm.Run([] {
    FillScreen('x');
    DrawMessage(2, "Press [ESC] to Continue");
  });
  EXPECT_EQ(tm.Text(28, 10, 25), "xPress [ESC] to Continuex");
  for (int col = 29; col <= 51; ++col) EXPECT_EQ(tm.Attr(col, 10), 0x70);
  EXPECT_EQ(tm.Attr(28, 10), 0x4E);
  EXPECT_EQ(tm.machine().CursorColumn(), 0);
  EXPECT_EQ(tm.machine().CursorRow(), 0);
  EXPECT_EQ(tm.Row(7), Repeat('x', 80));  // no panel
  EXPECT_TRUE(tm.machine().TakeTones().empty());
}

TEST(DrawMessageTest, FramedModeUsesTheLowBitsAsBodyRows) {
  // Mode 36h: framed (bit 4), six body rows (bits 0..3), bit 5 ignored. Rule on row 10, text on
  // row 10 too (n + 4), shading on row 14.
  TestMachine tm;
  tm.Run([] {
    FillScreen('x');
    DrawMessage(0x36, "AB");
  });
  EXPECT_EQ(tm.Text(20, 7, 40), Repeat('\xDF', 40));
  for (int row = 8; row <= 13; ++row) EXPECT_EQ(tm.Text(19, row, 1), kShade) << row;
  EXPECT_EQ(tm.Text(19, 14, 40), Repeat('\xB0', 40));
  EXPECT_EQ(tm.Row(15), Repeat('x', 80));
  std::string rule = kShade + Repeat('\xC4', 40);
  rule.replace(1 + 39 - 20, 2, "AB");
  EXPECT_EQ(tm.Text(19, 10, 41), rule);
  EXPECT_EQ(tm.machine().CursorColumn(), 39);
  EXPECT_EQ(tm.machine().CursorRow(), 10);
}

}  // namespace
}  // namespace fenro
