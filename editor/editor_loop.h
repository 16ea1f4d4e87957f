// The editor's command loop.
#pragma once

#include <cstdint>

namespace fenro {

// The grid cursor, in 1-based console positions: CursorX 4..27 is grid column CursorX - 3,
// CursorY 8..23 is grid row CursorY - 7. PrevCursorX/Y: the cell handled after the last key.
extern int16_t CursorX;
extern int16_t CursorY;
extern int16_t PrevCursorX;
extern int16_t PrevCursorY;

// Puts the grid cursor (and its previous position) on the top-left cell.
void PlaceGridCursorHome();

// Runs the editor from the first key to a confirmed Quit.
void EditorLoop();

void ResetEditorState();

}  // namespace fenro
