// What must hold for every font a reader accepts: its glyphs hold the rows their size needs, and
// the font placed on the cells (cropped where it must be) comes back through the same format's
// writer and reader: whole from a format that holds glyphs at places (PSF, BDF), else as far as
// the code page names its codes. And for every message a reader
// gives: it quotes the input, so no control character and no flood of text reaches a terminal.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "font/source_font.h"
#include "fuzz/fuzz_check.h"
#include "host/codepage/code_page_by_name.h"

namespace fuzz {

using FontRewrite = std::function<fenro::SourceFont(const fenro::Font&, const fenro::CodePage&)>;

// Room for a few quoted pieces (font/quote_input.h) and the words around them.
inline constexpr std::size_t kLongestReaderMessage = 2000;

inline void CheckMessage(std::string_view message) {
  for (char ch : message) {
    const auto byte = static_cast<unsigned char>(ch);
    FUZZ_CHECK(byte >= 0x20 && byte != 0x7F, "a message holds a control character");
  }
  FUZZ_CHECK(message.size() <= kLongestReaderMessage, "a message too long");
}

// Code page 437, none, a DOS page whose pictures are characters of its own too (CP850's pilcrow
// and section sign), and an ISO page with codes that have no character.
inline std::vector<fenro::CodePage> PagesToCheck() {
  std::vector<fenro::CodePage> pages = {fenro::Cp437Page(), fenro::NoCodePage()};
  std::string error;
  for (const char* name : {"CP850", "ISO-8859-2"}) {
    if (std::optional<fenro::CodePage> page = host::CodePageByName(name, error)) {
      pages.push_back(*page);
    }
  }
  return pages;
}

// The font as a format that names glyphs by character gives it back: each code takes the glyph
// of the code that stands for its character, and a code without a character comes back blank.
inline fenro::Font AsNamed(const fenro::Font& font, const fenro::CodePage& page) {
  fenro::Font named{};
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    const std::optional<char32_t> ch = page.CharacterOf(static_cast<uint8_t>(code));
    if (ch) named[static_cast<std::size_t>(code)] = font[*page.CodeOf(*ch)];
  }
  return named;
}

enum class Places { Kept, NotKept };

// The checks above under one code page, for a reader whose glyphs depend on it.
inline void CheckAcceptedFontUnder(const fenro::SourceFont& source, const fenro::CodePage& page,
                                   const FontRewrite& rewrite, Places places = Places::NotKept) {
  for (const fenro::SourceGlyph& glyph : source.glyphs) {
    FUZZ_CHECK(glyph.width >= 0 && glyph.height >= 0, "a glyph of negative size");
    FUZZ_CHECK(glyph.rows.size() == static_cast<std::size_t>(glyph.RowBytes() * glyph.height),
               "a glyph's rows do not match its size");
  }
  try {
    fenro::PlaceOnCells(source, page, false);
  } catch (const fenro::SizeError& error) {
    CheckMessage(error.what());
  }
  const fenro::PlacedFont placed = fenro::PlaceOnCells(source, page, true);
  FUZZ_CHECK(placed.missing >= 0 && placed.missing <= fenro::kFontGlyphs, "missing out of range");
  try {
    const fenro::PlacedFont again = fenro::PlaceOnCells(rewrite(placed.font, page), page, false);
    const fenro::Font expected = places == Places::Kept ? placed.font : AsNamed(placed.font, page);
    FUZZ_CHECK(again.font == expected, "the written font reads back otherwise");
    FUZZ_CHECK(again.missing == 0, "the written font lacks glyphs");
    FUZZ_CHECK(again.unplaced == 0, "glyphs of the written font fall on no code");
  } catch (const std::exception&) {
    FUZZ_CHECK(false, "the written font cannot be read back");
  }
}

inline void CheckAcceptedFont(const fenro::SourceFont& source, const FontRewrite& rewrite,
                              Places places = Places::NotKept) {
  static const std::vector<fenro::CodePage> pages = PagesToCheck();
  for (const fenro::CodePage& page : pages) CheckAcceptedFontUnder(source, page, rewrite, places);
}

}  // namespace fuzz
