#include "font/otb.h"

#include <string>

#include "font/sfnt_tables.h"

namespace fenro {
namespace {

constexpr uint32_t kVersion2 = 0x00020000;
constexpr uint16_t kIndexSameSize = 2;  // every glyph one size, metrics in the index
constexpr uint16_t kImageBitAligned = 5;
constexpr uint32_t kStrikesAt = 8;
constexpr uint32_t kStrikeRecordSize = 48;

// A glyph's dots in row order, bit-aligned: the rows follow one another without padding.
void PutBitAligned(SfntBytes& out, const Glyph& glyph, CellSize cell) {
  uint32_t pending = 0;
  int bits = 0;
  for (uint32_t row : CellRowBits(glyph, cell)) {
    for (int x = cell.width - 1; x >= 0; --x) {
      pending = pending << 1 | (row >> x & 1);
      if (++bits == 8) {
        out.U8(pending);
        pending = 0;
        bits = 0;
      }
    }
  }
  if (bits) out.U8(pending << (8 - bits));
}

void PutLineMetrics(SfntBytes& out, const SfntLayout& layout) {
  out.U8(static_cast<uint32_t>(layout.Ascent()));
  out.U8(static_cast<uint32_t>(-layout.Descent()) & 0xFF);
  out.U8(static_cast<uint32_t>(layout.cell.width));
  out.U8(1);  // caret slope: upright
  out.U8(0);
  out.U8(0);  // caret offset
  out.U8(0);  // least origin side bearing
  out.U8(0);  // least advance side bearing
  out.U8(static_cast<uint32_t>(layout.Ascent()));
  out.U8(static_cast<uint32_t>(-layout.Descent()) & 0xFF);
  out.U8(0);
  out.U8(0);
}

}  // namespace

std::vector<uint8_t> WriteOtb(const Font& font, const CodePage& page, std::string_view family,
                              CellSize cell) {
  SfntLayout layout{cell, page, std::string(family), {}, false, 0, 0, 0};
  layout.bounds.resize(kSfntGlyphs);
  const int ascent = layout.Ascent() * layout.UnitsPerDot();
  const int descent = layout.Descent() * layout.UnitsPerDot();
  for (std::size_t g = 1; g < layout.bounds.size(); ++g) {
    layout.bounds[g] = {false, 0, -descent, layout.Advance(), ascent};
  }
  const uint32_t imageSize = static_cast<uint32_t>((cell.width * cell.height + 7) / 8);

  SfntBytes ebdt;
  ebdt.U32(kVersion2);
  ebdt.Append(std::vector<uint8_t>(imageSize, 0));  // .notdef, blank
  for (const Glyph& glyph : font) PutBitAligned(ebdt, glyph, cell);

  SfntBytes eblc;
  eblc.U32(kVersion2);
  eblc.U32(1);  // one strike
  const uint32_t arrayAt = kStrikesAt + kStrikeRecordSize;
  eblc.U32(arrayAt);
  eblc.U32(8 + 8 + 4 + 8);  // the index array, the one index subtable's header and its body
  eblc.U32(1);
  eblc.U32(0);  // colorRef
  PutLineMetrics(eblc, layout);
  PutLineMetrics(eblc, layout);
  eblc.U16(0);
  eblc.U16(kSfntGlyphs - 1);
  eblc.U8(static_cast<uint32_t>(cell.height));  // ppem x and y: one dot a pixel at the em
  eblc.U8(static_cast<uint32_t>(cell.height));
  eblc.U8(1);  // one bit a pixel
  eblc.U8(1);  // horizontal metrics
  // The index subtable array: one subtable for every glyph, just after it.
  eblc.U16(0);
  eblc.U16(kSfntGlyphs - 1);
  eblc.U32(8);
  eblc.U16(kIndexSameSize);
  eblc.U16(kImageBitAligned);
  eblc.U32(4);  // the first image, after EBDT's version
  eblc.U32(imageSize);
  // Big glyph metrics: the cell, its top the ascent above the baseline.
  eblc.U8(static_cast<uint32_t>(cell.height));
  eblc.U8(static_cast<uint32_t>(cell.width));
  eblc.U8(0);
  eblc.U8(static_cast<uint32_t>(layout.Ascent()));
  eblc.U8(static_cast<uint32_t>(cell.width));
  eblc.U8(static_cast<uint32_t>(-(cell.width / 2)) & 0xFF);
  eblc.U8(0);
  eblc.U8(static_cast<uint32_t>(cell.height));

  SfntBytes loca;  // no outlines: every glyph empty
  for (int i = 0; i <= kSfntGlyphs; ++i) loca.U32(0);

  std::vector<SfntTable> tables = CommonTables(layout);
  tables.push_back({"EBDT", std::move(ebdt.Bytes())});
  tables.push_back({"EBLC", std::move(eblc.Bytes())});
  tables.push_back({"glyf", {}});
  tables.push_back({"loca", std::move(loca.Bytes())});
  return AssembleSfnt(std::move(tables));
}

}  // namespace fenro
