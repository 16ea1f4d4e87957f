// The text cursor's shape as the BIOS keeps it (INT 10h, function 01h): the first scan line it
// covers in the high byte, the last in the low one, and bit 5 of the first set to hide it. The
// lines count in the character cell of the adapter the program set it for, whatever cell a
// front-end draws (the VGA BIOS scales them to its 16 lines); the page's script is given these at
// build time.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace pc {

inline constexpr uint16_t kCursorHiddenBit = 0x2000;
inline constexpr int kCursorFirstLineShift = 8;
inline constexpr uint16_t kCursorLineMask = 0x1F;  // of each byte: the rest is not a line's

// The scan lines of the cell a shape counts in: 8 on the colour adapter, 14 on the monochrome
// ones.
constexpr int CursorCellLines(Adapter adapter) {
  return adapter == Adapter::Colour ? 8 : 14;
}

constexpr bool CursorHidden(uint16_t shape) {
  return (shape & kCursorHiddenBit) != 0;
}

constexpr int CursorFirstLine(uint16_t shape) {
  return shape >> kCursorFirstLineShift & kCursorLineMask;
}

constexpr int CursorLastLine(uint16_t shape) {
  return shape & kCursorLineMask;
}

}  // namespace pc
