#include "font/psf.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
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
  const PlacedFont placed = PlaceOnCells(font, Cp437Page(), false);
  EXPECT_TRUE(GlyphDot(placed.font['A'], 14, 3));  // 300 = 2Ch: columns 3, 5, 6 in each row
  EXPECT_FALSE(GlyphDot(placed.font['A'], 15, 3));
  // The glyphs the table names nothing come back at their places: glyph 42h at "B". Of the 512,
  // 256 fall on no code: 41h, whose code "A" takes, and 257 to 511 but 300.
  EXPECT_EQ(placed.missing, 0);
  EXPECT_TRUE(GlyphDot(placed.font['B'], 1, 2));  // 42h: columns 2 and 7
  EXPECT_FALSE(GlyphDot(placed.font['B'], 1, 1));
  EXPECT_EQ(placed.unplaced, 256);
}

// Each mode byte as the format defines it: 01h gives 512 glyphs, 02h a table, 04h a table with
// sequences, which is a table all the same; no other bit exists, and 05h is the largest mode.
TEST(Psf, EveryPsf1ModeByte) {
  struct Case {
    uint8_t mode;
    std::size_t glyphs;
    bool table;
  };
  const Case cases[] = {{0x00, 256, false}, {0x01, 512, false}, {0x02, 256, true},
                        {0x03, 512, true},  {0x04, 256, true},  {0x05, 512, true}};
  for (const Case& each : cases) {
    SCOPED_TRACE(static_cast<int>(each.mode));
    Bytes bytes = Psf1(each.mode, 16);
    // The table, where there is one, gives glyph 0 the character "Z" and every other none.
    PutUcs2(bytes, 'Z');
    for (std::size_t i = 0; i < each.glyphs; ++i) PutUcs2(bytes, 0xFFFF);
    const SourceFont font = ReadPsf(bytes);
    EXPECT_EQ(font.glyphs.size(), each.glyphs);
    EXPECT_EQ(font.unicode, each.table);
    const std::vector<char32_t> named =
        each.table ? std::vector<char32_t>{U'Z'} : std::vector<char32_t>{0};
    EXPECT_EQ(font.glyphs[0].characters, named);
    EXPECT_EQ(font.glyphs[1].characters,
              each.table ? std::vector<char32_t>{} : std::vector<char32_t>{1});
  }
  for (uint8_t mode : {0x06, 0x07, 0x08, 0xFF}) {
    Bytes bytes = Psf1(0, 16);
    bytes[2] = mode;
    char message[64];
    std::snprintf(message, sizeof message, "offset 2: an unknown PSF1 mode %02Xh", mode);
    EXPECT_EQ(ReadError(bytes), message);
  }
}

