// What must hold for every font a reader accepts: its glyphs hold the rows their size needs, and
// the font placed on the cells (cropped where it must be) comes back unchanged through the
// same format's writer and reader.
#pragma once

#include <functional>

#include "font/source_font.h"
#include "fuzz/fuzz_check.h"

namespace fuzz {

using FontRewrite = std::function<fenro::SourceFont(const fenro::Font&, const fenro::CodePage&)>;

inline void CheckAcceptedFont(const fenro::SourceFont& source, const FontRewrite& rewrite) {
  for (const fenro::SourceGlyph& glyph : source.glyphs) {
    FUZZ_CHECK(glyph.width >= 0 && glyph.height >= 0, "a glyph of negative size");
    FUZZ_CHECK(glyph.rows.size() == static_cast<std::size_t>(glyph.RowBytes() * glyph.height),
               "a glyph's rows do not match its size");
  }
  for (const fenro::CodePage* page : {&fenro::Cp437Page(), &fenro::NoCodePage()}) {
    const fenro::PlacedFont placed = fenro::PlaceOnCells(source, *page, true);
    FUZZ_CHECK(placed.missing >= 0 && placed.missing <= fenro::kFontGlyphs, "missing out of range");
    try {
      const fenro::PlacedFont again =
          fenro::PlaceOnCells(rewrite(placed.font, *page), *page, false);
      FUZZ_CHECK(again.font == placed.font, "the written font reads back otherwise");
      FUZZ_CHECK(again.missing == 0, "the written font lacks glyphs");
    } catch (const std::exception&) {
      FUZZ_CHECK(false, "the written font cannot be read back");
    }
  }
}

}  // namespace fuzz
