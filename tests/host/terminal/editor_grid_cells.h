// The editing grid as the editor draws it, written straight into text memory: 24 x 16 cells in
// light grey on black (07h) from column 3, row 7, each a full block (DBh) or a blank, a
// checkerboard so that no cell is like its neighbour, and the grid cursor's marker (B1h) on one
// cell. What the terminal sends for these is what a key in the editor costs.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace host {

struct EditorGridCells {
  static constexpr int kColumn = 3;
  static constexpr int kRow = 7;
  static constexpr int kColumns = 24;
  static constexpr int kRows = 16;
  static constexpr uint8_t kNormal = 0x07;
  static constexpr uint8_t kBlock = 0xDB;
  static constexpr uint8_t kMarker = 0xB1;

  static void Put(pc::Machine& machine, int column, int row, uint8_t code, uint8_t attribute) {
    const uint16_t segment = machine.TextSegment();
    const auto offset = static_cast<uint16_t>((row * 80 + column) * 2);
    machine.Poke(segment, offset, code);
    machine.Poke(segment, static_cast<uint16_t>(offset + 1), attribute);
  }
  // Dot (column, row) of the grid, 0-based; `reversed` turns every dot.
  static bool Dot(int column, int row, bool reversed) {
    return ((column + row) % 2 == 0) != reversed;
  }
  static void PutDot(pc::Machine& machine, int column, int row, bool reversed) {
    Put(machine, kColumn + column, kRow + row, Dot(column, row, reversed) ? kBlock : ' ', kNormal);
  }
  // The whole grid, as after Reverse (or its undoing); the marker is drawn again after it.
  static void DrawGrid(pc::Machine& machine, bool reversed) {
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) PutDot(machine, column, row, reversed);
    }
  }
  // The grid cursor moves one cell right on `row`: its old cell shows its dot again, the new one
  // the marker, and the (hidden) BIOS cursor follows, as the editor's cursor step does.
  static void MoveRight(pc::Machine& machine, int fromColumn, int row, bool reversed) {
    PutDot(machine, fromColumn, row, reversed);
    machine.SetCursorPosition(kColumn + fromColumn + 1, kRow + row);
    Put(machine, kColumn + fromColumn + 1, kRow + row, kMarker, kNormal);
  }
};

}  // namespace host
