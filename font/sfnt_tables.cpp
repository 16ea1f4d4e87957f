#include "font/sfnt_tables.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "font/bdf.h"
#include "font/sfnt_cmap.h"

namespace fenro {
namespace {

constexpr uint32_t kVersion1 = 0x00010000;
constexpr uint32_t kChecksumMagic = 0xB1B0AFBA;
// Seconds from 1904 to the start of 2024: a fixed date, so the same font writes the same file.
constexpr uint32_t kFixedDate = 3786912000u;
constexpr uint16_t kWindowsPlatform = 3;
constexpr uint16_t kUnicodeBmp = 1;
constexpr uint16_t kEnglishUs = 0x0409;
constexpr char32_t kLastBmp = 0xFFFF;

struct Extent {
  int xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  int minLeft = 0, minRight = 0;
  bool any = false;
};

Extent ExtentOf(const SfntLayout& layout) {
  Extent extent;
  for (const GlyphBounds& b : layout.bounds) {
    if (b.empty) continue;
    if (!extent.any) {
      extent = {b.xMin, b.yMin, b.xMax, b.yMax, b.xMin, layout.Advance() - b.xMax, true};
      continue;
    }
    extent.xMin = std::min(extent.xMin, b.xMin);
    extent.yMin = std::min(extent.yMin, b.yMin);
    extent.xMax = std::max(extent.xMax, b.xMax);
    extent.yMax = std::max(extent.yMax, b.yMax);
    extent.minLeft = std::min(extent.minLeft, b.xMin);
    extent.minRight = std::min(extent.minRight, layout.Advance() - b.xMax);
  }
  return extent;
}

// Each character the code page gives, with its glyph: only the code the character is written
// under maps it (a DOS page's picture that is also a character of the page maps the latter), and
// a code the page gives no character stays out of the map. Under "none" the codes are U+0000 to
// U+00FF.
std::map<char32_t, uint16_t> CharacterMap(const CodePage& page) {
  std::map<char32_t, uint16_t> map;
  const auto writtenUnder = CodesOfTheirCharacters(page);
  for (int code = 0; code < kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    if (writtenUnder[byte] != byte) continue;
    const char32_t ch = *page.CharacterOf(byte);
    if (ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) continue;
    map.try_emplace(ch, static_cast<uint16_t>(1 + code));
  }
  return map;
}

int FloorLog2(unsigned n) {
  int log = 0;
  while ((2u << log) <= n) ++log;
  return log;
}

std::vector<uint8_t> Cmap(const SfntLayout& layout) {
  return CmapTable(CharacterMap(layout.page));
}

// A PostScript name: printable ASCII without spaces and the characters PostScript reserves.
std::string PostScriptName(const std::string& family) {
  std::string name;
  for (char ch : family) {
    if (ch > 0x20 && ch < 0x7F && std::string_view("[](){}<>/%").find(ch) == std::string::npos) {
      name += ch;
    }
  }
  if (name.empty()) name = "Fenro";
  return name.substr(0, 63);
}

std::vector<uint8_t> Name(const SfntLayout& layout) {
  const std::string family = layout.family.substr(0, kLongestSfntFamily);
  const std::array<std::pair<uint16_t, std::string>, 6> names = {{
      {1, family},
      {2, "Regular"},
      {3, "Fenro: " + family},
      {4, family},
      {5, "Version 1.000"},
      {6, PostScriptName(family)},
  }};
  SfntBytes strings;
  SfntBytes t;
  t.U16(0);
  t.U16(names.size());
  t.U16(6 + 12 * names.size());
  for (const auto& [id, text] : names) {
    t.U16(kWindowsPlatform);
    t.U16(kUnicodeBmp);
    t.U16(kEnglishUs);
    t.U16(id);
    t.U16(static_cast<uint32_t>(2 * text.size()));
    t.U16(static_cast<uint32_t>(strings.Size()));
    for (char ch : text) strings.U16(static_cast<unsigned char>(ch));  // ASCII, so UTF-16 as is
  }
  t.Append(strings.Bytes());
  return std::move(t.Bytes());
}

std::vector<uint8_t> Head(const SfntLayout& layout, const Extent& extent) {
  SfntBytes t;
  t.U32(kVersion1);
  t.U32(kVersion1);  // font revision 1.0
  t.U32(0);          // checkSumAdjustment, set once the file is whole
  t.U32(0x5F0F3CF5);
  // Baseline at y 0, left sidebearing at x 0, instructions may depend on size, integer ppem.
  t.U16(0x000B);
  t.U16(static_cast<uint32_t>(layout.UnitsPerEm()));
  for (int i = 0; i < 2; ++i) {  // created, modified
    t.U32(0);
    t.U32(kFixedDate);
  }
  t.S16(extent.xMin);
  t.S16(extent.yMin);
  t.S16(extent.xMax);
  t.S16(extent.yMax);
  t.U16(0);                                          // macStyle: regular
  t.U16(static_cast<uint32_t>(layout.cell.height));  // lowestRecPPEM: one dot a pixel
  t.S16(2);                                          // fontDirectionHint
  t.S16(1);                                          // long loca offsets
  t.S16(0);
  return std::move(t.Bytes());
}

std::vector<uint8_t> Hhea(const SfntLayout& layout, const Extent& extent) {
  SfntBytes t;
  t.U32(kVersion1);
  t.S16(layout.Ascent() * layout.UnitsPerDot());
  t.S16(-layout.Descent() * layout.UnitsPerDot());
  t.S16(0);  // line gap
  t.U16(static_cast<uint32_t>(layout.Advance()));
  t.S16(extent.minLeft);
  t.S16(extent.minRight);
  t.S16(extent.xMax);
  t.S16(1);  // caret upright
  t.S16(0);
  t.S16(0);
  for (int i = 0; i < 4; ++i) t.S16(0);
  t.S16(0);
  t.U16(1);  // numberOfHMetrics: one advance, every glyph's (see Hmtx)
  return std::move(t.Bytes());
}

std::vector<uint8_t> Maxp(const SfntLayout& layout) {
  SfntBytes t;
  t.U32(kVersion1);
  t.U16(kSfntGlyphs);
  t.U16(static_cast<uint32_t>(layout.maxPoints));
  t.U16(static_cast<uint32_t>(layout.maxContours));
  t.U16(0);  // composite points
  t.U16(0);  // composite contours
  t.U16(2);  // zones
  t.U16(0);  // twilight points
  t.U16(0);  // storage
  t.U16(0);  // function definitions
  t.U16(0);  // instruction definitions
  t.U16(static_cast<uint32_t>(layout.maxStack));
  for (int i = 0; i < 3; ++i) t.U16(0);  // glyph instructions, components, depth
  return std::move(t.Bytes());
}

// The fonts are monospaced: the one advance, with glyph 0's left side bearing, stands for every
// glyph, and the others' bearings follow alone.
std::vector<uint8_t> Hmtx(const SfntLayout& layout) {
  SfntBytes t;
  t.U16(static_cast<uint32_t>(layout.Advance()));
  for (const GlyphBounds& b : layout.bounds) t.S16(b.empty ? 0 : b.xMin);
  return std::move(t.Bytes());
}

// The Unicode blocks OS/2 marks as used, those the one-byte code pages reach (DOS, Windows, ISO
// 8859, KOI8 and the like).
struct Block {
  char32_t first;
  char32_t last;
  int bit;
};
constexpr std::array<Block, 29> kBlocks = {{
    {0x0000, 0x007F, 0},  {0x0080, 0x00FF, 1},  {0x0100, 0x017F, 2},  {0x0180, 0x024F, 3},
    {0x0250, 0x02AF, 4},  {0x02B0, 0x02FF, 5},  {0x0300, 0x036F, 6},  {0x0370, 0x03FF, 7},
    {0x0400, 0x04FF, 9},  {0x0500, 0x052F, 9},  {0x0530, 0x058F, 10}, {0x0590, 0x05FF, 11},
    {0x0600, 0x06FF, 13}, {0x0E00, 0x0E7F, 24}, {0x10A0, 0x10FF, 26}, {0x1E00, 0x1EFF, 29},
    {0x1F00, 0x1FFF, 30}, {0x2000, 0x206F, 31}, {0x20A0, 0x20CF, 33}, {0x2100, 0x214F, 34},
    {0x2190, 0x21FF, 37}, {0x2200, 0x22FF, 38}, {0x2300, 0x23FF, 39}, {0x2500, 0x257F, 43},
    {0x2580, 0x259F, 44}, {0x25A0, 0x25FF, 45}, {0x2600, 0x26FF, 46}, {0xFB50, 0xFDFF, 63},
    {0xFE70, 0xFEFF, 67},
}};

std::vector<uint8_t> Os2(const SfntLayout& layout) {
  const std::map<char32_t, uint16_t> map = CharacterMap(layout.page);
  std::array<uint32_t, 4> ranges{};
  for (const auto& [ch, glyph] : map) {
    for (const Block& block : kBlocks) {
      if (ch >= block.first && ch <= block.last) {
        ranges[static_cast<std::size_t>(block.bit / 32)] |= 1u << (block.bit % 32);
      }
    }
  }
  const int ascent = layout.Ascent() * layout.UnitsPerDot();
  const int descent = layout.Descent() * layout.UnitsPerDot();
  const int em = layout.UnitsPerEm();
  SfntBytes t;
  t.U16(4);
  t.S16(layout.Advance());
  t.U16(400);  // weight: regular
  t.U16(5);    // width: medium
  t.U16(0);    // may be embedded and edited
  // Sub- and superscripts at half size, strikeout a dot thick at half the ascent.
  for (int offset : {descent / 2, ascent / 2}) {
    t.S16(layout.Advance() / 2);
    t.S16(em / 2);
    t.S16(0);
    t.S16(offset);
  }
  t.S16(layout.UnitsPerDot());
  t.S16(ascent / 2);
  t.S16(0);  // family class
  // PANOSE: Latin text, monospaced, the rest any.
  for (int value : {2, 0, 0, 9, 0, 0, 0, 0, 0, 0}) t.U8(static_cast<uint32_t>(value));
  for (uint32_t range : ranges) t.U32(range);
  for (char ch : std::string_view("FNRO")) t.U8(static_cast<unsigned char>(ch));
  t.U16(0x00C0);  // regular, with the typographic metrics as the line
  const char32_t first = map.empty() ? 0 : map.begin()->first;
  const char32_t last = map.empty() ? 0 : map.rbegin()->first;
  t.U16(std::min(first, kLastBmp));
  t.U16(std::min(last, kLastBmp));
  t.S16(ascent);
  t.S16(-descent);
  t.S16(0);
  t.U16(static_cast<uint32_t>(ascent));
  t.U16(static_cast<uint32_t>(descent));
  // Code page 437 (by its table, whatever name it was given by) is bit 63 of the code page ranges.
  t.U32(0);
  t.U32(layout.page.characters == Cp437Page().characters ? 1u << 31 : 0);
  t.S16(ascent / 2);  // x height
  t.S16(ascent);      // cap height
  t.U16(0);           // default character
  t.U16(' ');         // break character
  t.U16(1);           // context: single glyphs
  return std::move(t.Bytes());
}

std::vector<uint8_t> Post(const SfntLayout& layout) {
  SfntBytes t;
  t.U32(0x00030000);  // no glyph names
  t.U32(0);           // upright
  t.S16(-layout.Descent() * layout.UnitsPerDot() / 2);
  t.S16(layout.UnitsPerDot());
  t.U32(1);  // fixed pitch
  for (int i = 0; i < 4; ++i) t.U32(0);
  return std::move(t.Bytes());
}

uint32_t Checksum(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t size) {
  uint32_t sum = 0;
  for (std::size_t i = 0; i < size; i += 4) {
    uint32_t word = 0;
    for (std::size_t j = 0; j < 4; ++j) {
      word = word << 8 | (i + j < size ? bytes[from + i + j] : 0);
    }
    sum += word;
  }
  return sum;
}

}  // namespace

int SfntLayout::Ascent() const {
  return cell.height - BdfDescent(cell.height);
}
int SfntLayout::Descent() const {
  return BdfDescent(cell.height);
}

std::vector<SfntTable> CommonTables(const SfntLayout& layout) {
  const Extent extent = ExtentOf(layout);
  return {{"head", Head(layout, extent)}, {"hhea", Hhea(layout, extent)}, {"maxp", Maxp(layout)},
          {"OS/2", Os2(layout)},          {"hmtx", Hmtx(layout)},         {"cmap", Cmap(layout)},
          {"name", Name(layout)},         {"post", Post(layout)}};
}

std::vector<uint8_t> AssembleSfnt(std::vector<SfntTable> tables) {
  std::sort(tables.begin(), tables.end(),
            [](const SfntTable& a, const SfntTable& b) { return a.tag < b.tag; });
  const auto count = static_cast<unsigned>(tables.size());
  const int log = FloorLog2(count);
  SfntBytes file;
  file.U32(kVersion1);
  file.U16(count);
  file.U16(16u << log);
  file.U16(static_cast<uint32_t>(log));
  file.U16(16 * count - (16u << log));
  std::size_t offset = 12 + 16 * tables.size();
  std::size_t headAt = 0;
  for (const SfntTable& table : tables) {
    for (char ch : table.tag) file.U8(static_cast<unsigned char>(ch));
    file.U32(Checksum(table.data, 0, table.data.size()));
    file.U32(static_cast<uint32_t>(offset));
    file.U32(static_cast<uint32_t>(table.data.size()));
    if (table.tag == "head") headAt = offset;
    offset += (table.data.size() + 3) / 4 * 4;
  }
  for (const SfntTable& table : tables) {
    file.Append(table.data);
    file.PadTo4();
  }
  file.SetU32(headAt + 8, kChecksumMagic - Checksum(file.Bytes(), 0, file.Size()));
  return std::move(file.Bytes());
}

}  // namespace fenro
