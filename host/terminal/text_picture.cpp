#include "host/terminal/text_picture.h"

#include <algorithm>

#include "font/utf8.h"

namespace host {

namespace {

constexpr char32_t kBrailleBase = 0x2800;
// Braille dot bits by (column, row) within the cell's 2 x 4 grid.
constexpr uint8_t kBrailleBit[4][2] = {{0x01, 0x08}, {0x02, 0x10}, {0x04, 0x20}, {0x40, 0x80}};

// The picture dots [first, last) that target dot `target` of `targets` covers; at least one.
void Span(int target, int targets, int source, int& first, int& last) {
  // The product is taken in long long so that it cannot overflow int. With 20 picture dots on 8
  // targets, target 3 covers 60 / 8 = 7 up to, not including, 80 / 8 = 10.
  first = static_cast<int>(static_cast<long long>(target) * source / targets);
  last = static_cast<int>(static_cast<long long>(target + 1) * source / targets);
  // When the picture is enlarged both ends can round to the same dot: 2 dots on 8 targets give
  // target 1 the span 0 to 0, widened here to 0 to 1.
  last = std::max(last, first + 1);
}

}  // namespace

std::vector<std::string> TextPicture(const Picture& picture, int columns, int rows) {
  std::vector<std::string> lines;
  if (picture.Empty() || columns <= 0 || rows <= 0) return lines;
  const int dotsWide = columns * 2;
  const int dotsHigh = rows * 4;
  // Which picture columns have a lit dot, per braille row, found once for each braille row.
  std::vector<uint8_t> litColumns(static_cast<std::size_t>(picture.width));
  std::vector<uint8_t> cells(static_cast<std::size_t>(columns));
  for (int row = 0; row < rows; ++row) {
    std::fill(cells.begin(), cells.end(), uint8_t{0});
    for (int sub = 0; sub < 4; ++sub) {
      int top, bottom;
      Span(row * 4 + sub, dotsHigh, picture.height, top, bottom);
      std::fill(litColumns.begin(), litColumns.end(), uint8_t{0});
      for (int y = top; y < bottom && y < picture.height; ++y) {
        const uint8_t* dots = picture.dots.data() + static_cast<std::size_t>(y) * picture.width;
        for (int x = 0; x < picture.width; ++x) litColumns[static_cast<std::size_t>(x)] |= dots[x];
      }
      for (int dx = 0; dx < dotsWide; ++dx) {
        int left, right;
        Span(dx, dotsWide, picture.width, left, right);
        bool lit = false;
        for (int x = left; x < right && x < picture.width && !lit; ++x) {
          lit = litColumns[static_cast<std::size_t>(x)] != 0;
        }
        if (lit) cells[static_cast<std::size_t>(dx / 2)] |= kBrailleBit[sub][dx % 2];
      }
    }
    std::string line;
    for (uint8_t cell : cells) {
      if (cell == 0) {
        line += ' ';
      } else {
        fenro::AppendUtf8(line, kBrailleBase + cell);
      }
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace host