// A width that is not a whole number of bytes: each row is padded to the byte, and the padding
// (set here to catch a reader that keeps it) never reaches the cell.
TEST(Psf, NarrowPsf2GlyphsAreReadDotForDot) {
  for (const auto& [width, height] : {std::pair{12, 16}, std::pair{10, 14}, std::pair{17, 9}}) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const int rowBytes = (width + 7) / 8;
    const int count = 3;
    Bytes bytes = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0};
    for (uint32_t value : {static_cast<uint32_t>(count), static_cast<uint32_t>(rowBytes * height),
                           static_cast<uint32_t>(height), static_cast<uint32_t>(width)}) {
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
    }
    // Dot (x, y) of glyph g is set where (x * 7 + y * 3 + g) % 5 is 0, and every padding bit.
    auto dot = [](int glyph, int x, int y) { return (x * 7 + y * 3 + glyph) % 5 == 0; };
    for (int glyph = 0; glyph < count; ++glyph) {
      for (int y = 0; y < height; ++y) {
        for (int i = 0; i < rowBytes; ++i) {
          uint8_t byte = 0;
          for (int bit = 0; bit < 8; ++bit) {
            const int x = i * 8 + bit;
            if (x >= width || dot(glyph, x, y)) byte |= static_cast<uint8_t>(0x80 >> bit);
          }
          bytes.push_back(byte);
        }
      }
    }
    const PlacedFont placed = PlaceOnCells(ReadPsf(bytes), Cp437Page(), false);
    EXPECT_EQ(placed.missing, 256 - count);
    for (int glyph = 0; glyph < count; ++glyph) {
      for (int row = 1; row <= kGlyphRows; ++row) {
        for (int column = 1; column <= kGlyphColumns; ++column) {
          const bool inside = column <= width && row <= height;
          EXPECT_EQ(GlyphDot(placed.font[static_cast<std::size_t>(glyph)], row, column),
                    inside && dot(glyph, column - 1, row - 1))
              << "glyph " << glyph << " row " << row << " column " << column;
        }
      }
    }
  }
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
  badUtf8[32 + 12288 + 3] = 0x41;  // 01h's character: a 3-byte lead and no continuation
  const Bytes noEnd(psf2.begin(), psf2.end() - 1);
  Bytes noGlyphs(psf2.begin(), psf2.begin() + 32);
  noGlyphs[16] = noGlyphs[17] = 0;
  noGlyphs[12] = 0;  // and no table
  Bytes tooMany = psf2;
  tooMany[16] = 1;
  tooMany[18] = 4;  // 262145 glyphs
  Bytes tooWide = psf2;
  tooWide[28] = 1;
  tooWide[29] = 2;  // 513 dots
  // One glyph at the largest size a side may have, 8 x 512 dots and 512 x 1.
  auto oneGlyph = [&](uint32_t width, uint32_t height) {
    Bytes bytes(psf2.begin(), psf2.begin() + 32);
    const uint32_t glyphBytes = (width + 7) / 8 * height;
    for (const auto& [at, value] :
         {std::pair{12, 0u}, {16, 1u}, {20, glyphBytes}, {24, height}, {28, width}}) {
      for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    bytes.resize(32 + glyphBytes, 0x5A);
    return bytes;
  };
  // Code 'A' (bytes 0x41, 0xFF at its entry) named otherwise: overlong, a surrogate, beyond
  // U+10FFFF.
  auto withCharacter = [&](const Bytes& utf8) {
    Bytes bytes(psf2.begin(), psf2.begin() + 32 + 12288);
    for (int code = 0; code < 256; ++code) {
      if (code == 'A') {
        bytes.insert(bytes.end(), utf8.begin(), utf8.end());
      } else {
        bytes.push_back(0x20);
      }
      bytes.push_back(0xFF);
    }
    return bytes;
  };
  const std::size_t entryA = 32 + 12288 + 2 * 'A';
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
      {noGlyphs, "offset 16: a PSF2 font of 0 glyphs"},
      {tooMany, "offset 16: more than 262144 glyphs, the most a font may have"},
      {oneGlyph(8, 512), ""},
      {oneGlyph(512, 1), ""},
      {tooWide,
       "offset 24: glyphs of 513 x 16 dots, larger than 512 x 512 dots, the most a glyph "
       "may be"},
      {withCharacter({0xC1, 0x81}),
       "offset " + std::to_string(entryA) + ": not UTF-8 in the Unicode table"},
      {withCharacter({0xE0, 0x81, 0x81}),
       "offset " + std::to_string(entryA) + ": not UTF-8 in the Unicode table"},
      {withCharacter({0xED, 0xA0, 0x80}),
       "offset " + std::to_string(entryA) + ": not UTF-8 in the Unicode table"},
      {withCharacter({0xF4, 0x90, 0x80, 0x80}),
       "offset " + std::to_string(entryA) + ": not UTF-8 in the Unicode table"},
  };
  for (const auto& [bytes, message] : cases) EXPECT_EQ(ReadError(bytes), message);
}

}  // namespace
}  // namespace fenro
