// Glyphs of the Font drawn on the graphics screen, one screen dot per glyph dot, and the colour
// prompt that comes before graphics entry.
#pragma once

#include <cstdint>
#include <string>

#include "font/glyph.h"

namespace fenro {

// The text of the colour prompt, written inside the banner box.
inline constexpr const char* kPickColourPrompt =
    "Pick Color (cga only): (1-Blue  2-Green  3-Cyan  4-Red   14-Yellow )  --> ";

// Asks for the colour of lit dots until an integer is typed; leaves 1..14 in PreviewColour
// (anything outside becomes 1).
void PickColour();

// Draws the glyph's set dots with box origin (x, y): column c, row r lands at (x + c, y + r + 1).
// Clear dots are not drawn, so what is already there stays.
void DrawGlyph(const Glyph& glyph, int16_t x, int16_t y);

// Draws the Font glyph of each character in turn at box origins (24 x column, 16 x line),
// (24 x (column + 1), 16 x line), ...
void DrawText(const std::string& text, int16_t column, int16_t line);

}  // namespace fenro
