/*
 * Draws the font as one grey image: a sheet of paper colour, hex labels along the top and left,
 * then a box for each code with its dots on it. DrawSpecimen works out all positions from the
 * scale, and the Sheet class owns the pixels until Take hands them over.
 */
#include "font/specimen.h"

#include <algorithm>
#include <array>

namespace fenro {
namespace {

constexpr uint8_t kPaper = 255;
constexpr uint8_t kCell = 228;
constexpr uint8_t kDot = 0;
constexpr uint8_t kLabel = 80;

// Hex digits 3 dots wide and 5 high, a row a value of 3 bits with bit 2 leftmost.
constexpr std::array<std::array<uint8_t, 5>, 16> kDigits = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {2, 5, 7, 5, 5},
    {6, 5, 6, 5, 6},
    {3, 4, 4, 4, 3},
    {6, 5, 5, 5, 6},
    {7, 4, 7, 4, 7},
    {7, 4, 7, 4, 4},
}};

class Sheet {
 public:
  Sheet(int width, int height) {
    image_.width = width;
    image_.height = height;
    image_.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                         kPaper);
  }
  // Nothing is clipped, so the caller must keep the rectangle inside the image.
  void Fill(int x, int y, int w, int h, uint8_t grey) {
    for (int row = y; row < y + h; ++row) {
      auto start = image_.pixels.begin() + static_cast<std::ptrdiff_t>(row) * image_.width + x;
      std::fill(start, start + w, grey);
    }
  }
  void Digit(int digit, int x, int y, int scale) {
    for (int row = 0; row < 5; ++row) {
      for (int column = 0; column < 3; ++column) {
        // Column 0 tests bit 2, so a row value of 6 lights the left two dots of three.
        if (kDigits[static_cast<std::size_t>(digit)][static_cast<std::size_t>(row)] &
            (4 >> column)) {
          Fill(x + column * scale, y + row * scale, scale, scale, kLabel);
        }
      }
    }
  }
  // Moves the pixels out, so this must be the last call on a sheet.
  GreyImage Take() { return std::move(image_); }

 private:
  GreyImage image_;
};

}  // namespace

GreyImage DrawSpecimen(const Font& font, int scale) {
  const int label = std::max(2, scale);  // the digits' dot size, readable at every scale
  const int digitWidth = 3 * label;
  const int digitHeight = 5 * label;
  const int margin = 2 * label;
  const int gap = std::max(2, scale);
  const int cellWidth = kGlyphColumns * scale;
  const int cellHeight = kGlyphRows * scale;
  // Room for two digits with one label dot between them, and a margin on both sides: at scale 2
  // that is 4 + 12 + 2 + 4 = 22.
  const int left = margin + 2 * digitWidth + label + margin;
  const int top = margin + digitHeight + margin;
  // The last box has no gap after it, hence the gap taken off; at scale 2 the sheet is 824 x 564
  // pixels.
  Sheet sheet(left + 16 * (cellWidth + gap) - gap + margin,
              top + 16 * (cellHeight + gap) - gap + margin);
  for (int i = 0; i < 16; ++i) {
    sheet.Digit(i, left + i * (cellWidth + gap) + (cellWidth - digitWidth) / 2, margin, label);
    const int rowY = top + i * (cellHeight + gap) + (cellHeight - digitHeight) / 2;
    sheet.Digit(i, margin, rowY, label);
    sheet.Digit(0, margin + digitWidth + label, rowY, label);
  }
  for (int code = 0; code < kFontGlyphs; ++code) {
    // The low hex digit picks the column and the high one the row: code 65 (41 hex) is in column
    // 1, row 4, at 72, 154 for scale 2.
    const int x = left + (code % 16) * (cellWidth + gap);
    const int y = top + (code / 16) * (cellHeight + gap);
    // The box must come before the dots, since each fill overwrites what is there.
    sheet.Fill(x, y, cellWidth, cellHeight, kCell);
    const Glyph& glyph = font[static_cast<std::size_t>(code)];
    for (int row = 1; row <= kGlyphRows; ++row) {
      for (int column = 1; column <= kGlyphColumns; ++column) {
        if (GlyphDot(glyph, row, column)) {
          sheet.Fill(x + (column - 1) * scale, y + (row - 1) * scale, scale, scale, kDot);
        }
      }
    }
  }
  return sheet.Take();
}

}  // namespace fenro
