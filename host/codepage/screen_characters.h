// The text screen through a code page, for the front-ends: the character each code shows, and
// the code each typed character gives. The terminal and the headless front-end share it.
#pragma once

#include <cstdint>
#include <optional>

#include "font/code_page.h"

namespace host {

// The page the screen is shown in: the page asked for, or code page 437 under "none" (whose
// codes stand for no characters at all).
const fenro::CodePage& ScreenPage(const fenro::CodePage& page);

// The character that shows `code`: the page's character; for a control code the page has no
// character for (an ISO or Windows page), the picture DOS shows there, as the program uses those
// codes for arrows and marks; U+0000 for a code the screen shows as a blank (none at all, 00h).
// Code page 437 gives 00h U+0000 and FFh U+00A0 (the no-break space); a display that wants a
// blank for them maps those two itself.
char32_t ScreenCharacter(const fenro::CodePage& page, uint8_t code);

// The code a typed character gives: ASCII as in the page, the rest by the page's characters. The
// pictures of 01h-1Fh are not accepted, because those codes arrive as control keys and a pasted
// picture must not act as one. Nothing for characters outside the page.
std::optional<uint8_t> TypedCode(const fenro::CodePage& page, char32_t ch);

}  // namespace host
