// The View command: the font's glyphs drawn dot for dot on the graphics screen.
#pragma once

namespace fenro {

// Asks for a colour, enters graphics, draws the glyph of every typed key until Enter, and
// returns with the console in text mode 3.
void ViewCommand();

}  // namespace fenro
