// The glyphs of a text font worth holding while it streams in: those PlaceOnCells can place
// under the code page the font is read in. The others are only counted, so that the notes on
// the conversion are those the whole font gives.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_set>

#include "font/source_font.h"
#include "host/convert/convert_options.h"
#include "host/convert/reading_page.h"

namespace host {

// The glyphs of a font, and the characters they name from the lowest to the highest (as placed:
// through the font's charset where it is read so).
struct GlyphSpan {
  std::size_t glyphs = 0;
  char32_t low = 0x10FFFF;
  char32_t high = 0;

  void Add(const fenro::SourceGlyph& glyph);
};
GlyphSpan SpanOf(const fenro::SourceFont& source);

class PlaceableGlyphs {
 public:
  explicit PlaceableGlyphs(const ConvertOptions& options) : options_(options) {}

  // The filter for ReadBdf and ReadHex: the glyph is kept when it is the first to name the
  // character of one of the 256 codes, or the first at a code's position. The page is chosen
  // at the first glyph, from the font as read so far (a BDF's properties come before its glyphs).
  bool Keep(const fenro::SourceFont& font, const fenro::SourceGlyph& glyph);

  const GlyphSpan& Span() const { return span_; }
  std::size_t Dropped() const { return span_.glyphs - kept_; }
  // False when the font, as read to its end, declared its character set only after glyphs were
  // sorted by another: the choice may be wrong, and the font is to be read again whole.
  bool SortedFor(const fenro::SourceFont& font) const {
    return !prepared_ || (!changed_ && font.unicode == unicode_ && font.charset == charset_);
  }

 private:
  void Prepare(const fenro::SourceFont& font);

  const ConvertOptions& options_;
  bool prepared_ = false;
  bool changed_ = false;
  // The font's own naming the choice was made for.
  bool unicode_ = false;
  std::string charset_;
  std::optional<ReadingPage> reading_;
  std::unordered_set<char32_t> unclaimed_;  // the codes' characters no glyph kept names yet
  std::array<bool, 256> positionTaken_{};
  GlyphSpan span_;
  std::size_t kept_ = 0;
};

}  // namespace host
