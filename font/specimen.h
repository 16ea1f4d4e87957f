// The specimen sheet: all 256 glyphs in a 16 x 16 table, each dot a square of scale x scale
// pixels on a light cell that shows the 24 x 16 box, the rows labelled 00..F0 and the columns
// 0..F, so a glyph's code is its row's label plus its column's. Grey levels, 0 black.
#pragma once

#include <cstdint>
#include <vector>

#include "font/glyph.h"

namespace fenro {

inline constexpr int kSpecimenDefaultScale = 2;
inline constexpr int kSpecimenLargestScale = 16;

struct GreyImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // rows from the top, one byte a pixel
};

// scale 1..kSpecimenLargestScale.
GreyImage DrawSpecimen(const Font& font, int scale);

}  // namespace fenro
