// The editor's screen: banner, command bar, editing grid, character table, status line, key-help
// line and help panel.
#pragma once

#include <cstdint>

namespace fenro {

// True while the cursor keys walk the character table instead of the grid. The command loop
// toggles it; the drawing below only reads it to choose the highlight attributes.
extern bool TableMode;
// The code whose table cell was last drawn highlighted; -1 before the first highlight.
extern int16_t HighlightedCode;

// Attribute of the current character's table cell in grid mode: inverse with the blink bit.
inline constexpr uint16_t GridModeHighlightAttr = 0xF0;

// Row 1..16 of the editing grid from WorkGlyph, in the current ScreenAttr.
void DrawGridRow(int row);
void DrawGrid();
// Character code at its table cell in the current ScreenAttr; the console cursor goes there.
void DrawTableCell(uint8_t code);
// Reloads WorkGlyph from TheFont and shows CurrentCode: grid, status line, table highlight.
void ShowCurrentChar();
// Table box, heading, row labels and all 256 characters, none highlighted.
void DrawCharTable();
// The command bar inside the banner box, capitals in the bright console attribute.
void DrawCommandBar();
// The help panel over rows 5..23; waits for a key, then LastKey := 0.
void ShowHelp();
// Clears the work area and draws the whole editor screen; the grid cursor goes to the top-left
// cell without its marker.
void DrawEditorScreen();

}  // namespace fenro
