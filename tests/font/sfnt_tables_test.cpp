// What the written TrueType and OpenType bitmap fonts say, as FreeType reads them: the line's
// metrics in every table that holds them, the names, the code page ranges, maxp's largest glyph,
// the character maps and their binary-search fields, and every glyph drawn dot for dot. Quick
// checks of our own; field_tools.py judges the same fonts again with the field's tools.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "font/bdf.h"
#include "font/otb.h"
#include "font/sfnt_tables.h"
#include "font/ttf.h"
#include "font_samples.h"
#include "host/codepage/code_page_by_name.h"

namespace fenro {
namespace {

using Bytes = std::vector<uint8_t>;

const CellSize kCells[] = {kWholeCell, {8, 16}, {6, 9}, {5, 7}};

// A font FreeType opened from the bytes, which it keeps.
class FreeTypeFace {
 public:
  explicit FreeTypeFace(Bytes bytes) : bytes_(std::move(bytes)) {
    EXPECT_EQ(FT_Init_FreeType(&library_), 0);
    EXPECT_EQ(
        FT_New_Memory_Face(library_, bytes_.data(), static_cast<FT_Long>(bytes_.size()), 0, &face_),
        0)
        << "FreeType does not open the font";
  }
  ~FreeTypeFace() {
    if (face_ != nullptr) FT_Done_Face(face_);
    FT_Done_FreeType(library_);
  }
  FreeTypeFace(const FreeTypeFace&) = delete;
  FreeTypeFace& operator=(const FreeTypeFace&) = delete;

  bool Opened() const { return face_ != nullptr; }
  FT_Face Face() const { return face_; }
  template <typename Table>
  const Table& Sfnt(FT_Sfnt_Tag tag) const {
    const auto* table = static_cast<const Table*>(FT_Get_Sfnt_Table(face_, tag));
    if (table == nullptr) throw std::runtime_error("no such table");
    return *table;
  }
  // A table's bytes as the file holds them; none when there is no such table.
  Bytes Table(FT_ULong tag) const {
    FT_ULong length = 0;
    if (FT_Load_Sfnt_Table(face_, tag, 0, nullptr, &length) != 0) return {};
    Bytes table(length);
    FT_Load_Sfnt_Table(face_, tag, 0, table.data(), &length);
    return table;
  }
  // The name record of that id (Windows, Unicode BMP, US English) as ASCII.
  std::string Name(FT_UShort id) const {
    for (FT_UInt i = 0; i < FT_Get_Sfnt_Name_Count(face_); ++i) {
      FT_SfntName name;
      if (FT_Get_Sfnt_Name(face_, i, &name) != 0 || name.name_id != id ||
          name.platform_id != TT_PLATFORM_MICROSOFT) {
        continue;
      }
      std::string text;
      for (FT_UInt k = 0; k + 1 < name.string_len; k += 2) {
        text += static_cast<char>(name.string[k] << 8 | name.string[k + 1]);
      }
      return text;
    }
    return "(none)";
  }

