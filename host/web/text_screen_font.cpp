#include "host/web/text_screen_font.h"

#include <algorithm>
#include <cstring>

#include "host/codepage/screen_characters.h"

extern const int fenro_text_glyph_count;
extern const uint16_t fenro_text_characters[];
extern const uint8_t fenro_text_glyphs[][16];

namespace host {

std::array<uint8_t, 256 * 16> TextScreenFont(const fenro::CodePage& page) {
  std::array<uint8_t, 256 * 16> font{};
  const uint16_t* begin = fenro_text_characters;
  const uint16_t* end = begin + fenro_text_glyph_count;
  for (int code = 0; code < 256; ++code) {
    const char32_t ch = ScreenCharacter(page, static_cast<uint8_t>(code));
    const uint16_t* found = std::lower_bound(begin, end, ch);
    if (ch > 0xFFFF || found == end || *found != ch) continue;
    std::memcpy(&font[static_cast<std::size_t>(code) * 16], fenro_text_glyphs[found - begin], 16);
  }
  return font;
}

}  // namespace host
