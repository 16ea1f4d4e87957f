/*
 * Checks PSF reading and writing at byte level. PSF2 files come from WritePsf2 and are compared
 * with literal header, glyph and table bytes, then copied and damaged one way at a time to see
 * which offset ReadPsf reports. PSF1 files are built by hand and go through ReadPsf and then
 * PlaceOnCells, which maps their glyphs to the codes of a page.
 */
#include "font/psf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "font_samples.h"

namespace fenro {
namespace {

using Bytes = std::vector<uint8_t>;

// The message of the FormatError that reading bytes throws, or "" when it reads.
std::string ReadError(const Bytes& bytes) {
  try {
    ReadPsf(bytes);
  } catch (const FormatError& error) {
    return error.what();
  }
  return "";
}

// A PSF1 font of 8 x height dots, glyph i all rows i; mode adds a table when asked.
Bytes Psf1(uint8_t mode, uint8_t height) {
  // Bit 0 of mode selects 512 glyphs. The table bit, 02h, only goes into the header, so a caller
  // that sets it must append the entries itself.
  const int count = (mode & 1) ? 512 : 256;
  Bytes bytes = {0x36, 0x04, mode, height};
  // The cast keeps the low byte, so glyph 300 (12Ch) gets rows of 2Ch.
  for (int i = 0; i < count; ++i) bytes.insert(bytes.end(), height, static_cast<uint8_t>(i));
  return bytes;
}

// Low byte first, as PSF1 tables store it: FFFEh goes out as FE FF.
void PutUcs2(Bytes& bytes, uint16_t value) {
  bytes.push_back(static_cast<uint8_t>(value));
  bytes.push_back(static_cast<uint8_t>(value >> 8));
}

TEST(Psf, WritesThePsf2HeaderAndRowsTopToBottom) {
  Font font{};
  SetGlyphDot(font[1], 1, 1, true);    // top-left
  SetGlyphDot(font[1], 16, 24, true);  // bottom-right
  SetGlyphDot(font[1], 2, 9, true);    // row 2, first dot of the second byte
  const Bytes bytes = WritePsf2(font, nullptr);
  const Bytes header = {0x72, 0xB5, 0x4A, 0x86, 0,  0, 0, 0, 32, 0, 0, 0, 0,  0, 0, 0,
                        0,    1,    0,    0,    48, 0, 0, 0, 16, 0, 0, 0, 24, 0, 0, 0};
  ASSERT_EQ(bytes.size(), 32u + 12288u);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 32), header);
  // A row of 24 dots takes 3 bytes and a glyph 16 x 3 = 48, so glyph 1 starts at byte 80. Its
  // bottom-right dot is bit 0 of byte 15 x 3 + 2 = 47.
  const std::size_t glyph1 = 32 + 48;
  EXPECT_EQ(bytes[glyph1], 0x80);
  EXPECT_EQ(bytes[glyph1 + 3 + 1], 0x80);
  EXPECT_EQ(bytes[glyph1 + 47], 0x01);
}

TEST(Psf, AUnicodeTableIsFlaggedAndGivesEachCodeOneCharacter) {
  const Bytes bytes = WritePsf2(Font{}, &Cp437Page());
  EXPECT_EQ(bytes[12], 1);
  const Bytes table(bytes.begin() + 32 + 12288, bytes.end());
  // 00h U+0000, 01h U+263A (E2 98 BA), ... FFh U+00A0 (C2 A0).
  EXPECT_EQ(Bytes(table.begin(), table.begin() + 6), (Bytes{0x00, 0xFF, 0xE2, 0x98, 0xBA, 0xFF}));
  EXPECT_EQ(Bytes(table.end() - 3, table.end()), (Bytes{0xC2, 0xA0, 0xFF}));
}

TEST(Psf, Psf1GlyphsAre8DotsWideAndNamedByTheirTableWithoutSequences) {
  Bytes bytes = Psf1(0x01 | 0x02, 14);
  for (int i = 0; i < 512; ++i) {
    if (i == 300) {
      PutUcs2(bytes, 0x41);    // glyph 300 is "A" ...
      PutUcs2(bytes, 0xFFFE);  // ... and a sequence that names nothing by itself
      PutUcs2(bytes, 0x42);
    }
    PutUcs2(bytes, 0xFFFF);
  }
  const SourceFont font = ReadPsf(bytes);
  ASSERT_EQ(font.glyphs.size(), 512u);
  EXPECT_TRUE(font.unicode);
  EXPECT_EQ(font.glyphs[300].characters, std::vector<char32_t>{U'A'});
  EXPECT_EQ(font.glyphs[300].width, 8);
  EXPECT_EQ(font.glyphs[300].height, 14);
  EXPECT_EQ(font.glyphs[300].rows, Bytes(14, static_cast<uint8_t>(300)));
  // Only 'A' is named, as the 'B' after FFFEh belongs to a sequence, so the other 255 codes count
  // as missing. The 14 rows start at the top of the cell and leave row 15 blank.
  const PlacedFont placed = PlaceOnCells(font, Cp437Page(), false);
  EXPECT_EQ(placed.missing, 255);
  EXPECT_TRUE(GlyphDot(placed.font['A'], 14, 3));  // 300 = 2Ch: columns 3, 5, 6 in each row
  EXPECT_FALSE(GlyphDot(placed.font['A'], 15, 3));
}

TEST(Psf, WithoutATableGlyphNIsCodeN) {
  const SourceFont font = ReadPsf(Psf1(0, 8));
  EXPECT_FALSE(font.unicode);
  // Glyph 80h has rows of 80h, so just column 1 is set, down to row 8, its last.
  const PlacedFont placed = PlaceOnCells(font, Cp437Page(), false);
  EXPECT_EQ(placed.missing, 0);
  EXPECT_TRUE(GlyphDot(placed.font[0x80], 8, 1));
  EXPECT_FALSE(GlyphDot(placed.font[0x80], 8, 2));
}

TEST(Psf, BadInputNamesTheOffset) {
  Bytes psf2 = WritePsf2(RandomFont(1), &Cp437Page());
  Bytes badVersion = psf2;
  badVersion[4] = 1;
  Bytes badSize = psf2;
  badSize[20] = 47;
  Bytes badUtf8 = psf2;
  // Byte 12323 is changed, but the error names 12322, where the character's lead byte stands.
  badUtf8[32 + 12288 + 3] = 0x41;  // 01h's character: a 3-byte lead and no continuation
  Bytes noEnd = psf2;
  noEnd.pop_back();
  const std::vector<std::pair<Bytes, std::string>> cases = {
      {{}, "offset 0: the file ends inside the PSF magic"},
      {{0x72, 0xB5, 0x4A, 0x87}, "offset 3: not a PSF font (bad magic)"},
      {Bytes(psf2.begin(), psf2.begin() + 20), "offset 20: the PSF2 header is cut short"},
      {Bytes(psf2.begin(), psf2.begin() + 1000), "offset 1000: the glyphs are cut short"},
      {badVersion, "offset 4: an unknown PSF2 version"},
      {badSize, "offset 20: 47 bytes a glyph do not hold 24 x 16 dots"},
      {badUtf8, "offset 12322: not UTF-8 in the Unicode table"},
      {noEnd, "offset 13083: the Unicode table ends inside glyph 255's entry"},
      {{0x36, 0x04, 0, 16, 1, 2}, "offset 6: the glyphs are cut short"},
  };
  for (const auto& [bytes, message] : cases) EXPECT_EQ(ReadError(bytes), message);
}

}  // namespace
}  // namespace fenro