 private:
  Bytes bytes_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

unsigned Be16(const Bytes& bytes, std::size_t at) {
  return static_cast<unsigned>(bytes.at(at) << 8 | bytes.at(at + 1));
}
uint32_t Be32(const Bytes& bytes, std::size_t at) {
  return static_cast<uint32_t>(Be16(bytes, at)) << 16 | Be16(bytes, at + 2);
}

// The largest power of two not above n, and its exponent, counted out.
unsigned PowerOfTwoBelow(unsigned n, unsigned& exponent) {
  unsigned power = 1;
  exponent = 0;
  while (power * 2 <= n) {
    power *= 2;
    ++exponent;
  }
  return power;
}

// The binary-search fields an sfnt header or a format 4 cmap gives for `count` items of `size`
// bytes: searchRange, entrySelector and rangeShift at `at`.
void ExpectSearchFields(const Bytes& bytes, std::size_t at, unsigned count, unsigned size) {
  unsigned exponent = 0;
  const unsigned range = PowerOfTwoBelow(count, exponent) * size;
  EXPECT_EQ(Be16(bytes, at), range) << count << " items";
  EXPECT_EQ(Be16(bytes, at + 2), exponent) << count << " items";
  EXPECT_EQ(Be16(bytes, at + 4), count * size - range) << count << " items";
}

struct Written {
  const char* format;
  std::function<Bytes(const Font&, const CodePage&, std::string_view, CellSize)> write;
};
const Written kFormats[] = {{"TrueType", WriteTtf}, {"OpenType bitmap", WriteOtb}};

// hhea, OS/2's typographic and Windows metrics say one line: the cell, the baseline the BDF's,
// the descender below it (negative).
TEST(SfntTables, EveryTableGivesTheCellAsTheLine) {
  for (const Written& written : kFormats) {
    for (const CellSize cell : kCells) {
      SCOPED_TRACE(std::string(written.format) + " " + CellSizeText(cell));
      const FreeTypeFace face(written.write(RandomFont(1), Cp437Page(), "Line", cell));
      ASSERT_TRUE(face.Opened());
      const auto& hhea = face.Sfnt<TT_HoriHeader>(FT_SFNT_HHEA);
      const auto& os2 = face.Sfnt<TT_OS2>(FT_SFNT_OS2);
      // The em is the cell's height.
      const int em = face.Sfnt<TT_Header>(FT_SFNT_HEAD).Units_Per_EM;
      ASSERT_EQ(em % cell.height, 0) << em;
      const int unitsPerDot = em / cell.height;
      const int descent = BdfDescent(cell.height) * unitsPerDot;
      const int ascent = cell.height * unitsPerDot - descent;
      EXPECT_EQ(hhea.Ascender, ascent);
      EXPECT_EQ(hhea.Descender, -descent);
      EXPECT_EQ(hhea.Line_Gap, 0);
      EXPECT_EQ(os2.sTypoAscender, ascent);
      EXPECT_EQ(os2.sTypoDescender, -descent);
      EXPECT_EQ(os2.usWinAscent, ascent);
      EXPECT_EQ(os2.usWinDescent, descent);
    }
  }
}

// The PostScript name keeps what PostScript allows of the family: no space, none of its
// delimiters; PDF tools refuse a font whose name has them.
TEST(SfntTables, ThePostScriptNameIsTheFamilyWithoutSpacesOrDelimiters) {
  struct Case {
    const char* family;
    const char* postScript;
  };
  const Case cases[] = {
      {"Fenro Test", "FenroTest"},
      {" Big (Old)/Font [2] %x", "BigOldFont2x"},
  };
  for (const Written& written : kFormats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(written.format) + " " + c.family);
      const FreeTypeFace face(written.write(Font{}, Cp437Page(), c.family, kWholeCell));
      ASSERT_TRUE(face.Opened());
      EXPECT_EQ(face.Name(TT_NAME_ID_PS_NAME), c.postScript);
      const char* name = FT_Get_Postscript_Name(face.Face());
      EXPECT_STREQ(name != nullptr ? name : "(none)", c.postScript);
      EXPECT_EQ(face.Name(TT_NAME_ID_FONT_FAMILY), c.family);
    }
  }
}

// OS/2 marks code page 437 (bit 63 of the code page ranges) for the font made for it, and no code
// page for one whose codes are their own.
TEST(SfntTables, CodePage437IsBit63OfTheCodePageRanges) {
  struct Case {
    const CodePage* page;
    uint32_t ranges1;
    uint32_t ranges2;
  };
  const Case cases[] = {{&Cp437Page(), 0, 0x80000000u}, {&NoCodePage(), 0, 0}};
  for (const Written& written : kFormats) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(written.format) + " " + c.page->name);
      const FreeTypeFace face(written.write(Font{}, *c.page, "Pages", kWholeCell));
      ASSERT_TRUE(face.Opened());
      const auto& os2 = face.Sfnt<TT_OS2>(FT_SFNT_OS2);
      EXPECT_EQ(os2.ulCodePageRange1, c.ranges1);
      EXPECT_EQ(os2.ulCodePageRange2, c.ranges2);
    }
  }
}

// maxp gives exactly the points and contours of the font's largest outline: a rasteriser sizes
// its buffers by them.
TEST(SfntTables, MaxpHoldsTheLargestOutline) {
  for (const auto& [name, font] : SampleFonts()) {
    for (const CellSize cell : {kWholeCell, CellSize{5, 7}}) {
      SCOPED_TRACE(name + " " + CellSizeText(cell));
      const FreeTypeFace face(WriteTtf(font, Cp437Page(), "Points", cell));
      ASSERT_TRUE(face.Opened());
      int points = 0;
      int contours = 0;
      for (FT_Long glyph = 0; glyph < face.Face()->num_glyphs; ++glyph) {
        ASSERT_EQ(FT_Load_Glyph(face.Face(), static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE), 0);
        points = std::max<int>(points, face.Face()->glyph->outline.n_points);
        contours = std::max<int>(contours, face.Face()->glyph->outline.n_contours);
      }
      const auto& maxp = face.Sfnt<TT_MaxProfile>(FT_SFNT_MAXP);
      EXPECT_EQ(maxp.maxPoints, points);
      EXPECT_EQ(maxp.maxContours, contours);
    }
  }
}

