// Code page 437, the IBM PC character set, as Unicode: the characters the editor's table shows for
// the 256 codes. Every code has a picture, the control range 01h-1Fh and 7Fh included, as the
// PC's character generator drew them; 00h is U+0000 and FFh U+00A0 (the no-break space). It is
// the default code page (font/code_page.h).
#pragma once

#include <cstdint>

namespace fenro {

char32_t Cp437ToUnicode(uint8_t code);

}  // namespace fenro
