#include "font/otb_strike.h"

#include <bit>
#include <cstddef>

namespace fenro {
namespace {

constexpr uint32_t kVersion2 = 0x00020000;
constexpr uint16_t kIndexOffsets32 = 1;     // an offset of four bytes a glyph
constexpr uint16_t kIndexSameSize = 2;      // every glyph one size, metrics in the index
constexpr uint16_t kIndexOffsets16 = 3;     // an offset of two bytes a glyph
constexpr uint16_t kImageSmallBits = 2;     // small metrics, then the dots bit-aligned
constexpr uint16_t kImageBitAligned = 5;    // the dots alone, bit-aligned
constexpr uint32_t kIndexArrayAt = 8 + 48;  // after the header and the one strike's record
constexpr std::size_t kSmallMetricsBytes = 5;

// Where a glyph's ink lies in its cell, rows from the top and columns from the left, inclusive.
struct Ink {
  bool any = false;
  int top = 0, bottom = 0, left = 0, right = 0;

  int Width() const { return any ? right - left + 1 : 0; }
  int Height() const { return any ? bottom - top + 1 : 0; }
};

Ink InkOf(const std::vector<uint32_t>& rows, int width) {
  Ink ink;
  for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
    const uint32_t row = rows[static_cast<std::size_t>(y)];
    if (row == 0) continue;
    const int left = width - std::bit_width(row);         // the highest dot's column
    const int right = width - 1 - std::countr_zero(row);  // the lowest one's
    if (!ink.any) {
      ink = {true, y, y, left, right};
      continue;
    }
    ink.bottom = y;
    if (left < ink.left) ink.left = left;
    if (right > ink.right) ink.right = right;
  }
  return ink;
}

// The dots of the box (left, top) of size w x h in row order, the rows following one another
// without padding: each row's w dots go in at once, whole bytes out as they fill.
void PutBox(SfntBytes& out, const std::vector<uint32_t>& rows, int cellWidth, int left, int top,
            int w, int h) {
  if (w == 0) return;
  const uint32_t mask = (1u << w) - 1;
  const int shift = cellWidth - left - w;
  uint64_t pending = 0;
  int bits = 0;
  for (int y = top; y < top + h; ++y) {
    pending = pending << w | (rows[static_cast<std::size_t>(y)] >> shift & mask);
    for (bits += w; bits >= 8; bits -= 8) out.U8(static_cast<uint32_t>(pending >> (bits - 8)));
  }
  if (bits) out.U8(static_cast<uint32_t>(pending << (8 - bits)));
}

std::size_t BoxBytes(int w, int h) {
  return static_cast<std::size_t>(w * h + 7) / 8;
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

// EBLC's header and its one strike, whose one index subtable (indexTablesSize bytes with the
// array before it) covers every glyph.
SfntBytes EblcHead(const SfntLayout& layout, std::size_t glyphs, std::size_t subtableBytes) {
  SfntBytes eblc;
  eblc.U32(kVersion2);
  eblc.U32(1);  // one strike
  eblc.U32(kIndexArrayAt);
  eblc.U32(static_cast<uint32_t>(8 + subtableBytes));
  eblc.U32(1);
  eblc.U32(0);  // colorRef
  PutLineMetrics(eblc, layout);
  PutLineMetrics(eblc, layout);
  eblc.U16(0);
  eblc.U16(static_cast<uint32_t>(glyphs - 1));
  eblc.U8(static_cast<uint32_t>(layout.cell.height));  // ppem x and y: one dot a pixel at the em
  eblc.U8(static_cast<uint32_t>(layout.cell.height));
  eblc.U8(1);  // one bit a pixel
  eblc.U8(1);  // horizontal metrics
  // The index subtable array: the one subtable, just after it.
  eblc.U16(0);
  eblc.U16(static_cast<uint32_t>(glyphs - 1));
  eblc.U32(8);
  return eblc;
}

// Every glyph's whole cell, one size for all.
StrikeTables WholeCells(const std::vector<std::vector<uint32_t>>& images,
                        const SfntLayout& layout) {
  const CellSize cell = layout.cell;
  SfntBytes ebdt;
  ebdt.U32(kVersion2);
  for (const auto& rows : images) PutBox(ebdt, rows, cell.width, 0, 0, cell.width, cell.height);
  const uint32_t imageSize = static_cast<uint32_t>((cell.width * cell.height + 7) / 8);
  SfntBytes eblc = EblcHead(layout, images.size(), 8 + 4 + 8);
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
  return {std::move(ebdt.Bytes()), std::move(eblc.Bytes())};
}

// Every glyph cut to its ink, with its own small metrics.
StrikeTables CutToInk(const std::vector<std::vector<uint32_t>>& images,
                      const std::vector<Ink>& inks, const SfntLayout& layout) {
  const CellSize cell = layout.cell;
  SfntBytes ebdt;
  ebdt.U32(kVersion2);
  std::vector<uint32_t> offsets;
  offsets.reserve(images.size() + 1);
  for (std::size_t g = 0; g < images.size(); ++g) {
    const std::vector<uint32_t>& rows = images[g];
    const Ink& ink = inks[g];
    offsets.push_back(static_cast<uint32_t>(ebdt.Size() - 4));
    ebdt.U8(static_cast<uint32_t>(ink.Height()));
    ebdt.U8(static_cast<uint32_t>(ink.Width()));
    ebdt.U8(static_cast<uint32_t>(ink.left));                          // bearing x
    ebdt.U8(static_cast<uint32_t>(layout.Ascent() - ink.top) & 0xFF);  // bearing y: to the top
    ebdt.U8(static_cast<uint32_t>(cell.width));                        // advance
    PutBox(ebdt, rows, cell.width, ink.left, ink.top, ink.Width(), ink.Height());
  }
  offsets.push_back(static_cast<uint32_t>(ebdt.Size() - 4));
  const bool narrow = offsets.back() <= 0xFFFF;
  std::size_t body = (narrow ? 2 : 4) * offsets.size();
  const std::size_t padding = body % 4;
  SfntBytes eblc = EblcHead(layout, images.size(), 8 + body + padding);
  eblc.U16(narrow ? kIndexOffsets16 : kIndexOffsets32);
  eblc.U16(kImageSmallBits);
  eblc.U32(4);
  for (uint32_t offset : offsets) narrow ? eblc.U16(offset) : eblc.U32(offset);
  for (std::size_t i = 0; i < padding; ++i) eblc.U8(0);
  return {std::move(ebdt.Bytes()), std::move(eblc.Bytes())};
}

}  // namespace

StrikeTables WriteStrike(const std::vector<std::vector<uint32_t>>& images,
                         const SfntLayout& layout) {
  // The two forms' sizes, known before either is written: the whole cells' images against the
  // cut ones with their metrics and the offsets to them.
  const CellSize cell = layout.cell;
  const std::size_t whole = images.size() * BoxBytes(cell.width, cell.height);
  std::size_t cut = 2 * (images.size() + 1) + 2;  // narrow offsets and at most their padding
  std::vector<Ink> inks;
  inks.reserve(images.size());
  for (const auto& rows : images) {
    inks.push_back(InkOf(rows, cell.width));
    cut += kSmallMetricsBytes + BoxBytes(inks.back().Width(), inks.back().Height());
  }
  return cut < whole ? CutToInk(images, inks, layout) : WholeCells(images, layout);
}

}  // namespace fenro
