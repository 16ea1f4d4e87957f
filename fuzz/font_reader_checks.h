// What must hold for every font a reader accepts: its glyphs hold the rows their size needs, and
// the font placed on the cells (cropped where it must be) comes back unchanged through the
// same format's writer and reader. And for every message a reader gives: it quotes the input,
// so no control character and no flood of text reaches a terminal.
#pragma once

#include <functional>
#include <string_view>

#include "font/source_font.h"
#include "fuzz/fuzz_check.h"

namespace fuzz {

using FontRewrite = std::function<fenro::SourceFont(const fenro::Font&, fenro::CodePage)>;

// Room for a few quoted pieces (font/quote_input.h) and the words around them.
inline constexpr std::size_t kLongestReaderMessage = 2000;

inline void CheckMessage(std::string_view message) {
  for (char ch : message) {
    const auto byte = static_cast<unsigned char>(ch);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F, "a message holds a control character");
  }
  FUZZ_CHECK(message.size() <= kLongestReaderMessage, "a message too long");
}

inline void CheckAcceptedFont(const fenro::SourceFont& source, const FontRewrite& rewrite) {
  for (const fenro::SourceGlyph& glyph : source.glyphs) {
    FUZZ_CHECK(glyph.width >= 0 && glyph.height >= 0, "a glyph of negative size");
    FUZZ_CHECK(glyph.rows.size() == static_cast<std::size_t>(glyph.RowBytes() * glyph.height),
               "a glyph's rows do not match its size");
  }
  for (fenro::CodePage page : {fenro::CodePage::Cp437, fenro::CodePage::None}) {
    try {
      fenro::PlaceOnCells(source, page, false);
    } catch (const fenro::SizeError& error) {
      CheckMessage(error.what());
    }
    const fenro::PlacedFont placed = fenro::PlaceOnCells(source, page, true);
    FUZZ_CHECK(placed.missing >= 0 && placed.missing <= fenro::kFontGlyphs, "missing out of range");
    try {
      const fenro::PlacedFont again = fenro::PlaceOnCells(rewrite(placed.font, page), page, false);
      FUZZ_CHECK(again.font == placed.font, "the written font reads back otherwise");
      FUZZ_CHECK(again.missing == 0, "the written font lacks glyphs");
    } catch (const std::exception&) {
      FUZZ_CHECK(false, "the written font cannot be read back");
    }
  }
}

}  // namespace fuzz
