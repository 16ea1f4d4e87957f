// Helpers for the preview tests: fonts whose glyphs are known, an independent rendering of the
// dots a glyph should leave on the screen, and the picture read back from the machine or a dump.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "font/glyph.h"
#include "pc/machine.h"

namespace fenro::testing {

// A dot picture of width x height, row-major, for comparing whole screens.
struct DotPicture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> dots;

  DotPicture() = default;
  DotPicture(int w, int h) : width(w), height(h), dots(static_cast<std::size_t>(w * h), 0) {}
  bool At(int x, int y) const { return dots[static_cast<std::size_t>(y * width + x)] != 0; }
  void Set(int x, int y) {
    if (x >= 0 && y >= 0 && x < width && y < height)
      dots[static_cast<std::size_t>(y * width + x)] = 1;
  }
  bool operator==(const DotPicture&) const = default;
};

// Whether the glyph has the dot at column c (1..24), row r (1..16), by the glyph layout's rule:
// band 0 for odd rows, 1 for even; byte (c - 1) + 24 x band; mask 80h >> ((r - 1) div 2).
inline bool GlyphDot(const Glyph& glyph, int c, int r) {
  int band = (r % 2 == 1) ? 0 : 1;
  return glyph[static_cast<std::size_t>(c - 1 + 24 * band)] & (0x80 >> ((r - 1) / 2));
}

// Adds the dots a glyph drawn at box origin (x, y) should leave: column c, row r at
// (x + c, y + r + 1), kept only where the window and the picture both allow.
inline void ExpectGlyph(DotPicture& picture, const Glyph& glyph, int x, int y) {
  for (int r = 1; r <= 16; ++r) {
    for (int c = 1; c <= 24; ++c) {
      if (GlyphDot(glyph, c, r)) picture.Set(x + c, y + r + 1);
    }
  }
}

// The box origin of typing position p in the View command.
inline void PositionOrigin(int p, int& x, int& y) {
  x = 24 * (p % 26);
  y = 16 * (p / 26) + 16;
}

inline Glyph SolidGlyph() {
  Glyph glyph;
  glyph.fill(0xFF);
  return glyph;
}

// A glyph that differs for every code and has dots in every row and column: it tells codes
// apart and shows a misplaced band or bit.
inline Glyph PatternGlyph(int code) {
  Glyph glyph{};
  for (int i = 0; i < kGlyphBytes; ++i) {
    glyph[static_cast<std::size_t>(i)] =
        static_cast<uint8_t>((code * 37 + i * 11 + 0x5A) ^ (i << 3));
  }
  glyph[0] |= 0x80;   // row 1, column 1
  glyph[47] |= 0x01;  // row 16, column 24
  return glyph;
}

inline DotPicture CgaPicture(const pc::Machine& machine) {
  DotPicture picture(pc::kCgaWidth, pc::kCgaHeight);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (machine.CgaDot(x, y)) picture.Set(x, y);
    }
  }
  return picture;
}

inline DotPicture HerculesPicture(const pc::Machine& machine) {
  DotPicture picture(pc::kHerculesWidth, pc::kHerculesHeight);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      if (machine.HerculesDot(x, y)) picture.Set(x, y);
    }
  }
  return picture;
}

// The picture of a graphics dump ("screen graphics WxH ...", a speaker line, then rows of '#'
// and '.'); empty when the dump is not a graphics dump.
inline DotPicture PictureFromDump(const std::string& dump, std::string* header = nullptr) {
  std::istringstream in(dump);
  std::string first, speaker;
  std::getline(in, first);
  std::getline(in, speaker);
  if (header) *header = first;
  int width = 0, height = 0;
  if (std::sscanf(first.c_str(), "screen graphics %dx%d", &width, &height) != 2) return {};
  DotPicture picture(width, height);
  std::string line;
  for (int y = 0; y < height && std::getline(in, line); ++y) {
    for (int x = 0; x < width && x < static_cast<int>(line.size()); ++x) {
      if (line[static_cast<std::size_t>(x)] == '#') picture.Set(x, y);
    }
  }
  return picture;
}

}  // namespace fenro::testing
