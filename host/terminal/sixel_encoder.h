// The machine's picture as sixel graphics, stretched over the PC screen's cell area so that it
// keeps the PC screen's proportions. Two colour registers: 0 for dark dots, 1 for lit ones;
// every pixel of an image is painted, so a new image fully covers what was there.
#pragma once

#include <string>
#include <vector>

#include "host/terminal/picture.h"

namespace host {

// Dot rows in one sixel band.
inline constexpr int kSixelBandRows = 6;

// Where the picture goes on the terminal and how large a cell is in pixels.
struct SixelGeometry {
  int originColumn = 0;  // 0-based terminal cell of the PC screen's top left corner
  int originRow = 0;
  int columns = 80;  // cells the picture covers
  int rows = 25;
  int cellWidth = 8;  // pixels per cell, from the terminal's cell-size reply
  int cellHeight = 16;
  // The picture's height in pixels when it must stop short of its cell rows (0: all of them). A
  // patch's last sixel band may reach up to five pixels below its last row of dots.
  int pixelHeight = 0;
};

// The picture's height in pixels: pixelHeight, or the cell rows' height.
int PictureHeight(const SixelGeometry& geometry);

// A part of the stretched picture in whole cells: columns [column, column + columns), rows
// [row, row + rows) of the cell area.
struct CellRect {
  int column = 0, row = 0, columns = 0, rows = 0;
  bool operator==(const CellRect&) const = default;
};

// One sixel image (DCS ... ST) of the cells `cells` of `picture` stretched to the geometry; the
// caller places the cursor at the rectangle's top left cell first.
std::string SixelImage(const Picture& picture, const SixelGeometry& geometry,
                       const CellRect& cells);

// The cells whose pixels show dots that differ between the two pictures, as rectangles of
// whole cell rows (one per run of changed rows) spanning the changed columns.
std::vector<CellRect> ChangedCells(const Picture& previous, const Picture& current,
                                   const SixelGeometry& geometry);

// What to write so that a terminal showing `previous` (an empty picture: nothing yet) shows
// `current`: the whole picture, or only the changed cell rectangles when that is shorter, each
// placed with cursor positioning. The cursor is saved and restored around it, and the scroll
// region is reset to the whole screen first. Empty when nothing
// changed, or when the cell size is not known (not positive).
std::string EncodeSixel(const Picture& current, const Picture& previous,
                        const SixelGeometry& geometry);

}  // namespace host
