// Draws the machine's 80 x 25 text screen into ncurses' standard screen, touching only the cells
// that changed since the last draw.
#pragma once

#include <array>
#include <cstdint>

#include "font/code_page.h"
#include "host/terminal/cell_style.h"
#include "pc/machine.h"

namespace host {

class TextPresenter {
 public:
  // Call after ncurses has started (and start_color, when depth is not None).
  void Start(ColourDepth depth);
  // The next Draw redraws every cell (after a resize, a picture, a suspension).
  void Invalidate() { valid_ = false; }
  // The code page the screen is shown through (code page 437 until set); it must outlive the
  // presenter.
  void UseCodePage(const fenro::CodePage& page) {
    page_ = &page;
    valid_ = false;
  }
  // Draws rows 0..visibleRows-1 with the top left at the given terminal cell, in the looks of the
  // machine's adapter. Returns the number of cells drawn.
  int Draw(const pc::Machine& machine, int originColumn, int originRow, int visibleRows);
  // The colour pair of an ANSI foreground (0-15) on an ANSI background (0-7), made on first use;
  // 0 for pair 0's own colours, and 0 (the default colours) when the terminal has no pairs left.
  // Shared with the pictures.
  short PairFor(int foreground, int background);

 private:
  ColourDepth depth_ = ColourDepth::None;
  pc::Adapter adapter_ = pc::Adapter::Colour;
  // The text memory as last drawn: character and attribute of each cell, row by row.
  std::array<uint8_t, pc::kTextColumns * pc::kTextRows * 2> shown_{};
  bool valid_ = false;
  // The machine drawn last and its display generation then: rows it has not written since need
  // no look at all.
  const pc::Machine* drawnMachine_ = nullptr;
  uint64_t drawnGeneration_ = 0;
  const fenro::CodePage* page_ = &fenro::Cp437Page();
  std::array<short, 16 * 8> pairs_{};  // 0: not yet made
  short nextPair_ = 1;
  int pairZeroForeground_ = -1;  // the colours of pair 0, which need no pair of their own
  int pairZeroBackground_ = -1;
};

}  // namespace host
