// Code page 437, the IBM PC character set, as Unicode: the characters the editor's table shows for
// the 256 codes. Every code has a picture, the control range 01h-1Fh and 7Fh included, as the
// PC's character generator drew them; 00h is U+0000 and FFh U+00A0 (the no-break space). The
// terminal shows codes through it and the font converters name glyphs by it.
#pragma once

#include <cstdint>
#include <optional>

namespace fenro {

char32_t Cp437ToUnicode(uint8_t code);

// The code whose picture is ch, for every one of the 256 codes; nothing for other characters.
std::optional<uint8_t> Cp437FromUnicode(char32_t ch);

}  // namespace fenro