// The table directory's and the format 4 cmap's binary-search fields, each subtable where its
// record says, and every character of the page found by FreeType under both Unicode maps, at its
// code's glyph.
TEST(SfntTables, TheCharacterMapsFindEveryCharacterOfThePage) {
  std::string error;
  const std::optional<CodePage> koi8 = host::CodePageByName("KOI8-R", error);
  ASSERT_TRUE(koi8) << error;
  // Pages of 7 and 15 characters apart from one another: with the closing segment, 8 and 16
  // segments, where a binary search's fields change.
  std::vector<CodePage> spread;
  for (int characters : {7, 15}) {
    CodePage page;
    page.name = std::to_string(characters) + " apart";
    page.characters.fill(CodePage::kNoCharacter);
    for (int code = 0; code < characters; ++code) {
      page.characters[static_cast<std::size_t>(code)] = static_cast<char32_t>(0x410 + 2 * code);
    }
    spread.push_back(page);
  }
  for (const Written& written : kFormats) {
    for (const CodePage* page : {&Cp437Page(), &NoCodePage(), &*koi8, &std::as_const(spread)[0],
                                 &std::as_const(spread)[1]}) {
      SCOPED_TRACE(std::string(written.format) + " " + page->name);
      const Bytes bytes = written.write(Font{}, *page, "Map", kWholeCell);
      ExpectSearchFields(bytes, 6, Be16(bytes, 4), 16);
      const FreeTypeFace face(bytes);
      ASSERT_TRUE(face.Opened());

      const Bytes cmap = face.Table(TTAG_cmap);
      ASSERT_GE(cmap.size(), 4u);
      // A one-byte page's characters all lie in the basic plane, which format 4 holds alone.
      const unsigned subtables = Be16(cmap, 2);
      ASSERT_EQ(subtables, 1u);
      for (unsigned s = 0; s < subtables; ++s) {
        const uint32_t at = Be32(cmap, 4 + 8 * s + 4);
        ASSERT_LT(at + 2, cmap.size());
        EXPECT_EQ(Be16(cmap, at), 4u) << "subtable " << s << " at " << at;
        if (Be16(cmap, at) == 4) {
          ExpectSearchFields(cmap, at + 8, Be16(cmap, at + 6) / 2, 2);
        }
      }

      ASSERT_EQ(face.Face()->num_charmaps, static_cast<int>(subtables));
      for (int m = 0; m < face.Face()->num_charmaps; ++m) {
        ASSERT_EQ(FT_Set_Charmap(face.Face(), face.Face()->charmaps[m]), 0);
        int found = 0;
        for (int code = 0; code < 256; ++code) {
          const auto byte = static_cast<uint8_t>(code);
          if (!page->NamesItsCharacter(byte)) continue;
          EXPECT_EQ(FT_Get_Char_Index(face.Face(), *page->CharacterOf(byte)),
                    static_cast<FT_UInt>(1 + code))
              << "map " << m << " code " << code;
          ++found;
        }
        EXPECT_GT(found, 0);
      }
    }
  }
}

// Each glyph as FreeType draws it, one bit a pixel at the cell's height, from its strike or its
// outline with the font's own hints: the dots of the cell, the cell's top row the ascent above
// the baseline.
TEST(SfntTables, FreeTypeDrawsEveryGlyphDotForDot) {
  const Font font = RandomFont(11);
  for (const Written& written : kFormats) {
    for (const CellSize cell : kCells) {
      SCOPED_TRACE(std::string(written.format) + " " + CellSizeText(cell));
      const FreeTypeFace face(written.write(font, NoCodePage(), "Dots", cell));
      ASSERT_TRUE(face.Opened());
      FT_Face f = face.Face();
      if (f->num_fixed_sizes > 0) {
        ASSERT_EQ(f->num_fixed_sizes, 1);
        EXPECT_EQ(f->available_sizes[0].height, cell.height);
        EXPECT_EQ(f->available_sizes[0].width, cell.width);
        ASSERT_EQ(FT_Select_Size(f, 0), 0);
      } else {
        ASSERT_EQ(FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(cell.height)), 0);
      }
      const int ascent = cell.height - BdfDescent(cell.height);
      int wrong = 0;
      for (int code = 0; code < 256 && wrong < 3; ++code) {
        ASSERT_EQ(
            FT_Load_Glyph(f, static_cast<FT_UInt>(1 + code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO),
            0);
        const FT_Bitmap& bitmap = f->glyph->bitmap;
        std::vector<uint32_t> drawn(static_cast<std::size_t>(cell.height), 0);
        bool outside = false;
        for (unsigned y = 0; y < bitmap.rows; ++y) {
          for (unsigned x = 0; x < bitmap.width; ++x) {
            const uint8_t* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
            if (!(row[x / 8] & (0x80 >> (x % 8)))) continue;
            const int column = f->glyph->bitmap_left + static_cast<int>(x);
            const int top = ascent - f->glyph->bitmap_top + static_cast<int>(y);
            if (column < 0 || column >= cell.width || top < 0 || top >= cell.height) {
              outside = true;
              continue;
            }
            drawn[static_cast<std::size_t>(top)] |= 1u << (cell.width - 1 - column);
          }
        }
        const bool same =
            !outside && drawn == CellRowBits(font[static_cast<std::size_t>(code)], cell);
        EXPECT_TRUE(same) << "code " << code << (outside ? ": dots outside the cell" : "");
        if (!same) ++wrong;
      }
    }
  }
}

}  // namespace
}  // namespace fenro
