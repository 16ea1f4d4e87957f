// The pieces of the screen a pointer can hit, found in the cells the program drew: the boxes by
// their frames, the table by its row labels, the highlight by its attribute, the command words
// by their bright capitals. Nothing here knows where the program puts them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "host/pointer/text_screen.h"

namespace host {

// A rectangle of cells.
struct CellArea {
  int left = 0;
  int top = 0;
  int columns = 0;
  int rows = 0;
  bool Contains(int column, int row) const {
    return column >= left && column < left + columns && row >= top && row < top + rows;
  }
};

// A dot of the editing grid, 0-based from its top-left dot.
struct GridDot {
  int column = 0;
  int row = 0;
  bool operator==(const GridDot&) const = default;
};

// The editor waiting for a command: the command bar shown, the grid box and the table box beside
// it, one code of the table highlighted.
struct EditorView {
  CellArea grid;   // the dots: the inside of the grid box
  CellArea table;  // the inside of the table box
  bool tableMode = true;
  int currentCode = 0;
  GridDot cursor;  // under the marker; the top-left dot when no marker is drawn
};
std::optional<EditorView> ReadEditor(const TextScreen& screen);

// What the grid shows at a dot: set, blank, or unknown under the cursor's marker.
std::optional<bool> DotShown(const TextScreen& screen, const EditorView& editor, GridDot dot);

// The code of the table cell at a screen cell (the character or the blank after it).
std::optional<int> TableCodeAt(const TextScreen& screen, const EditorView& editor, int column,
                               int row);
// How many codes a row of the table holds.
int TableCodesPerRow(const TextScreen& screen, const EditorView& editor);

// The letter of the command word at a screen cell: its bright capital.
std::optional<uint8_t> CommandLetterAt(const TextScreen& screen, int column, int row);

// Whether the cell is on the key-help line's "F1-HELP".
bool OnHelpKey(const TextScreen& screen, int column, int row);

// A question's choice bar: each choice a word in a small box of its own, its hot letter bright.
struct ChoiceView {
  CellArea box;  // the choice's small box, the word inside
  uint8_t letter = 0;
};
// The choices of the bar on the screen; empty when none is shown.
std::vector<ChoiceView> ReadChoiceBar(const TextScreen& screen);

// The name listing of a file prompt: names in a frame, in columns, one highlighted.
struct ListingView {
  int firstRow = 0;               // the screen row of the first row of names
  int rowCount = 0;               // rows of names inside the frame
  std::vector<int> columnStarts;  // the screen column each column of names starts at
  int selectedColumn = 0;         // the highlighted name: its column index
  int selectedRow = 0;            // and its row index
};
std::optional<ListingView> ReadListing(const TextScreen& screen);
// The name at a screen cell: its column index and row index.
struct ListingPlace {
  int column = 0;
  int row = 0;
};
std::optional<ListingPlace> ListingNameAt(const TextScreen& screen, const ListingView& listing,
                                          int column, int row);

}  // namespace host
