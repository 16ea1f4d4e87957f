// Code page 437 for the front-ends: the font's table of pictures (font/cp437.h), and the reverse
// for typed characters. The terminal and the headless screen dump share it.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

// The Unicode character that shows code page 437 code `code`. 00h is U+0000 and FFh is U+00A0
// (the no-break space); a display that wants a blank for them maps those two itself.
char32_t Cp437ToUnicode(uint8_t code);

// The code page 437 code whose picture is `ch`, for typed characters: ASCII 20h-7Eh as
// themselves, 7Fh and 80h-FFh by their pictures. The pictures of 01h-1Fh are not accepted, because
// those codes arrive as control keys and a pasted picture must not act as one. Nothing for others.
std::optional<uint8_t> UnicodeToCp437(char32_t ch);

}  // namespace host
