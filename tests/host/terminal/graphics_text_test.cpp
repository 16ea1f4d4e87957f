/*
 * Checks the drawing of a picture as lines of text, where each character cell stands for a block 2
 * braille dots wide and 4 high. `TextPicture` returns one UTF-8 string per row, and the tests
 * compare these with strings built by `Braille`.
 */
#include "host/terminal/text_picture.h"

#include <gtest/gtest.h>

#include "graphics_test_support.h"

namespace host {
namespace {

// Builds the three UTF-8 bytes of U+2800 plus `bits`, which must lie in 0 to 0xFF. For 0x80 the
// code is U+2880, giving E2 A2 80.
std::string Braille(int bits) {
  std::string out;
  char32_t code = 0x2800 + static_cast<char32_t>(bits);
  out += static_cast<char>(0xE0 | (code >> 12));
  out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code & 0x3F));
  return out;
}

TEST(TextPictureTest, EachDotOfACellHasItsBrailleBit) {
  // A 4 x 4 picture in 2 x 1 cells: one picture dot per braille dot.
  struct Case {
    int x, y, cell, bits;
  };
  // The bits run down the left column and then the right for three rows only; the fourth row has
  // 0x40 and 0x80.
  const Case cases[] = {
      {0, 0, 0, 0x01}, {0, 1, 0, 0x02}, {0, 2, 0, 0x04}, {0, 3, 0, 0x40}, {1, 0, 0, 0x08},
      {1, 1, 0, 0x10}, {1, 2, 0, 0x20}, {1, 3, 0, 0x80}, {2, 0, 1, 0x01}, {3, 3, 1, 0x80},
  };
  for (const Case& c : cases) {
    Picture picture(4, 4, kHerculesLit);
    picture.SetDot(c.x, c.y, true);
    // A cell without lit dots is a plain space, not the blank braille character.
    std::string expected = c.cell == 0 ? Braille(c.bits) + " " : " " + Braille(c.bits);
    EXPECT_EQ(TextPicture(picture, 2, 1), std::vector<std::string>{expected}) << c.x << "," << c.y;
  }
}

TEST(TextPictureTest, ScaledDownAnyLitDotLightsItsBrailleDot) {
  Picture picture(640, 200, CgaColour(15));
  // This is the last dot of the first 4 x 2 group, so sampling only a group's first dot would miss
  // it.
  picture.SetDot(3, 1, true);  // 4 x 2 picture dots per braille dot in 80 x 25 cells
  picture.SetDot(639, 199, true);
  auto lines = TextPicture(picture, 80, 25);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], Braille(0x01) + std::string(79, ' '));
  EXPECT_EQ(lines[24], std::string(79, ' ') + Braille(0x80));
  for (int row = 1; row < 24; ++row) EXPECT_EQ(lines[row], std::string(80, ' '));
}

TEST(TextPictureTest, FillsTheCellsItIsGiven) {
  Picture full(720, 348, kHerculesLit);
  std::fill(full.dots.begin(), full.dots.end(), uint8_t{1});
  // At 132 columns a braille dot spans 720 / 264 picture dots, not a whole number, so a gap left
  // by rounding would show as a missing bit.
  for (auto [columns, rows] : {std::pair{80, 25}, std::pair{132, 43}, std::pair{40, 12}}) {
    auto lines = TextPicture(full, columns, rows);
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(rows));
    std::string line;
    for (int i = 0; i < columns; ++i) line += Braille(0xFF);
    for (const std::string& l : lines) EXPECT_EQ(l, line);
  }
  EXPECT_TRUE(TextPicture(Picture(), 80, 25).empty());
}

}  // namespace
}  // namespace host
