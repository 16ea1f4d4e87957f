// Building and reading glyphs dot by dot, for the editor tests.
#pragma once

#include <initializer_list>
#include <random>
#include <set>
#include <utility>

#include "editor/glyph_ops.h"
#include "font/glyph.h"

namespace fenro::testing {

using Dot = std::pair<int, int>;  // row 1..16, column 1..24
using DotSet = std::set<Dot>;

// The glyph starts zeroed, so dots not named are blank; a dot listed twice counts once, because
// the set drops duplicates.
inline Glyph GlyphOf(const DotSet& dots) {
  Glyph glyph{};
  for (const auto& [row, column] : dots) SetGlyphDot(glyph, row, column, true);
  return glyph;
}

// The inverse of GlyphOf. Comparing sets makes a failure list dots instead of raw bytes.
inline DotSet DotsOf(const Glyph& glyph) {
  DotSet dots;
  for (int r = 1; r <= kGlyphRows; ++r) {
    for (int c = 1; c <= kGlyphColumns; ++c) {
      if (GlyphDot(glyph, r, c)) dots.insert({r, c});
    }
  }
  return dots;
}

inline std::set<int> RowColumns(const Glyph& glyph, int row) {
  std::set<int> columns;
  for (int c = 1; c <= kGlyphColumns; ++c) {
    if (GlyphDot(glyph, row, c)) columns.insert(c);
  }
  return columns;
}

// The same seed gives the same glyph on every run, since mt19937's sequence is fixed by the
// standard; the cast keeps the low eight bits.
inline Glyph RandomGlyph(unsigned seed) {
  std::mt19937 random(seed);
  Glyph glyph;
  for (uint8_t& byte : glyph) byte = static_cast<uint8_t>(random());
  return glyph;
}

}  // namespace fenro::testing
