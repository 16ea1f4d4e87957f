#include "font/otb_strike.h"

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
    int high = width - 1;
    while (!(row >> high & 1)) --high;
    int low = 0;
    while (!(row >> low & 1)) ++low;
    const int left = width - 1 - high;
    const int right = width - 1 - low;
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
// without padding.
class BitWriter {
 public:
  explicit BitWriter(SfntBytes& out) : out_(out) {}
  void Box(const std::vector<uint32_t>& rows, int cellWidth, int left, int top, int w, int h) {
    for (int y = top; y < top + h; ++y) {
      const uint32_t row = rows[static_cast<std::size_t>(y)];
      for (int x = left; x < left + w; ++x) Bit(row >> (cellWidth - 1 - x) & 1);
    }
    Flush();
  }

 private:
  void Bit(uint32_t bit) {
    pending_ = pending_ << 1 | bit;
    if (++bits_ == 8) {
      out_.U8(pending_);
      pending_ = 0;
      bits_ = 0;
    }
  }
  void Flush() {
    if (bits_) out_.U8(pending_ << (8 - bits_));
    pending_ = 0;
    bits_ = 0;
  }

  SfntBytes& out_;
  uint32_t pending_ = 0;
  int bits_ = 0;
};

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
  for (const auto& rows : images)
    BitWriter(ebdt).Box(rows, cell.width, 0, 0, cell.width, cell.height);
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
StrikeTables CutToInk(const std::vector<std::vector<uint32_t>>& images, const SfntLayout& layout) {
  const CellSize cell = layout.cell;
  SfntBytes ebdt;
  ebdt.U32(kVersion2);
  std::vector<uint32_t> offsets;
  offsets.reserve(images.size() + 1);
  for (const auto& rows : images) {
    offsets.push_back(static_cast<uint32_t>(ebdt.Size() - 4));
    const Ink ink = InkOf(rows, cell.width);
    ebdt.U8(static_cast<uint32_t>(ink.Height()));
    ebdt.U8(static_cast<uint32_t>(ink.Width()));
    ebdt.U8(static_cast<uint32_t>(ink.left));                          // bearing x
    ebdt.U8(static_cast<uint32_t>(layout.Ascent() - ink.top) & 0xFF);  // bearing y: to the top
    ebdt.U8(static_cast<uint32_t>(cell.width));                        // advance
    if (ink.any)
      BitWriter(ebdt).Box(rows, cell.width, ink.left, ink.top, ink.Width(), ink.Height());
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
  StrikeTables whole = WholeCells(images, layout);
  StrikeTables cut = CutToInk(images, layout);
  const auto size = [](const StrikeTables& t) { return t.ebdt.size() + t.eblc.size(); };
  return size(cut) < size(whole) ? std::move(cut) : std::move(whole);
}

}  // namespace fenro
