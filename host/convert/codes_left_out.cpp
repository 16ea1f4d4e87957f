/*
 * Finds the codes whose glyphs would be lost when a font is stored by character, and prints such a
 * list as hex runs. The first function walks the codes upwards, and the second relies on that
 * order to join neighbours.
 */
#include "host/convert/codes_left_out.h"

#include <algorithm>
#include <cstdio>

namespace host {

std::vector<uint8_t> CodesLeftOut(const fenro::Font& font, const fenro::CodePage& page) {
  std::vector<uint8_t> codes;
  const auto writtenUnder = fenro::CodesOfTheirCharacters(page);
  for (int code = 0; code < fenro::kFontGlyphs; ++code) {
    const auto byte = static_cast<uint8_t>(code);
    const std::optional<uint8_t> under = writtenUnder[byte];
    // An empty optional never equals a byte, so only a code that keeps its own character is
    // skipped here.
    if (under == byte) continue;
    const fenro::Glyph& glyph = font[byte];
    const bool lost =
        under ? glyph != font[*under]
              : std::any_of(glyph.begin(), glyph.end(), [](uint8_t b) { return b != 0; });
    if (lost) codes.push_back(byte);
  }
  return codes;
}

std::string CodesText(const std::vector<uint8_t>& codes) {
  std::string text;
  for (std::size_t i = 0; i < codes.size();) {
    std::size_t last = i;
    while (last + 1 < codes.size() && codes[last + 1] == codes[last] + 1) ++last;
    char run[16];
    if (last == i) {
      std::snprintf(run, sizeof run, "%02Xh", static_cast<unsigned>(codes[i]));
    } else {
      std::snprintf(run, sizeof run, "%02Xh-%02Xh", static_cast<unsigned>(codes[i]),
                    static_cast<unsigned>(codes[last]));
    }
    if (!text.empty()) text += ' ';
    text += run;
    i = last + 1;
  }
  return text;
}

}  // namespace host
