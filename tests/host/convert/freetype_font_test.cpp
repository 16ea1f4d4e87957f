// Fonts read through FreeType: our own TrueType and OpenType bitmap fonts come back dot for dot,
// the strike that fits the cell best is the one read, and a glyph larger than the cap is refused
// by a message that names it with the font's own text quoted.
#include "host/convert/freetype_font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "font/font_samples.h"
#include "font/otb.h"
#include "font/sfnt_tables.h"
#include "font/source_font.h"
#include "font/ttf.h"

namespace host {
namespace {

using Bytes = std::vector<uint8_t>;
using fenro::CellSize;

uint32_t Be32(const Bytes& bytes, std::size_t at) {
  return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
         static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}
void PutBe32(Bytes& bytes, std::size_t at, uint32_t value) {
  for (int k = 0; k < 4; ++k) bytes[at + static_cast<std::size_t>(k)] = value >> (24 - 8 * k);
}

// The tables of an sfnt file, as its directory gives them.
std::vector<fenro::SfntTable> TablesOf(const Bytes& font) {
  std::vector<fenro::SfntTable> tables;
  const std::size_t count = static_cast<std::size_t>(font[4] << 8 | font[5]);
  for (std::size_t t = 0; t < count; ++t) {
    const std::size_t record = 12 + 16 * t;
    const uint32_t at = Be32(font, record + 8);
    const uint32_t size = Be32(font, record + 12);
    tables.push_back({std::string(font.begin() + static_cast<long>(record),
                                  font.begin() + static_cast<long>(record + 4)),
                      Bytes(font.begin() + at, font.begin() + at + size)});
  }
  return tables;
}

// A TrueType collection of the fonts, each face a font of its own.
Bytes Collection(const std::vector<Bytes>& fonts) {
  Bytes file = {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 0};
  PutBe32(file, 8, static_cast<uint32_t>(fonts.size()));
  file.resize(12 + 4 * fonts.size());
  for (std::size_t f = 0; f < fonts.size(); ++f) {
    const auto base = static_cast<uint32_t>(file.size());
    PutBe32(file, 12 + 4 * f, base);
    Bytes font = fonts[f];
    const std::size_t count = static_cast<std::size_t>(font[4] << 8 | font[5]);
    for (std::size_t t = 0; t < count; ++t) {
      PutBe32(font, 12 + 16 * t + 8, Be32(font, 12 + 16 * t + 8) + base);  // from the file's start
    }
    file.insert(file.end(), font.begin(), font.end());
  }
  return file;
}

// The font's dots in the cell, as the 256 codes placed under CP437 give them.
std::vector<std::vector<uint32_t>> DotsOf(const fenro::Font& font, CellSize cell) {
  std::vector<std::vector<uint32_t>> dots;
  for (const fenro::Glyph& glyph : font) dots.push_back(fenro::CellRowBits(glyph, cell));
  return dots;
}
std::vector<std::vector<uint32_t>> DotsRead(const fenro::SourceFont& source, CellSize cell) {
  const fenro::PlacedFont placed = fenro::PlaceOnCells(source, fenro::Cp437Page(), false);
  EXPECT_EQ(placed.missing, 0);
  return DotsOf(placed.font, cell);
}

TEST(FreeTypeFont, OurOwnFontsComeBackDotForDot) {
  const fenro::Font font = fenro::RandomFont(4);
  for (const CellSize cell : {fenro::kWholeCell, CellSize{8, 16}, CellSize{6, 9}}) {
    SCOPED_TRACE(fenro::CellSizeText(cell));
    const fenro::SourceFont bitmap = ReadWithFreeType(
        fenro::WriteOtb(font, fenro::Cp437Page(), "Back", cell), std::nullopt, fenro::Cp437Page());
    EXPECT_EQ(bitmap.cell, cell);
    EXPECT_EQ(DotsRead(bitmap, cell), DotsOf(font, cell)) << "OpenType bitmap";
    const fenro::SourceFont outline = ReadWithFreeType(
        fenro::WriteTtf(font, fenro::Cp437Page(), "Back", cell), cell, fenro::Cp437Page());
    EXPECT_EQ(outline.cell, cell);
    EXPECT_EQ(DotsRead(outline, cell), DotsOf(font, cell)) << "TrueType";
  }
}

// Of several strikes, the tallest that fits the cell (then the widest) unless one is asked for
// by its height.
TEST(FreeTypeFont, TheTallestStrikeThatFitsIsRead) {
  const fenro::Font small = fenro::RandomFont(5);
  const fenro::Font large = fenro::RandomFont(6);
  const CellSize smallCell{8, 14};
  const CellSize largeCell{8, 16};
  const Bytes both = Collection({fenro::WriteOtb(small, fenro::Cp437Page(), "Small", smallCell),
                                 fenro::WriteOtb(large, fenro::Cp437Page(), "Large", largeCell),
                                 fenro::WriteOtb(small, fenro::Cp437Page(), "Narrow", {6, 16})});
  const fenro::SourceFont chosen = ReadWithFreeType(both, std::nullopt, fenro::Cp437Page());
  EXPECT_EQ(chosen.cell, largeCell);
  EXPECT_EQ(DotsRead(chosen, largeCell), DotsOf(large, largeCell));
  const fenro::SourceFont asked = ReadWithFreeType(both, smallCell, fenro::Cp437Page());
  EXPECT_EQ(asked.cell, smallCell);
  EXPECT_EQ(DotsRead(asked, smallCell), DotsOf(small, smallCell));
}

// The message of the FormatError reading throws, or "" when it reads.
std::string ReadError(const Bytes& bytes) {
  try {
    ReadWithFreeType(bytes, std::nullopt, fenro::Cp437Page());
  } catch (const fenro::FormatError& error) {
    return error.what();
  }
  return "";
}

// A BDF font (FreeType gives it no Unicode map) of one glyph, code 41h, of width x height dots, all
// set.
Bytes BdfOfOneGlyph(int width, int height) {
  const std::string size = std::to_string(width) + " " + std::to_string(height);
  std::string text =
      "STARTFONT 2.1\nFONT -test-big-medium-r-normal--8-80-75-75-c-80-iso10646-1\n"
      "SIZE 8 75 75\nFONTBOUNDINGBOX " +
      size + " 0 0\nSTARTPROPERTIES 2\nFONT_ASCENT " + std::to_string(height) +
      "\nFONT_DESCENT 0\nENDPROPERTIES\nCHARS 1\nSTARTCHAR big\nENCODING 65\n"
      "SWIDTH 500 0\nDWIDTH " +
      std::to_string(width) + " 0\nBBX " + size + " 0 0\nBITMAP\n";
  const std::string row(static_cast<std::size_t>((width + 7) / 8 * 2), 'F');
  for (int y = 0; y < height; ++y) text += row + "\n";
  text += "ENDCHAR\nENDFONT\n";
  return Bytes(text.begin(), text.end());
}

// Our TrueType font with the glyph of code 0 a box of width x height pixels at 16 pixels an em,
// named in the post table by `name`, with the glyph program `instructions` and the family name
// `family`.
Bytes TtfWithOneBox(int width, int height, const std::string& name, const Bytes& instructions = {},
                    const std::string& family = "Box") {
  std::vector<fenro::SfntTable> tables =
      TablesOf(fenro::WriteTtf(fenro::Font{}, fenro::Cp437Page(), family));
  const auto head = std::find_if(tables.begin(), tables.end(),
                                 [](const fenro::SfntTable& table) { return table.tag == "head"; });
  const int unitsPerEm = head->data[18] << 8 | head->data[19];
  const int unitsPerPixel = unitsPerEm / fenro::kGlyphRows;  // the whole cell's em is 16 pixels
  fenro::SfntBytes box;
  box.S16(1);  // one contour
  box.S16(0);
  box.S16(0);
  box.S16(width * unitsPerPixel);
  box.S16(height * unitsPerPixel);
  box.U16(3);
  box.U16(static_cast<uint32_t>(instructions.size()));
  for (uint8_t byte : instructions) box.U8(byte);
  // Clockwise from the origin, each move two bytes on the axis that moves.
  const int moves[4][2] = {{0, 0}, {0, height}, {width, 0}, {0, -height}};
  for (const auto& move : moves) box.U8(0x01 | (move[0] ? 0 : 0x10) | (move[1] ? 0 : 0x20));
  for (const auto& move : moves) {
    if (move[0]) box.S16(move[0] * unitsPerPixel);
  }
  for (const auto& move : moves) {
    if (move[1]) box.S16(move[1] * unitsPerPixel);
  }
  box.PadTo4();
  fenro::SfntBytes loca;
  fenro::SfntBytes post;
  post.U32(0x00020000);  // glyph names
  for (int i = 0; i < 7; ++i) post.U32(0);
  post.U16(fenro::kSfntGlyphs);
  for (int glyph = 0; glyph < fenro::kSfntGlyphs; ++glyph) {
    loca.U32(glyph < 2 ? 0 : static_cast<uint32_t>(box.Size()));
    post.U16(glyph == 1 ? 258 : 0);  // the first name of the font's own; .notdef for the rest
  }
  loca.U32(static_cast<uint32_t>(box.Size()));
  post.U8(static_cast<uint32_t>(name.size()));
  for (char ch : name) post.U8(static_cast<unsigned char>(ch));
  for (fenro::SfntTable& table : tables) {
    if (table.tag == "glyf") table.data = box.Bytes();
    if (table.tag == "loca") table.data = loca.Bytes();
    if (table.tag == "post") table.data = post.Bytes();
    if (table.tag == "maxp") {  // room on the stack and for the glyph's program
      table.data[25] = table.data[27] = 16;
    }
    // head's checksum is taken with its file checksum at zero, as the assembly writes it anew.
    if (table.tag == "head") std::fill_n(table.data.begin() + 8, 4, uint8_t{0});
  }
  return fenro::AssembleSfnt(std::move(tables));
}

// A glyph is refused when either side is larger than the cap, bitmap or outline, before it is
// drawn; its name quotes the font's own text.
TEST(FreeTypeFont, AGlyphLargerThanTheCapIsRefusedByName) {
  const std::string cap = " dots, larger than 512 x 512 dots, the most a glyph may be";
  struct Case {
    const char* name;
    Bytes font;
    std::string message;
  };
  const Case cases[] = {
      {"wide bitmap", BdfOfOneGlyph(4000, 8), "FreeType: code 65 is 4000 x 8" + cap},
      {"tall bitmap", BdfOfOneGlyph(8, 4000), "FreeType: code 65 is 8 x 4000" + cap},
      {"bitmap of the largest width", BdfOfOneGlyph(512, 8), ""},
      {"wide outline", TtfWithOneBox(4000, 8, "wide"), "FreeType: U+0000 (wide) is 4000 x 8" + cap},
      {"tall outline", TtfWithOneBox(8, 600, "tall"), "FreeType: U+0000 (tall) is 8 x 600" + cap},
      {"outline named with a control sequence", TtfWithOneBox(600, 600, "a\033[2Jb\x9B"),
       "FreeType: U+0000 (a\\x1b[2Jb\\x9b) is 600 x 600" + cap},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadError(c.font), c.message) << c.name;
}

// FreeType hints a font it knows as "tricky" (by its family name, such as MingLiU's) even when it
// is asked for no hinting; the font's glyph programs must not run for it either.
TEST(FreeTypeFont, AFontNamedAsOneFreeTypeHintsAnywayRunsNoGlyphProgram) {
  // PUSHB[6] 0 1 2 3 64 4, SLOOP, SHPIX: moves the box's four points one pixel to the right.
  const Bytes shiftRight = {0xB5, 0, 1, 2, 3, 64, 4, 0x17, 0x38};
  const CellSize cell = fenro::kWholeCell;
  const auto dots = [&](const Bytes& font) {
    return DotsOf(fenro::PlaceOnCells(ReadWithFreeType(font, cell, fenro::Cp437Page()),
                                      fenro::Cp437Page(), false)
                      .font,
                  cell)[0];
  };
  const std::vector<uint32_t> plain = dots(TtfWithOneBox(2, 2, "box"));
  EXPECT_EQ(dots(TtfWithOneBox(2, 2, "box", shiftRight, "MingLiU")), plain);
}

}  // namespace
}  // namespace host
