/*
 * Checks how a DOS text attribute byte becomes a terminal cell's style, first the colour numbering
 * alone, then the whole mapping. The mapping is a table: each row gives an attribute, a display
 * adapter and the terminal's colour depth, and one loop compares the computed style with the
 * expected one. The expected styles come from two builders, one for cells with colours and one for
 * cells shown by attributes alone.
 */
#include <gtest/gtest.h>

#include "host/terminal/cell_style.h"

namespace host {
namespace {

using pc::Adapter;

struct StyleCase {
  uint8_t attribute;
  Adapter adapter;
  ColourDepth depth;
  CellStyle expected;
};

// Reverse, underline and invisible keep their defaults, so a row built here also expects none of
// them to be switched on. The colours are ANSI numbers, not DOS ones.
CellStyle Colours(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  style.bold = bold;
  style.blink = blink;
  return style;
}

// Foreground and background stay at CellStyle's defaults, which is how a row says that no colour
// is chosen.
CellStyle Plain(bool bold = false, bool blink = false, bool reverse = false, bool underline = false,
                bool invisible = false) {
  CellStyle style;
  style.bold = bold;
  style.blink = blink;
  style.reverse = reverse;
  style.underline = underline;
  style.invisible = invisible;
  return style;
}

TEST(CellStyle, DosColoursInAnsiOrder) {
  // DOS 1 (blue) is ANSI 4, DOS 4 (red) ANSI 1, DOS 6 (brown) ANSI 3, DOS 14 (yellow) ANSI 11.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  // The mapping swaps bits 0 and 2 and keeps bits 1 and 3: 6 (0110) becomes 3 (0011), and 14
  // (1110) becomes 11 (1011).
  for (int dos = 0; dos < 16; ++dos) EXPECT_EQ(DosToAnsiColour(dos), expected[dos]) << dos;
}

TEST(CellStyle, AttributeTable) {
  // 0x4E is background 4, foreground 14. With sixteen colours that gives ANSI 1 and 11; with
  // eight, the foreground's bright bit turns into bold and leaves 6, ANSI 3.
  const StyleCase cases[] = {
      // Sixteen colours: bright foregrounds as 8-15, blink from bit 7.
      {0x07, Adapter::Colour, ColourDepth::Sixteen, Colours(7, 0)},
      {0x0F, Adapter::Colour, ColourDepth::Sixteen, Colours(15, 0)},
      {0x17, Adapter::Colour, ColourDepth::Sixteen, Colours(7, 4)},
      {0x4E, Adapter::Colour, ColourDepth::Sixteen, Colours(11, 1)},
      {0x70, Adapter::Colour, ColourDepth::Sixteen, Colours(0, 7)},
      {0x9C, Adapter::Colour, ColourDepth::Sixteen, Colours(9, 4, false, true)},
      // Eight colours: bright as bold.
      {0x1F, Adapter::Colour, ColourDepth::Eight, Colours(7, 4, true)},
      {0x4E, Adapter::Colour, ColourDepth::Eight, Colours(3, 1, true)},
      {0xF1, Adapter::Colour, ColourDepth::Eight, Colours(4, 7, false, true)},
      // No colours: dark on light reads as reverse.
      {0x07, Adapter::Colour, ColourDepth::None, Plain()},
      {0x0F, Adapter::Colour, ColourDepth::None, Plain(true)},
      {0x17, Adapter::Colour, ColourDepth::None, Plain()},
      {0x70, Adapter::Colour, ColourDepth::None, Plain(false, false, true)},
      {0x30, Adapter::Colour, ColourDepth::None, Plain(false, false, true)},
      {0x8F, Adapter::Colour, ColourDepth::None, Plain(true, true)},
      {0x00, Adapter::Colour, ColourDepth::None, Plain(false, false, false, false, true)},
      {0x08, Adapter::Colour, ColourDepth::None, Plain(true)},
      // Monochrome display, whatever the terminal has.
      {0x07, Adapter::Mono, ColourDepth::Sixteen, Plain()},
      {0x0F, Adapter::Mono, ColourDepth::Sixteen, Plain(true)},
      {0x70, Adapter::Mono, ColourDepth::Sixteen, Plain(false, false, true)},
      {0x01, Adapter::Mono, ColourDepth::Sixteen, Plain(false, false, false, true)},
      {0x09, Adapter::Hercules, ColourDepth::None, Plain(true, false, false, true)},
      {0x81, Adapter::Hercules, ColourDepth::Eight, Plain(false, true, false, true)},
      {0x11, Adapter::Mono, ColourDepth::Sixteen, Plain()},  // underline needs background 0
      {0x17, Adapter::Mono, ColourDepth::Sixteen, Plain()},
      {0x00, Adapter::Mono, ColourDepth::Sixteen, Plain(false, false, false, false, true)},
      {0x88, Adapter::Hercules, ColourDepth::Sixteen, Plain(true, true, false, false, true)},
  };
  for (const StyleCase& c : cases) {
    const CellStyle got = StyleForAttribute(c.attribute, c.adapter, c.depth);
    // The cast to int prints a number, since a uint8_t would be streamed as a character.
    EXPECT_EQ(got, c.expected) << "attribute " << std::hex << int(c.attribute) << " adapter "
                               << int(c.adapter) << " depth " << int(c.depth);
  }
}

}  // namespace
}  // namespace host
