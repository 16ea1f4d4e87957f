// How one text cell's attribute byte looks on a terminal. Pure mapping, no terminal calls, so the
// rules can be checked on their own.
#pragma once

#include <cstdint>

#include "pc/machine.h"

namespace host {

// What the terminal can show: colours 0-15, colours 0-7 (bright as bold), or none at all (the
// user set NO_COLOR, or the terminal has no colours).
enum class ColourDepth { None, Eight, Sixteen };

struct CellStyle {
  int foreground = -1;  // ANSI colour number; -1: the terminal's default colours
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
  bool invisible = false;  // the character must not show (a blank is drawn instead)
  bool operator==(const CellStyle&) const = default;
};

// DOS colour numbers have blue in bit 0 and red in bit 2; ANSI numbers the other way round.
constexpr int DosToAnsiColour(int dos) {
  return ((dos & 1) << 2) | (dos & 2) | ((dos & 4) >> 2) | (dos & 8);
}

// The look of `attribute` (bits 0-2 foreground, 3 intensity, 4-6 background, 7 blink). A mono or
// Hercules adapter shows the monochrome display's rules: normal, bright, inverse (70h), underline
// (foreground 1 on background 0), and nothing for black on black.
CellStyle StyleForAttribute(uint8_t attribute, pc::Adapter adapter, ColourDepth depth);

}  // namespace host
