// Text a line at a time, for the readers of the text formats (BDF, .hex): from text in memory, or
// from a file as it is read, so that a reader holds no more of the file than the line at hand.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

#include "font/source_font.h"

namespace fenro {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its '\n' (a '\r' before it stays), valid until the next call; false
  // at the end of the text.
  virtual bool Next(std::string_view& line) = 0;
};

class TextLines : public LineSource {
 public:
  explicit TextLines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) override;

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// Whether a reader keeps a glyph it has read (with the font as read so far): a reader asked for
// only the glyphs a conversion can use need not hold the others. Every glyph still counts
// towards the caps on input.
using GlyphFilter = std::function<bool(const SourceFont&, const SourceGlyph&)>;

}  // namespace fenro
