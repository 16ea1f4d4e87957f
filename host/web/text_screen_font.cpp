/*
 * Builds the glyph table for a code page by turning each code into its character and looking that
 * up in a list that must be sorted ascending, whose index also picks the glyph.
 */
#include "host/web/text_screen_font.h"

#include <algorithm>
#include <cstring>

#include "host/codepage/screen_characters.h"

extern const int fenro_text_glyph_count;
extern const uint16_t fenro_text_characters[];
extern const uint8_t fenro_text_glyphs[][host::kTextGlyphHeight];

namespace host {

TextScreenGlyphs TextScreenFont(const fenro::CodePage& page) {
  TextScreenGlyphs font{};
  const uint16_t* begin = fenro_text_characters;
  const uint16_t* end = begin + fenro_text_glyph_count;
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = ScreenCharacter(page, static_cast<uint8_t>(code));
    const uint16_t* found = std::lower_bound(begin, end, ch);
    // The end test must precede the dereference; a skipped code keeps font's zeros.
    if (ch > 0xFFFF || found == end || *found != ch) continue;
    std::memcpy(&font[static_cast<std::size_t>(code) * kTextGlyphHeight],
                fenro_text_glyphs[found - begin], kTextGlyphHeight);
  }
  return font;
}

}  // namespace host
