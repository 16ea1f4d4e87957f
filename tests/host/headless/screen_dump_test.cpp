/*
 * Puts a pc::Machine into a known display state, dumps it with DumpDisplay and compares the text
 * line by line. A dump opens with a line for the mode and one for the speaker; the picture follows
 * from index 2. A text screen gives 25 rows of characters and then 25 rows of attributes, while a
 * graphics screen gives one row of "#" and "." for each line of dots. Dumping also uses up the
 * recorded tones, so two dumps of an unchanged machine can differ in their second line.
 */
#include "host/headless/screen_dump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_machine.h"

#include "pc/machine.h"

namespace host {
namespace {

// A row takes 160 bytes, 80 cells of a character byte followed by its attribute byte. Cell (79,
// 24) is thus at 24 * 160 + 158 = 3998, its attribute at 3999. Poking memory leaves the cursor
// where it was.
void PutCell(pc::Machine& m, int column, int row, uint8_t ch, uint8_t attr) {
  auto offset = static_cast<uint16_t>(row * 160 + column * 2);
  m.Poke(m.TextSegment(), offset, ch);
  m.Poke(m.TextSegment(), static_cast<uint16_t>(offset + 1), attr);
}

TEST(ScreenDumpTest, TextScreenLayout) {
  pc::Machine m({});
  PutCell(m, 0, 0, 0x00, 0xAB);  // NUL shows as a blank
  PutCell(m, 1, 0, 0xFF, 0x70);  // FFh as the no-break space
  PutCell(m, 2, 0, 0x01, 0x8F);  // the pictures of the control range
  PutCell(m, 3, 0, 0xB0, 0x07);
  PutCell(m, 79, 24, 'z', 0x1E);
  m.SetCursorPosition(79, 24);
  m.SetCursorShape(0x2000);
  std::vector<std::string> lines = fenro::testing::SplitLines(DumpDisplay(m));
  // Two heading lines, 25 of characters (2 to 26) and 25 of attributes (27 to 51).
  ASSERT_EQ(lines.size(), 52u);
  EXPECT_EQ(lines[0], "screen text 80x25 cursor 79,24 shape 2000");
  EXPECT_EQ(lines[1], "speaker -");
  EXPECT_EQ(lines[2], " \u00A0\u263A\u2591" + std::string(76, ' '));
  EXPECT_EQ(lines[26], std::string(79, ' ') + "z");
  std::string firstAttrs = "AB708F07";
  // Cells the test never wrote show attribute 07.
  for (int column = 4; column < 80; ++column) firstAttrs += "07";
  EXPECT_EQ(lines[27], firstAttrs);
  // Each attribute is two hex digits, so position 156 is column 78: an untouched 07, then the 1E
  // of the "z".
  EXPECT_EQ(lines[51].substr(156), "071E");
}

TEST(ScreenDumpTest, SpeakerLineHoldsTheTonesSinceThePreviousDump) {
  pc::Machine m({});
  m.ToneOn(440);
  m.Wait(100);
  m.ToneOn(880);
  m.Wait(50);
  m.ToneOff();
  // A tone lasts until the next ToneOn or ToneOff, so 440 gets the first wait of 100 and 880 the
  // wait of 50. This dump empties the list, which is why the next one shows "-".
  EXPECT_EQ(fenro::testing::SplitLines(DumpDisplay(m))[1], "speaker 440:100 880:50");
  EXPECT_EQ(fenro::testing::SplitLines(DumpDisplay(m))[1], "speaker -");
}

TEST(ScreenDumpTest, MonochromeTextComesFromB000) {
  pc::Machine m({pc::Adapter::Mono, {}, {}});
  m.Poke(0xB000, 0, 'M');
  std::vector<std::string> lines = fenro::testing::SplitLines(DumpDisplay(m));
  EXPECT_EQ(lines[0], "screen text 80x25 cursor 0,0 shape 0B0C");
  EXPECT_EQ(lines[2][0], 'M');
}

TEST(ScreenDumpTest, CgaGraphicsScreen) {
  pc::Machine m({});
  m.SetVideoMode(6);
  m.SetBackgroundColour(9);
  m.WriteDot(0, 0, 1);
  m.WriteDot(1, 1, 1);  // odd rows live in the second bank
  m.WriteDot(639, 199, 1);
  m.WriteDot(640, 0, 1);  // outside: dropped
  std::vector<std::string> lines = fenro::testing::SplitLines(DumpDisplay(m));
  // Two heading lines and 200 lines of dots, so dot row n is at index n + 2.
  ASSERT_EQ(lines.size(), 202u);
  EXPECT_EQ(lines[0], "screen graphics 640x200 colour 9");
  EXPECT_EQ(lines[1], "speaker -");
  EXPECT_EQ(lines[2], "#" + std::string(639, '.'));
  EXPECT_EQ(lines[3], "." + std::string(1, '#') + std::string(638, '.'));
  EXPECT_EQ(lines[201], std::string(639, '.') + "#");
}

TEST(ScreenDumpTest, HerculesGraphicsShowsThePageThatPort3B8hSelects) {
  pc::Machine m({pc::Adapter::Hercules, {}, {}});
  // On a Hercules card bit 0 of port 3BFh permits graphics and bit 1 permits the second page, so
  // this comes before the writes to 3B8h.
  m.WritePort(0x3BF, 0x03);
  // Page 0 still holds the text screen's bytes, which a Hercules card would show as dots.
  for (uint16_t offset = 0; offset < 0x8000; ++offset) m.Poke(0xB000, offset, 0);
  m.Poke(0xB000, 0, 0x80);       // page 0, dot (0, 0)
  // Rows are spread over banks of 2000h bytes, which puts row 1 at the start of the second bank.
  // The lowest bit of a byte is its rightmost dot, here column 7.
  m.Poke(0xB800, 0x2000, 0x01);  // page 1, row 1, dot (7, 1)
  m.WritePort(0x3B8, 0x0A);      // graphics, display on, page 0
  std::vector<std::string> page0 = fenro::testing::SplitLines(DumpDisplay(m));
  ASSERT_EQ(page0.size(), 350u);
  EXPECT_EQ(page0[0], "screen graphics 720x348");
  EXPECT_EQ(page0[2], "#" + std::string(719, '.'));
  EXPECT_EQ(page0[3], std::string(720, '.'));

  // 8Ah is 0Ah with bit 7 added, the bit that selects the page. The dot of page 0 must vanish and
  // that of page 1 appear.
  m.WritePort(0x3B8, 0x8A);  // page 1
  std::vector<std::string> page1 = fenro::testing::SplitLines(DumpDisplay(m));
  EXPECT_EQ(page1[2], std::string(720, '.'));
  EXPECT_EQ(page1[3], std::string(7, '.') + "#" + std::string(712, '.'));

  // Bit 1, the graphics bit, is clear in 28h, so the dump takes the text form again.
  m.WritePort(0x3B8, 0x28);  // text again
  EXPECT_TRUE(DumpDisplay(m).starts_with("screen text 80x25"));
}

}  // namespace
}  // namespace host
