#include "host/terminal/graphics_presenter.h"

#include <ncursesw/curses.h>

#include "host/terminal/terminal_output.h"

namespace host {

// For now a picture shows as a notice on an empty area; the pictures themselves come later.
void PresentGraphics(const pc::Machine& machine, const GraphicsArea& area,
                     const TerminalOptions& options, TerminalOutput& output) {
  (void)options;
  (void)output;
  if (!area.redraw) return;
  attr_t none = A_NORMAL;
  for (int row = 0; row < area.rows; ++row) {
    mvhline(area.originRow + row, area.originColumn, ' ', area.columns);
  }
  const char* notice =
      machine.Form() == pc::DisplayForm::CgaGraphics ? "graphics (CGA)" : "graphics (Hercules)";
  attr_set(none, 0, nullptr);
  mvaddstr(area.originRow, area.originColumn, notice);
}

}  // namespace host
