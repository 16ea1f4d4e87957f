// Fonts for the converter tests: the blank font, the full one, one with only the edge dots of
// every glyph, and a random one whose every glyph differs.
#pragma once

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "font/glyph.h"

namespace fenro {

inline Font EdgeDotsFont() {
  Font font{};
  for (Glyph& glyph : font) {
    for (int row = 1; row <= kGlyphRows; ++row) {
      for (int column = 1; column <= kGlyphColumns; ++column) {
        const bool edge = row == 1 || row == kGlyphRows || column == 1 || column == kGlyphColumns;
        SetGlyphDot(glyph, row, column, edge);
      }
    }
  }
  return font;
}

inline Font RandomFont(unsigned seed) {
  std::mt19937 random(seed);
  Font font{};
  for (Glyph& glyph : font) {
    for (uint8_t& byte : glyph) byte = static_cast<uint8_t>(random());
  }
  return font;
}

inline std::vector<std::pair<std::string, Font>> SampleFonts() {
  Font full{};
  for (Glyph& glyph : full) glyph.fill(0xFF);
  return {{"blank", Font{}}, {"full", full}, {"edges", EdgeDotsFont()}, {"random", RandomFont(7)}};
}

}  // namespace fenro
