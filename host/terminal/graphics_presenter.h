// The seam for pictures. When the machine's display shows CGA or Hercules graphics, the terminal
// front-end hands the whole 80 x 25 cell area to PresentGraphics instead of drawing text cells.
// PresentGraphics draws into ncurses' standard screen (Unicode fallbacks) or writes image data
// (sixel, kitty) through `output`, which keeps it in order with ncurses' own output. The
// front-end calls doupdate afterwards and forgets the text it showed, so the first text present
// after a picture redraws every cell. It is called only when the display changed or the area must
// be redrawn (`redraw`: after a resize, a return from suspension, or the switch from text).
#pragma once

#include "host/terminal/terminal_options.h"
#include "pc/machine.h"

namespace host {

class TerminalOutput;

struct GraphicsArea {
  int originColumn = 0;  // terminal cell of the PC screen's top left corner
  int originRow = 0;
  int columns = 80;  // cells the picture may use
  int rows = 25;
  bool redraw = true;
};

void PresentGraphics(const pc::Machine& machine, const GraphicsArea& area,
                     const TerminalOptions& options, TerminalOutput& output);

}  // namespace host
