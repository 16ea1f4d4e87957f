// The glyph operations: reading and flipping single dots, and the whole-glyph transformations of
// the editor's commands. All of them work on WorkGlyph, except PivotGlyph, which turns the glyph
// it is given. Rows are 1..16 from the top, columns 1..24 from the left.
#pragma once

#include <cstdint>

#include "font/glyph.h"

namespace fenro {

bool DotAt(int row, int column);
void ToggleDot(int row, int column);
// All dots blank.
void EraseGlyph();
// Every dot flips.
void ReverseGlyph();
// Left-right reflection: column c and column 25 - c change places.
void MirrorGlyph();
// A quarter turn clockwise of the left 16 x 16 square, its 16 columns spread over 24 with every
// third column (2, 5, ... 23) left blank; columns 17..24 of the old glyph are dropped.
void PivotGlyph(Glyph& glyph);
// Removes the dot at column of row; the dots right of it move one column left, column 24 blank.
void DeleteDot(int row, int column);
// Opens a blank at column of row; the dots from there on move one column right, the dot in
// column 24 is lost.
void InsertDot(int row, int column);
// WorkGlyph := the glyph of code in TheFont.
void LoadWorkGlyph(uint8_t code);
// The glyph of CurrentCode in TheFont := WorkGlyph.
void StoreWorkGlyph();

}  // namespace fenro
