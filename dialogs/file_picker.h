// The file picker: the names of a listing in a framed grid of four columns below the banner, one
// highlighted, moved with the cursor keys and chosen with Enter; long lists page by page.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fenro {

// Shows entries 1..count of list (13-byte entries: a length byte and up to 12 characters) under
// title and returns the number of the entry highlighted when Enter was pressed, -2 for Esc, or -1
// for any other key that does not move the highlight (and at once, drawing nothing, when count
// <= 0). LastKey holds the key that ended the picker. The drawing stays on the screen, ScreenAttr
// is NormalAttr and the normal cursor shape is on.
int16_t PickName(const std::array<uint8_t, 2600>& list, int16_t count, const std::string& title);

}  // namespace fenro
